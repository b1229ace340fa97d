// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QtGlobal>

#include <functional>

class MainForm;
class StageCharacter;

// Plays a user's session against the real window and genie and prints what it measured, one
// "figure <name> <value>" line each: speech start, queueing a long sequence, preview latency,
// animating and farewell CPU. Comparing the figures with targets is left to bench/run_bench.py.
class BenchDriver : public QObject
{
    Q_OBJECT

public:
    BenchDriver(MainForm &form, StageCharacter &character, QString characterFile);

    // Runs every scenario, ending with the exit button; returns when the program has ended.
    void run();

private:
    void measureSpeechStart();
    void measureQueueAndPreview();
    void measureAnimating();
    void measureFarewell();

    void fillSequence();
    void waitMs(int ms);
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    void waitUntilIdle();
    static void report(const char *name, double value);
    static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    static BenchDriver *s_driver;
    static QtMessageHandler s_previousHandler;

    MainForm &m_form;
    StageCharacter &m_character;
    QString m_characterFile;
    QElapsedTimer m_clock;
    qint64 m_afterNs = -1;      // paints before this moment are not counted
    qint64 m_stagePaintNs = -1; // first genie frame after m_afterNs
    qint64 m_speakStartNs = -1; // the line reached the head of the queue
    qint64 m_wordShownNs = -1;  // first balloon paint with a word in it after m_afterNs
    quint64 m_framesPainted = 0;
    double m_animatingCpu = 0;
};

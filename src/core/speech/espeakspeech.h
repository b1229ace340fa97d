// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechsource.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

class QThread;

// The genie's voice: a worker thread of its own turns lines into utterances, in the order they
// were asked for, so that a line is ready before it is due; without a synthesizer it times lines
// at reading pace instead. The synthesizer is EspeakEngine's (the first instance picks its data
// directory), the making of an utterance UtteranceAssembly's, playing the audio a VoiceOutput's.
class EspeakSpeech : public QObject, public SpeechSource
{
    Q_OBJECT

public:
    // Audio beyond this is not kept: the rest of a longer line is paced silently.
    static constexpr qint64 kMaxVoicedMs = 10 * 60 * 1000;
    // Code points handed to the synthesizer in one go.
    static constexpr int kChunkLength = 2000;
    // Audio of finished lines not yet taken, beyond which the worker stops running ahead: about
    // a minute of speech, so a long queued list costs neither minutes of synthesis nor its memory.
    static constexpr qint64 kLookAheadBytes = 2 << 20;

    // dataPath: the directory holding espeak-ng-data, or empty for the system's.
    explicit EspeakSpeech(const QString &dataPath = QString(), QObject *parent = nullptr);
    ~EspeakSpeech() override;

    // The character's LanguageID (a Windows locale id) picks the voice of lines prepared later.
    void setLanguageId(qint32 languageId) override;

    void prepare(quint64 requestId, const QString &text) override;
    std::optional<Utterance> take(quint64 requestId) override;
    void cancel(quint64 requestId) override;
    void cancelMany(const QVector<quint64> &requestIds) override;

Q_SIGNALS:
    // Emitted from the worker thread once take(requestId) has something.
    void utteranceReady(quint64 requestId);

private:
    struct Job
    {
        quint64 id = 0;
        QString text;
        QString voice;
    };

    void run();
    bool canRun() const;
    Utterance make(const Job &job);

    const QString m_dataPath;
    QString m_voice;
    std::unique_ptr<QThread> m_thread;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Job> m_pending;
    QHash<quint64, Utterance> m_done;
    qint64 m_doneBytes = 0;
    quint64 m_working = 0; // the request being synthesized; 0 once none is, or it was cancelled
    bool m_quit = false;
    std::atomic<bool> m_abort{false};
};

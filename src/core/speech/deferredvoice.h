// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechsource.h"
#include "core/speech/voicemodule.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class QThread;

// Loads the voice module on a thread of its own when asked to, and says when it is there (or
// that it is not to be had) on the thread that made the loader.
class VoiceLoader : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Waiting,
        Loading,
        Ready,
        Failed
    };

    explicit VoiceLoader(QString modulePath, QObject *parent = nullptr);
    ~VoiceLoader() override;

    // Where the module of a program in programDirectory is: the same place relative to it in the
    // build tree as installed.
    static QString modulePath(const QString &programDirectory);

    // Starts loading; later calls do nothing.
    void start();
    State state() const { return m_state; }
    // Why the module could not be loaded, once Failed.
    QString error() const { return m_error; }

    // A voice's parts, once Ready; nothing otherwise.
    std::unique_ptr<SpeechSource> makeSpeech() const;
    std::unique_ptr<VoiceOutput> makeOutput() const;

Q_SIGNALS:
    // Ready or Failed.
    void finished();

private:
    void loadHere(); // on the worker thread
    void finish();

    const QString m_modulePath;
    State m_state = State::Waiting;
    QString m_error;
    std::unique_ptr<QThread> m_thread;
    VoiceModule::MakeSpeechFn m_makeSpeech = nullptr;
    VoiceModule::MakeOutputFn m_makeOutput = nullptr;
};

// Stands in for the module's speech until it is loaded: lines asked for meanwhile are handed on,
// in order, once it is; if it cannot be loaded they are paced by reading speed instead.
class DeferredSpeech : public QObject, public SpeechSource
{
    Q_OBJECT

public:
    explicit DeferredSpeech(std::shared_ptr<VoiceLoader> loader);
    ~DeferredSpeech() override;

    void prepare(quint64 requestId, const QString &text) override;
    std::optional<Utterance> take(quint64 requestId) override;
    void cancel(quint64 requestId) override;
    void cancelMany(const QVector<quint64> &requestIds) override;
    void setLanguageId(qint32 languageId) override;

    // The module's speech, once it has been made.
    SpeechSource *real() const { return m_real.get(); }

private:
    void loaded();

    std::shared_ptr<VoiceLoader> m_loader;
    std::unique_ptr<SpeechSource> m_real;
    bool m_failed = false;
    std::optional<qint32> m_languageId;
    // Lines asked for before the module came, in the order asked; m_text says which still count.
    QVector<quint64> m_order;
    QHash<quint64, QString> m_text;
};

// Silent until the module is loaded, then the module's sound output.
class DeferredOutput : public QObject, public VoiceOutput
{
    Q_OBJECT

public:
    explicit DeferredOutput(std::shared_ptr<VoiceLoader> loader);
    ~DeferredOutput() override;

    bool start(const Utterance &utterance) override;
    void stop() override;
    std::optional<qint64> positionMs() const override;

private:
    std::shared_ptr<VoiceLoader> m_loader;
    std::unique_ptr<VoiceOutput> m_real;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/espeakspeech.h"

#include "core/character/logging.h"
#include "core/speech/espeakengine.h"
#include "core/speech/speechtext.h"
#include "core/speech/utteranceassembly.h"
#include "core/speech/wordpacer.h"

#include <QSet>
#include <QThread>

#include <algorithm>

EspeakSpeech::EspeakSpeech(const QString &dataPath, QObject *parent)
    : QObject(parent), m_dataPath(dataPath), m_voice(EspeakEngine::kDefaultVoice)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("espeak-ng"));
    m_thread->start();
}

EspeakSpeech::~EspeakSpeech()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_abort = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

void EspeakSpeech::setLanguageId(qint32 languageId)
{
    QMutexLocker lock(&m_mutex);
    m_voice = EspeakEngine::voiceFor(languageId);
}

void EspeakSpeech::prepare(quint64 requestId, const QString &text)
{
    QMutexLocker lock(&m_mutex);
    // Wake the worker only when this line gives it work: queueing a long list must not wake it
    // (and contend for the lock) once per line while it waits for the performer to catch up.
    const bool couldRun = canRun();
    m_pending.push_back({requestId, text, m_voice});
    if (!couldRun && canRun())
        m_wake.wakeAll();
}

std::optional<Utterance> EspeakSpeech::take(quint64 requestId)
{
    QMutexLocker lock(&m_mutex);
    auto done = m_done.find(requestId);
    if (done != m_done.end()) {
        Utterance u = std::move(*done);
        m_done.erase(done);
        m_doneBytes -= u.pcm.size();
        m_wake.wakeAll();
        return u;
    }
    if (m_working == requestId)
        return std::nullopt;
    if (std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const Job &j) { return j.id == requestId; }))
        return std::nullopt;
    // Never asked for, or already dropped: nothing will come, so let the line pass silently.
    qCDebug(lcCharacter) << "no utterance was prepared for request" << requestId;
    return Utterance();
}

void EspeakSpeech::cancel(quint64 requestId)
{
    QMutexLocker lock(&m_mutex);
    // Stop cancels a whole queue front to back: finding the one job, not scanning them all each
    // time, keeps that linear.
    const auto pending =
        std::find_if(m_pending.begin(), m_pending.end(), [&](const Job &j) { return j.id == requestId; });
    if (pending != m_pending.end())
        m_pending.erase(pending);
    if (m_working == requestId) {
        m_working = 0;
        m_abort = true;
    }
    auto done = m_done.find(requestId);
    if (done != m_done.end()) {
        m_doneBytes -= done->pcm.size();
        m_done.erase(done);
        m_wake.wakeAll();
    }
}

void EspeakSpeech::cancelMany(const QVector<quint64> &requestIds)
{
    // One pass over the waiting lines: dropping a list of thousands one by one would stall Stop.
    const QSet<quint64> ids(requestIds.cbegin(), requestIds.cend());
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_pending, [&](const Job &j) { return ids.contains(j.id); });
    if (ids.contains(m_working)) {
        m_working = 0;
        m_abort = true;
    }
    bool freed = false;
    for (auto done = m_done.begin(); done != m_done.end();) {
        if (ids.contains(done.key())) {
            m_doneBytes -= done->pcm.size();
            done = m_done.erase(done);
            freed = true;
        } else {
            ++done;
        }
    }
    if (freed)
        m_wake.wakeAll();
}

bool EspeakSpeech::canRun() const
{
    // Lines already made wait for the performer; do not pile up audio far ahead of it.
    return !m_pending.empty() && (m_done.isEmpty() || m_doneBytes < kLookAheadBytes);
}

void EspeakSpeech::run()
{
    EspeakEngine::start(m_dataPath);
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (!m_quit && !canRun())
                m_wake.wait(&m_mutex);
            if (m_quit)
                return;
            job = std::move(m_pending.front());
            m_pending.pop_front();
            m_working = job.id;
            m_abort = false;
        }
        Utterance u = make(job);
        {
            QMutexLocker lock(&m_mutex);
            if (m_quit || m_working != job.id)
                continue; // cancelled while it was being made
            m_working = 0;
            m_doneBytes += u.pcm.size();
            m_done.insert(job.id, std::move(u));
        }
        Q_EMIT utteranceReady(job.id);
    }
}

Utterance EspeakSpeech::make(const Job &job)
{
    const SpeechText text(job.text);
    const std::optional<EspeakEngine::Synthesis> s =
        EspeakEngine::synthesize(text, job.voice, m_dataPath, kMaxVoicedMs, kChunkLength, m_abort);
    if (!s)
        return WordPacer::pace(job.text);
    if (s->aborted)
        return Utterance();
    return UtteranceAssembly::assemble(text, s->events);
}

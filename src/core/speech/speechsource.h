// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/utterance.h"

#include <QVector>

#include <optional>

// Turns lines into utterances, possibly ahead of time on another thread. The performer asks for a
// line as soon as it is queued and takes it when the line reaches the head of the queue.
class SpeechSource
{
public:
    virtual ~SpeechSource() = default;
    virtual void prepare(quint64 requestId, const QString &text) = 0;
    // The finished utterance, or nothing yet while it is still being made.
    virtual std::optional<Utterance> take(quint64 requestId) = 0;
    // The request was dropped; forget it.
    virtual void cancel(quint64 requestId) = 0;
    // Many requests were dropped at once, as a Stop with a long list queued does.
    virtual void cancelMany(const QVector<quint64> &requestIds)
    {
        for (const quint64 id : requestIds)
            cancel(id);
    }
    // The character's LanguageID, for lines prepared from now on.
    virtual void setLanguageId(qint32 languageId) { Q_UNUSED(languageId); }
};

// Plays an utterance's audio. Without one, or when it cannot start, speech runs by the clock.
class VoiceOutput
{
public:
    virtual ~VoiceOutput() = default;
    // False when there is no sound to be had; the performer then keeps time itself.
    virtual bool start(const Utterance &utterance) = 0;
    virtual void stop() = 0;
    // How far playback has got, or nothing when it is not playing (finished or failed).
    virtual std::optional<qint64> positionMs() const = 0;
};

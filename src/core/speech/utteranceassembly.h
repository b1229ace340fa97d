// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechtext.h"
#include "core/speech/utterance.h"

#include <QByteArray>
#include <QVector>

// Turns what a synthesizer reported about one line (its audio, and word and phoneme events at
// audio positions) into an Utterance whose words are the words a reader sees. Pure: running the
// synthesizer and queueing lines are left to EspeakEngine and EspeakSpeech.
namespace UtteranceAssembly {

struct WordEvent
{
    int codePoint = 0; // where the synthesizer says the word starts, in the whole line
    qint64 ms = 0;
};

struct PhonemeEvent
{
    qint64 ms = 0;
    MouthShape shape = MouthShape::Closed;
    bool pause = false;
};

struct Events
{
    int sampleRate = 0;
    QByteArray pcm; // signed 16-bit mono
    QVector<WordEvent> words;
    QVector<PhonemeEvent> phonemes;
    int cutCodePoint = -1; // where the voice stopped because the line ran too long; -1: it did not

    qint64 samples() const { return pcm.size() / 2; }
    qint64 msAt(qint64 sample) const { return sampleRate > 0 ? sample * 1000 / sampleRate : 0; }
};

// Between the voiced part of an over-long line and the part that is only shown.
inline constexpr qint64 kCutPauseMs = 400;

// The lip shape for one of espeak-ng's phoneme names.
MouthShape mouthFor(const char *phoneme);

Utterance assemble(const SpeechText &text, const Events &events);

} // namespace UtteranceAssembly

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A line made ready to speak: its words with their timing, the mouth shapes over time, and the
// audio when a synthesizer made some. Built ahead of time; the performer only reads it.
enum class MouthShape : int
{
    Closed,
    Open,
    Wide,
    Round,
    Teeth
};

struct UtteranceWord
{
    int start = 0;  // index into text, in UTF-16 units, never inside a surrogate pair
    int length = 0; // UTF-16 units
    qint64 startMs = 0;
    qint64 endMs = 0;
};

struct UtteranceViseme
{
    qint64 atMs = 0;
    MouthShape shape = MouthShape::Closed;
};

struct Utterance
{
    QString text;
    QVector<UtteranceWord> words;     // in order of startMs
    QVector<UtteranceViseme> visemes; // in order of atMs
    qint64 durationMs = 0;            // end of the last sound
    QByteArray pcm;                   // signed 16-bit mono, empty when silent
    int sampleRate = 0;

    // Words spoken at elapsed time t (-1 before the first); what the balloon highlights.
    int wordAt(qint64 t) const;
    MouthShape mouthAt(qint64 t) const;
};

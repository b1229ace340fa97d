// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/wordpacer.h"

#include <algorithm>

namespace {

// Walks the text once, one blank-separated run at a time, while a running clock t gives each word
// its start and end. Mouth shapes are laid down along each word, and closing punctuation moves the
// clock on before the next word starts.
constexpr qint64 kWordMs = 60000 / WordPacer::kWordsPerMinute;
constexpr qint64 kCommaMs = 220;
constexpr qint64 kStopMs = 420;
constexpr qint64 kSyllableMs = 125;

bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

Utterance WordPacer::pace(const QString &text)
{
    Utterance u;
    u.text = text;
    qint64 t = 0;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && isBlank(text.at(i)))
            ++i;
        if (i >= n)
            break;
        const int start = i;
        while (i < n && !isBlank(text.at(i)))
            ++i;
        UtteranceWord w;
        w.start = start;
        w.length = i - start;
        w.startMs = t;
        // Longer words take a little longer; a long run of symbols does not stall the line.
        const qint64 letters = std::min<qint64>(w.length, 24);
        // Three quarters of kWordMs is fixed and the rest grows with length: 5 units give 281 + 78
        // = 359 ms, 24 or more give 656.
        const qint64 length = kWordMs * 3 / 4 + letters * kWordMs / 24;
        w.endMs = t + length;
        // No syllable starts in a word's last 62 ms: one of 296 ms opens at 0 and 125, not at 250.
        for (qint64 s = t; s < w.endMs - kSyllableMs / 2; s += kSyllableMs) {
            const bool open = ((s - t) / kSyllableMs) % 2 == 0;
            u.visemes.append({s, open ? MouthShape::Open : MouthShape::Wide});
            // Closed by the end of the word, before the next one opens.
            u.visemes.append({std::min(s + kSyllableMs * 2 / 3, w.endMs), MouthShape::Closed});
        }
        u.words.append(w);
        t = w.endMs;
        const QChar last = text.at(i - 1);
        if (last == u',' || last == u';' || last == u':')
            t += kCommaMs;
        else if (last == u'.' || last == u'!' || last == u'?')
            t += kStopMs;
    }
    // The pause after the final word is left out.
    u.durationMs = u.words.isEmpty() ? 0 : u.words.constLast().endMs;
    return u;
}

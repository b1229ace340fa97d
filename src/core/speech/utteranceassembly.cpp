// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/utteranceassembly.h"

#include "core/speech/wordpacer.h"

#include <algorithm>

namespace UtteranceAssembly {

namespace {

// Appends the paced timing of the words from firstWord on after the voiced part of u.
void paceRest(Utterance &u, const SpeechText &text, int firstWord)
{
    const int from = text.utf16At(text.words().at(firstWord).start);
    const Utterance rest = WordPacer::pace(u.text.mid(from));
    const qint64 shift = u.durationMs + kCutPauseMs;
    u.visemes.append({u.durationMs, MouthShape::Closed});
    for (UtteranceWord w : rest.words) {
        w.start += from;
        w.startMs += shift;
        w.endMs += shift;
        u.words.append(w);
    }
    for (UtteranceViseme v : rest.visemes) {
        v.atMs += shift;
        u.visemes.append(v);
    }
    u.durationMs = shift + rest.durationMs;
}

} // namespace

MouthShape mouthFor(const char *phoneme)
{
    // espeak-ng's own phoneme names; the first letter tells enough about the lips.
    switch (phoneme[0]) {
    case '\0':
    case '_':
    case 'p':
    case 'b':
    case 'm':
        return MouthShape::Closed;
    case 'f':
    case 'v':
    case 's':
    case 'z':
    case 'S':
    case 'Z':
    case 'T':
    case 'D':
    case 't':
    case 'd':
    case 'n':
    case 'l':
        return MouthShape::Teeth;
    case 'w':
    case 'r':
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case '0':
    case '3':
        return MouthShape::Round;
    case 'i':
    case 'I':
    case 'e':
    case 'E':
    case 'j':
    case 'k':
    case 'g':
    case 'N':
    case 'h':
    case 'x':
        return MouthShape::Wide;
    default:
        return MouthShape::Open;
    }
}

Utterance assemble(const SpeechText &text, const Events &s)
{
    Utterance u;
    u.text = text.original();
    u.pcm = s.pcm;
    u.sampleRate = s.sampleRate;
    u.durationMs = s.msAt(s.samples());

    // The synthesizer may name one word several times (a number, a spelled-out symbol), say two
    // as one ("do not"), pass over one it cannot say, or point at a blank: snap each event to the
    // word a reader sees, in order, and share its time with the words it passed over.
    struct Mark
    {
        int word = 0;
        qint64 ms = 0;
    };
    QVector<Mark> marks;
    for (const WordEvent &event : s.words) {
        const int word = text.wordFor(event.codePoint);
        if (word < 0 || (!marks.isEmpty() && word <= marks.constLast().word) || event.ms >= u.durationMs)
            continue;
        marks.append({word, event.ms});
    }
    const int wordCount = int(text.words().size());
    int voicedWords = wordCount;
    if (s.cutCodePoint >= 0) {
        const int cut = text.wordFor(s.cutCodePoint);
        voicedWords = std::max(cut < 0 ? wordCount : cut, marks.isEmpty() ? 0 : marks.constLast().word + 1);
    }

    auto pause = s.phonemes.cbegin();
    for (int i = 0; i < marks.size(); ++i) {
        // A word lasts until the next begins, or until the pause after it.
        const qint64 start = marks.at(i).ms;
        const qint64 next = i + 1 < marks.size() ? marks.at(i + 1).ms : u.durationMs;
        while (pause != s.phonemes.cend() && (!pause->pause || pause->ms <= start))
            ++pause;
        const qint64 end = pause != s.phonemes.cend() ? std::min(next, pause->ms) : next;
        const int first = i == 0 ? 0 : marks.at(i).word;
        const int last = i + 1 < marks.size() ? marks.at(i + 1).word : voicedWords;
        qint64 total = 0;
        for (int w = first; w < last; ++w)
            total += text.words().at(w).length;
        qint64 done = 0;
        for (int w = first; w < last; ++w) {
            const SpeechText::Span span = text.words().at(w);
            const qint64 from = start + (end - start) * done / total;
            done += span.length;
            const qint64 to = start + (end - start) * done / total;
            if (to <= from)
                continue; // no time left to show it on its own
            UtteranceWord word;
            word.start = text.utf16At(span.start);
            word.length = text.utf16At(span.end()) - word.start;
            word.startMs = from;
            word.endMs = to;
            u.words.append(word);
        }
    }
    for (const PhonemeEvent &p : s.phonemes) {
        if (p.ms >= u.durationMs)
            break;
        if (u.visemes.isEmpty() || u.visemes.constLast().shape != p.shape)
            u.visemes.append({p.ms, p.shape});
    }
    if (voicedWords < wordCount)
        paceRest(u, text, voicedWords);
    return u;
}

} // namespace UtteranceAssembly

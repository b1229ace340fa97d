// SPDX-License-Identifier: GPL-3.0-or-later
// Any UTF-16 text as a sequence entry: reading its kind and payload, writing it back, and pacing
// its words as the voice does when there is no synthesizer. Lone surrogates and odd code points
// included; the bytes are taken as little-endian UTF-16 units, an odd last byte dropped.
#include "core/speech/wordpacer.h"
#include "core/sequence/sequenceentry.h"
#include "require.h"

#include <cstdint>
#include <cstring>

namespace {

bool insidePair(const QString &text, int index)
{
    return index > 0 && index < text.size() && text.at(index).isLowSurrogate() &&
           text.at(index - 1).isHighSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));

    const SequenceEntry::Kind kind = SequenceEntry::kind(text);
    const QString payload = SequenceEntry::payload(text);
    require(text.endsWith(payload));
    require(SequenceEntry::kind(SequenceEntry::talk(text)) == SequenceEntry::Kind::Talk);
    require(SequenceEntry::payload(SequenceEntry::talk(text)) == text);
    require(SequenceEntry::kind(SequenceEntry::play(text)) == SequenceEntry::Kind::Play);
    require(SequenceEntry::payload(SequenceEntry::play(text)) == text);
    if (kind != SequenceEntry::Kind::None)
        require(text.size() >= 5);

    const qsizetype units = SequenceEntry::unitsOfFirst(text, 6);
    require(units >= 0 && units <= text.size());
    require(!insidePair(text, int(units)));

    const Utterance u = WordPacer::pace(payload);
    qint64 lastEnd = 0;
    int lastStop = 0;
    for (const UtteranceWord &w : u.words) {
        require(w.length > 0 && w.start >= lastStop && w.start + w.length <= payload.size());
        require(!insidePair(payload, w.start) && !insidePair(payload, w.start + w.length));
        require(w.startMs >= lastEnd && w.endMs > w.startMs);
        lastEnd = w.endMs;
        lastStop = w.start + w.length;
    }
    require(u.durationMs == lastEnd);
    for (qsizetype i = 1; i < u.visemes.size(); ++i)
        require(u.visemes.at(i - 1).atMs <= u.visemes.at(i).atMs);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequenceentry.h"

#include "core/character/agent.h"

namespace {

// Builds entry strings and takes them apart at fixed character offsets, without searching for the
// colon or the blank. Reading the kind and the payload both go through unitsOfFirst(), so a
// surrogate pair near the start is not cut in half, and perform() uses the two to choose the
// character's call.
const QString talkKey = QStringLiteral("Talk:");
const QString playKey = QStringLiteral("Play:");
constexpr qsizetype keyLength = 5;
constexpr qsizetype prefixLength = 6;

} // namespace

qsizetype SequenceEntry::unitsOfFirst(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken) {
        // A lone surrogate fails this test and counts as one character. For an emoji outside the
        // 16-bit range followed by "ab", a count of 2 gives 3 units.
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

SequenceEntry::Kind SequenceEntry::kind(const QString &entry)
{
    const QStringView key = QStringView(entry).left(unitsOfFirst(entry, keyLength));
    if (key == talkKey)
        return Kind::Talk;
    if (key == playKey)
        return Kind::Play;
    return Kind::None;
}

QString SequenceEntry::payload(const QString &entry)
{
    // "Talk: Hi" gives "Hi"; an entry of six characters or fewer gives an empty string.
    return entry.mid(unitsOfFirst(entry, prefixLength));
}

QString SequenceEntry::talk(const QString &words)
{
    return talkKey + QLatin1Char(' ') + words;
}

QString SequenceEntry::play(const QString &animation)
{
    return playKey + QLatin1Char(' ') + animation;
}

AgentRequest SequenceEntry::perform(const QString &entry, AgentCharacter &character)
{
    switch (kind(entry)) {
    case Kind::Talk:
        return character.Speak(payload(entry));
    case Kind::Play:
        return character.Play(payload(entry));
    case Kind::None:
        break;
    }
    return {};
}

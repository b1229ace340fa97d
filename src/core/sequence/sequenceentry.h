// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/agent.h"

#include <QString>

// The text form of one sequence entry: "Talk: " + words or "Play: " + an animation name. Knows how
// to read an entry's kind and payload and how to write one; what the words mean is left to the
// character, and where entries are kept is left to the window's list.
namespace SequenceEntry {

enum class Kind
{
    None,
    Talk,
    Play
};

// Decided by the first five characters alone, exactly and with case.
Kind kind(const QString &entry);
// Everything from the seventh character on; the sixth is skipped whatever it is.
QString payload(const QString &entry);

QString talk(const QString &words);
QString play(const QString &animation);

// Queues at most one request: Speak for a talk entry, Play for a play entry. Its handle; id 0
// when the entry is of neither kind.
AgentRequest perform(const QString &entry, AgentCharacter &character);

// Where the first `count` characters (code points) of `text` end, in UTF-16 units; the whole
// length when `text` is shorter. A surrogate pair counts as one character and is never split.
qsizetype unitsOfFirst(const QString &text, qsizetype count);

} // namespace SequenceEntry

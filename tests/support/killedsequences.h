// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The two sequences the kill test's writer saves in turn: a file on disk must always hold one of
// them whole. The long one is the longest a file may hold, so kills often land mid-write.
namespace KilledSequences {

inline QStringList shortOne()
{
    return {QStringLiteral("Talk: before"), QStringLiteral("Play: Wave")};
}

inline QStringList longOne()
{
    QStringList entries;
    for (int i = 0; i < 32767; ++i)
        entries << (i % 2 ? QStringLiteral("Play: Blink") : QStringLiteral("Talk: after, line %1").arg(i));
    return entries;
}

} // namespace KilledSequences

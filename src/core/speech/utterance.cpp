// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/utterance.h"

#include <algorithm>

// Finds the word or mouth shape in force at time t by binary search, so both lists must stay
// sorted by time.
int Utterance::wordAt(qint64 t) const
{
    // Last word that has started by t.
    auto it = std::upper_bound(words.cbegin(), words.cend(), t,
                               [](qint64 v, const UtteranceWord &w) { return v < w.startMs; });
    // During a pause the previous word still counts; before the first, 0 - 1 gives -1.
    return int(it - words.cbegin()) - 1;
}

MouthShape Utterance::mouthAt(qint64 t) const
{
    if (t >= durationMs)
        return MouthShape::Closed;
    auto it = std::upper_bound(visemes.cbegin(), visemes.cend(), t,
                               [](qint64 v, const UtteranceViseme &s) { return v < s.atMs; });
    if (it == visemes.cbegin())
        return MouthShape::Closed;
    return std::prev(it)->shape;
}

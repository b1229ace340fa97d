// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/utterance.h"

// Times a line as a person reads it aloud, about 160 words a minute with pauses at commas and
// full stops. Used when there is no synthesizer to give real timing.
namespace WordPacer {

inline constexpr int kWordsPerMinute = 160;
Utterance pace(const QString &text);

} // namespace WordPacer

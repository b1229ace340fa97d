// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechsource.h"

// The voice (espeak-ng and the sound output) is a module of its own, loaded once the windows are
// up: mapping its libraries before main() took a fifth of the time to the first window. These are
// the names it is found by; the module and the program are built together, so a module of another
// build is refused by its revision.
namespace VoiceModule {

inline constexpr int kRevision = 1;
inline constexpr char kRevisionSymbol[] = "lampaVoiceRevision";
inline constexpr char kSpeechSymbol[] = "lampaVoiceMakeSpeech";
inline constexpr char kOutputSymbol[] = "lampaVoiceMakeOutput";

using RevisionFn = int (*)();
// Ownership passes to the caller; both live on the thread that called.
using MakeSpeechFn = SpeechSource *(*)();
using MakeOutputFn = VoiceOutput *(*)();

} // namespace VoiceModule

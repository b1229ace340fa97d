// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechtext.h"
#include "core/speech/utteranceassembly.h"

#include <QString>

#include <atomic>
#include <optional>

// espeak-ng as the process has it: one library state, started once from the first data path
// asked for, one callback, one voice at a time, all used under one lock. It reports what the
// synthesizer said and heard; making an Utterance of that is UtteranceAssembly's, and queueing
// lines on a thread is EspeakSpeech's.
namespace EspeakEngine {

inline const QString kDefaultVoice = QStringLiteral("en-us");

// The espeak-ng voice for a Windows locale id; English (US) for any it does not know.
QString voiceFor(qint32 languageId);

// Starts the library if no one has; false when there is no synthesizer to be had (said once).
bool start(const QString &dataPath);

struct Synthesis
{
    UtteranceAssembly::Events events;
    bool aborted = false; // `abort` rose while it ran
};

// The whole line in chunks of at most `chunkLength` code points, its audio kept up to
// `maxVoicedMs`. Nothing when there is no synthesizer or no voice, not even the default.
std::optional<Synthesis> synthesize(const SpeechText &text, const QString &voice, const QString &dataPath,
                                    qint64 maxVoicedMs, int chunkLength, const std::atomic<bool> &abort);

} // namespace EspeakEngine

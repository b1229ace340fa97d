// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the lampa-voice module.
#include "core/speech/audiovoiceoutput.h"
#include "core/speech/espeakspeech.h"
#include "core/speech/voicemodule.h"

#include <QtGlobal>

extern "C" {

Q_DECL_EXPORT int lampaVoiceRevision()
{
    return VoiceModule::kRevision;
}

Q_DECL_EXPORT SpeechSource *lampaVoiceMakeSpeech()
{
    return new EspeakSpeech();
}

Q_DECL_EXPORT VoiceOutput *lampaVoiceMakeOutput()
{
    return new AudioVoiceOutput();
}
}

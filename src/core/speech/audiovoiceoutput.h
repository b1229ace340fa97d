// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/speech/speechsource.h"

#include <QBuffer>

#include <memory>

class QAudioSink;

// Plays an utterance's audio on the default sound output with Qt Multimedia and reports how far
// it has got. When there is no output, or it will not open, it says why once and declines, so
// that the performer keeps time by the clock. Lives on the window's thread.
class AudioVoiceOutput : public VoiceOutput
{
public:
    AudioVoiceOutput();
    ~AudioVoiceOutput() override;

    bool start(const Utterance &utterance) override;
    void stop() override;
    std::optional<qint64> positionMs() const override;

private:
    bool decline(const QString &why);

    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    bool m_warned = false;
};

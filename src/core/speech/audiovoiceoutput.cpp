// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/audiovoiceoutput.h"

#include "core/character/logging.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {

QString errorName(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("no error");
    case QAudio::OpenError:
        return QStringLiteral("open error");
    case QAudio::IOError:
        return QStringLiteral("input/output error");
    case QAudio::UnderrunError:
        return QStringLiteral("underrun");
    case QAudio::FatalError:
        return QStringLiteral("fatal error");
    }
    // A value the switch does not list is shown as its number, so the log still tells it apart.
    return QString::number(int(error));
}

QtMessageHandler g_handler = nullptr;

// Drops messages with this one prefix and hands all others to the handler that was in place
// before.
void withoutSoundServerNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("PulseAudioService:")))
        g_handler(type, context, message);
}

QAudioDevice defaultOutput()
{
    // Qt reports on its own when it cannot reach the sound server, the first time it looks.
    // decline() says what that means for the genie; one line is enough.
    static bool looked = false;
    if (looked)
        return QMediaDevices::defaultAudioOutput();
    // Set before the call below, which is to this same function: the inner call then takes the
    // short way out instead of recursing without end. The filter is in place only for that first
    // look.
    looked = true;
    g_handler = qInstallMessageHandler(withoutSoundServerNoise);
    const QAudioDevice device = defaultOutput();
    qInstallMessageHandler(g_handler);
    return device;
}

} // namespace

AudioVoiceOutput::AudioVoiceOutput() = default;

AudioVoiceOutput::~AudioVoiceOutput()
{
    stop();
}

bool AudioVoiceOutput::decline(const QString &why)
{
    // Warns once per object, so a machine without sound does not log a line for each utterance.
    // The false result still reaches the caller each time.
    if (!m_warned) {
        m_warned = true;
        qCWarning(lcCharacter).noquote()
            << QStringLiteral("no sound: %1; the genie speaks silently").arg(why);
    }
    return false;
}

bool AudioVoiceOutput::start(const Utterance &utterance)
{
    // Whatever is playing ends first, even if the new utterance is then refused. It also closes
    // m_buffer, as QBuffer::setData() does not work on an open buffer.
    stop();
    if (utterance.pcm.isEmpty() || utterance.sampleRate <= 0)
        return false;
    const QAudioDevice device = defaultOutput();
    if (device.isNull())
        return decline(QStringLiteral("there is no sound output device"));
    QAudioFormat format;
    format.setSampleRate(utterance.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        return decline(QStringLiteral("the sound output \"%1\" cannot play %2 Hz mono")
                           .arg(device.description())
                           .arg(utterance.sampleRate));
    }
    m_buffer.setData(utterance.pcm);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    // The sink pulls from m_buffer as it plays, so the buffer must stay open and unchanged until
    // stop().
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        // Taken before stop(), which destroys the sink that holds the error.
        const QString error = errorName(m_sink->error());
        stop();
        return decline(
            QStringLiteral("the sound output \"%1\" did not open (%2)").arg(device.description(), error));
    }
    qCDebug(lcCharacter).noquote() << "speaking on" << device.description();
    return true;
}

void AudioVoiceOutput::stop()
{
    // The sink goes before the buffer is closed, because it reads from it. Calling this with
    // nothing playing is harmless, which start() and the destructor rely on.
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
    m_buffer.setData(QByteArray());
}

// Nothing is returned when there is no sink, the sink has stopped or the sound has played out.
// Otherwise microseconds are cut to whole milliseconds: 1234567 gives 1234. A finished sink is not
// released here; that waits for stop() or the next start().
std::optional<qint64> AudioVoiceOutput::positionMs() const
{
    if (!m_sink)
        return std::nullopt;
    switch (m_sink->state()) {
    case QAudio::ActiveState:
    case QAudio::SuspendedState:
        return m_sink->processedUSecs() / 1000;
    case QAudio::IdleState:
        // Idle with data left is a stall, not the end.
        if (m_buffer.atEnd())
            return std::nullopt;
        return m_sink->processedUSecs() / 1000;
    case QAudio::StoppedState:
        break;
    }
    return std::nullopt;
}

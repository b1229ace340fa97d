// SPDX-License-Identifier: GPL-3.0-or-later
// Speaks a text with the genie's own voice code into a WAV file and prints the timing, so the
// voice can be heard and measured without a sound device.

#include "core/speech/espeakspeech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

namespace {

QByteArray wav(const Utterance &u)
{
    const quint32 rate = quint32(u.sampleRate);
    QByteArray out;
    auto u32 = [&](quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        out.append(bytes, 4);
    };
    auto u16 = [&](quint16 v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        out.append(bytes, 2);
    };
    out.append("RIFF");
    u32(quint32(36 + u.pcm.size()));
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(quint32(u.pcm.size()));
    // The samples are native-endian; WAV wants little-endian, which is what this program runs on.
    out.append(u.pcm);
    return out;
}

std::optional<Utterance> await(EspeakSpeech &speech, quint64 id, qint64 &ms)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(&speech, &EspeakSpeech::utteranceReady, &loop, [&](quint64 ready) {
        if (ready == id)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    std::optional<Utterance> u = speech.take(id);
    if (!u) {
        loop.exec();
        u = speech.take(id);
    }
    ms = timer.elapsed();
    return u;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: lampa-say TEXT OUTPUT.wav\n";
        return 2;
    }
    EspeakSpeech speech;
    speech.setLanguageId(1033);
    qint64 firstMs = 0, warmMs = 0;
    speech.prepare(1, args.at(1));
    const std::optional<Utterance> first = await(speech, 1, firstMs);
    speech.prepare(2, args.at(1));
    const std::optional<Utterance> u = await(speech, 2, warmMs);
    if (!first || !u) {
        err << "lampa-say: the voice did not answer\n";
        return 1;
    }
    if (u->pcm.isEmpty()) {
        err << "lampa-say: no audio was made (see the warning above)\n";
        return 1;
    }
    QSaveFile file(args.at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(wav(*u)) < 0 || !file.commit()) {
        err << "lampa-say: cannot write " << args.at(2) << ": " << file.errorString() << '\n';
        return 1;
    }
    const double seconds = double(u->pcm.size() / 2) / u->sampleRate;
    QTextStream out(stdout);
    out << "wrote " << args.at(2) << ": " << u->sampleRate << " Hz mono 16-bit, " << Qt::fixed
        << qSetRealNumberPrecision(3) << seconds << " s\n"
        << "words: " << u->words.size() << ", " << qSetRealNumberPrecision(1)
        << (seconds > 0 ? u->words.size() * 60.0 / seconds : 0.0) << " words a minute\n"
        << "synthesis: " << warmMs << " ms (" << firstMs << " ms for the first line, starting espeak-ng)\n";
    // The first words with their timing, enough to check the pauses by ear against the numbers.
    for (const UtteranceWord &w : u->words.mid(0, 40))
        out << "  " << qSetFieldWidth(6) << w.startMs << qSetFieldWidth(0) << " - " << qSetFieldWidth(6)
            << w.endMs << qSetFieldWidth(0) << " ms  " << u->text.mid(w.start, w.length) << '\n';
    return 0;
}

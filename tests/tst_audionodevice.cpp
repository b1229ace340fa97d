// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "core/speech/audiovoiceoutput.h"
#include "core/character/performer.h"
#include "core/speech/wordpacer.h"

#include <QTest>

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
    else
        g_previous(type, context, message);
}

Utterance voiced(const QString &text)
{
    Utterance u = WordPacer::pace(text);
    u.sampleRate = 22050;
    u.pcm = QByteArray(int(u.durationMs * u.sampleRate / 1000) * 2, '\0');
    return u;
}

// Every line comes with audio, as from the synthesizer.
class VoicedSpeech : public SpeechSource
{
public:
    void prepare(quint64, const QString &text) override { m_text = text; }
    std::optional<Utterance> take(quint64) override { return voiced(m_text); }
    void cancel(quint64) override {}

private:
    QString m_text;
};

} // namespace

// With no sound server to reach (a server, CI), speech declines to play, says why once, and the
// performer keeps time by the clock.
class TestAudioNoDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void declinesAndSaysWhyOnce();
    void lineRunsByTheClock();
};

void TestAudioNoDevice::initTestCase()
{
    // Point at a sound server that cannot exist, whatever this machine has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/lampa-test/native");
    g_previous = qInstallMessageHandler(collect);
}

void TestAudioNoDevice::declinesAndSaysWhyOnce()
{
    g_warnings.clear();
    AudioVoiceOutput output;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!output.start(voiced(QStringLiteral("Hallo there"))));
        QVERIFY(!output.positionMs());
        output.stop();
    }
    // One line, whoever else might have something to say about the missing sound server.
    QCOMPARE(g_warnings, QStringList{g_warnings.value(0)});
    QVERIFY2(g_warnings.at(0).contains(QStringLiteral("no sound output device")),
             qPrintable(g_warnings.at(0)));
}

void TestAudioNoDevice::lineRunsByTheClock()
{
    ManualClock clock;
    CharacterFile file;
    Performer performer(file, clock);
    AudioVoiceOutput output;
    VoicedSpeech speech;
    performer.setSpeechSource(&speech);
    performer.setVoiceOutput(&output);
    const QString text = QStringLiteral("If you look");
    const Utterance u = WordPacer::pace(text);
    performer.enqueue(Request::Kind::Speak, text);
    performer.update();
    QVERIFY(performer.balloon().shown);
    clock.setMs(u.durationMs + Performer::kAfterSpeechMs - 1);
    performer.update();
    QVERIFY(performer.isBusy());
    clock.advance(1);
    performer.update();
    QVERIFY(!performer.isBusy());
    QCOMPARE(performer.balloon().revealed, int(text.size()));
}

QTEST_GUILESS_MAIN(TestAudioNoDevice)
#include "tst_audionodevice.moc"

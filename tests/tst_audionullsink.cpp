// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/audiovoiceoutput.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A tone, so that a sink that drops samples would still be heard to be wrong by a person.
Utterance tone(qint64 ms)
{
    Utterance u;
    u.text = QStringLiteral("tone");
    u.sampleRate = 22050;
    u.durationMs = ms;
    const int count = int(ms * u.sampleRate / 1000);
    u.pcm.resize(count * 2);
    auto *samples = reinterpret_cast<qint16 *>(u.pcm.data());
    for (int i = 0; i < count; ++i)
        samples[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / u.sampleRate));
    return u;
}

} // namespace

// Plays through a PulseAudio server of the test's own, with a null sink for its output. Skips
// when no such server can be started here.
class TestAudioNullSink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void playsToTheEnd();
    void stopSilencesAtOnce();

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/lampa-pa-XXXXXX")};
    QProcess m_server;
};

void TestAudioNullSink::initTestCase()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty())
        QSKIP("pulseaudio is not installed");
    QVERIFY(m_dir.isValid());
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keep the server's files in the test's own directory.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(pulseaudio,
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=false"),
                    QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!m_server.waitForStarted(5000))
        QSKIP("pulseaudio does not start here");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && m_server.state() == QProcess::Running && waited.elapsed() < 5000)
        QTest::qWait(20);
    if (!QFileInfo::exists(socket))
        QSKIP("pulseaudio started but opened no socket");
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    if (QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("Qt sees no output on the test's sound server");
    QTest::failOnWarning(QRegularExpression(QStringLiteral("no sound")));
}

void TestAudioNullSink::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
}

void TestAudioNullSink::playsToTheEnd()
{
    AudioVoiceOutput output;
    const Utterance u = tone(600);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(output.start(u));
    QTRY_VERIFY_WITH_TIMEOUT(output.positionMs().value_or(0) > 100, 3000);
    // The position follows the audio as it is played, not as it is handed over.
    QVERIFY(*output.positionMs() <= clock.elapsed() + 50);
    QTRY_VERIFY_WITH_TIMEOUT(!output.positionMs(), 5000);
    QVERIFY(clock.elapsed() >= 500);
}

void TestAudioNullSink::stopSilencesAtOnce()
{
    AudioVoiceOutput output;
    QVERIFY(output.start(tone(5000)));
    QTRY_VERIFY_WITH_TIMEOUT(output.positionMs().value_or(0) > 100, 3000);
    output.stop();
    QVERIFY(!output.positionMs());
    // And it plays again after a stop.
    QVERIFY(output.start(tone(300)));
    QTRY_VERIFY_WITH_TIMEOUT(!output.positionMs(), 5000);
}

QTEST_GUILESS_MAIN(TestAudioNullSink)
#include "tst_audionullsink.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The real program started into a broken world: its character file missing, cut short or named in
// the wrong case, its settings folder out of reach, no display, no sound. Each ends with a message
// that names the fault and a known exit status; a setting that cannot be saved is named and the
// program goes on, and so it does without sound, with a silent voice.
class TestFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startFaults_data();
    void startFaults();
    void noSoundDeviceGivesASilentVoice();

private:
    static QByteArray shippedFile();
};

QByteArray TestFaults::shippedFile()
{
    QFile f(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestFaults::startFaults_data()
{
    QTest::addColumn<QString>("fileName"); // under share/lampa/; empty: no character file
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("settings");        // "ok", "unreachable", "read-only"
    QTest::addColumn<QStringList>("environment"); // NAME=value to set, -NAME to remove
    QTest::addColumn<int>("exitCode"); // -1: goes on running
    QTest::addColumn<QString>("message"); // %1: the temporary root

    const QStringList offscreen{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QByteArray genie = shippedFile();
    QTest::newRow("character file missing") << QString() << QByteArray() << "ok" << offscreen << 1
                                            << "lampa: The character file \"Genie.acs\" was not found";
    QTest::newRow("character file cut short")
        << "Genie.acs" << genie.left(genie.size() / 3) << "ok" << offscreen << 1 << "syntax error at line";
    QTest::newRow("character file empty")
        << "Genie.acs" << QByteArray("") << "ok" << offscreen << 1 << "syntax error at line 1";
    QTest::newRow("character file named in the wrong case")
        << "genie.acs" << genie << "ok" << offscreen << 1 << "\"Genie.acs\" was not found";
    QTest::newRow("settings folder cannot be made")
        << "Genie.acs" << genie << "unreachable" << offscreen << -1
        << "lampa.settings: Cannot write the settings file /proc/self/lampa-settings/lampa/settings.ini";
    QTest::newRow("settings folder read-only")
        << "Genie.acs" << genie << "read-only" << offscreen << -1
        << "lampa.settings: Cannot write the settings file %1/config/lampa/settings.ini";
    QTest::newRow("no display") << "Genie.acs" << genie << "ok"
                                << QStringList{"-QT_QPA_PLATFORM", "-DISPLAY", "-WAYLAND_DISPLAY"} << 2
                                << "lampa: no display to show the window on";
    QTest::newRow("display that cannot be reached")
        << "Genie.acs" << genie << "ok"
        << QStringList{"-QT_QPA_PLATFORM", "DISPLAY=:64999", "-WAYLAND_DISPLAY"} << 2
        << "lampa: cannot reach the display \":64999\"";
}

void TestFaults::startFaults()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, settings);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("share/lampa")));
    const QString program = root.filePath(QStringLiteral("bin/lampa"));
    QVERIFY(QFile::copy(QStringLiteral(LAMPA_BINARY), program));
    if (!fileName.isEmpty()) {
        QFile f(root.filePath(QStringLiteral("share/lampa/") + fileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString configHome = root.filePath(QStringLiteral("config"));
    if (settings == u"unreachable") {
        // Nobody, not even root, can make a folder here.
        configHome = QStringLiteral("/proc/self/lampa-settings");
    } else if (settings == u"read-only") {
        if (geteuid() == 0)
            QSKIP("root writes into a read-only folder; the unreachable row covers this for root");
        QVERIFY(QDir(configHome).mkpath(QStringLiteral("lampa")));
        QVERIFY(
            QFile::setPermissions(configHome + QStringLiteral("/lampa"), QFile::ReadOwner | QFile::ExeOwner));
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    for (const QString &e : environment) {
        if (e.startsWith(u'-'))
            env.remove(e.mid(1));
        else
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
    }

    QProcess lampa;
    lampa.setProcessEnvironment(env);
    lampa.start(program, {});
    message.replace(QStringLiteral("%1"), root.path());
    if (exitCode < 0) {
        QVERIFY(lampa.waitForStarted());
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains(message) && lampa.state() == QProcess::Running && waited.elapsed() < 30000) {
            lampa.waitForReadyRead(500);
            err += QString::fromUtf8(lampa.readAllStandardError());
        }
        // Long enough for the window to be up, had the fault ended the program.
        QTest::qWait(1000);
        const bool running = lampa.state() == QProcess::Running;
        lampa.kill();
        lampa.waitForFinished();
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY2(running, qPrintable(err + QString::fromUtf8(lampa.readAllStandardError())));
        return;
    }
    QVERIFY(lampa.waitForFinished(30000));
    if (settings == u"read-only")
        QFile::setPermissions(configHome + QStringLiteral("/lampa"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString err = QString::fromUtf8(lampa.readAllStandardError());
    QVERIFY2(lampa.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QCOMPARE(lampa.exitCode(), exitCode);
    QVERIFY2(err.contains(message), qPrintable(err));
}

void TestFaults::noSoundDeviceGivesASilentVoice()
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No sound server to talk to, and no ALSA device either.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse"));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), QStringLiteral("/nonexistent/alsa.conf"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lampa.character.queue=true"));
    QProcess lampa;
    lampa.setProcessEnvironment(env);
    lampa.start(QStringLiteral(LAMPA_BINARY), {});
    QVERIFY(lampa.waitForStarted());
    // The greeting, then the welcome line: spoken silently, on the clock, and finished.
    QString err;
    QElapsedTimer waited;
    waited.start();
    while (!err.contains(QStringLiteral("lampa.character.queue: end Speak")) && waited.elapsed() < 30000) {
        QVERIFY2(lampa.state() == QProcess::Running, qPrintable(err));
        lampa.waitForReadyRead(500);
        err += QString::fromUtf8(lampa.readAllStandardError());
    }
    const bool running = lampa.state() == QProcess::Running;
    lampa.kill();
    QVERIFY(lampa.waitForFinished());
    QVERIFY2(running, qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("lampa.character.queue: end Speak")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busnames.h"
#include "support/privatebus.h"

#include <algorithm>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <signal.h>

// The real program on a bus of the test's own: one Lampa per session, and the command line that
// hands requests to it, with its exit statuses.
class TestBusCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void secondStart_data();
    void secondStart();
    void requests_data();
    void requests();
    void waitTellsDoneFromDropped();
    void startsLampaWhenNoneRuns();
    void withoutABusLampaRunsAlone();

private:
    // The code stays at -1 when the program crashed or had to be killed, which no expected exit
    // status equals.
    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };
    QProcessEnvironment environment() const;
    Run run(const QStringList &arguments, const QProcessEnvironment &env);
    Run run(const QStringList &arguments) { return run(arguments, environment()); }
    // The first Lampa, up once it owns the name.
    bool startFirst();
    // Gives the process that owns Lampa's name, or 0 if there is none. The tests use it to tell
    // whether they still face the same Lampa.
    qint64 nameOwnerPid();

    std::unique_ptr<PrivateBus> m_bus;
    // A connection without a name is not connected, and nameOwnerPid() then answers 0. init() puts
    // a real one in its place.
    QDBusConnection m_client{QString()};
    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_first;
};

void TestBusCli::initTestCase()
{
    // The directory has to exist first, as QFile does not create missing ones. The settings are
    // written once and shared by all tests through environment().
    QDir().mkpath(m_config.filePath(QStringLiteral("lampa")));
    QFile settings(m_config.filePath(QStringLiteral("lampa/settings.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[lampa/Loadintro]\nLoad=False\n");
}

// A bus for each test: nothing a test started can answer the next one.
void TestBusCli::init()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->isUp(), "dbus-daemon did not start (Debian package dbus-daemon)");
    m_client = m_bus->connect(QStringLiteral("client"));
}

void TestBusCli::cleanup()
{
    // A Lampa launched by a command is no child of this test, so it can only be found through the
    // name it owns. This has to come first, while the bus is still there to be asked.
    if (const qint64 pid = nameOwnerPid(); pid > 0 && (!m_first || pid != m_first->processId()))
        ::kill(pid_t(pid), SIGTERM);
    if (m_first) {
        // Lampa gets five seconds to leave in good order. If it is still running then, destroying
        // the QProcess kills it.
        m_first->terminate();
        m_first->waitForFinished(5000);
        m_first.reset();
    }
    // The connection is let go before the daemon it leads to.
    m_client = QDBusConnection(QString());
    m_bus.reset();
}

QProcessEnvironment TestBusCli::environment() const
{
    QProcessEnvironment env = m_bus->environment(m_config.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The tests read these two categories from the first Lampa's stderr. Commands get the same
    // rules, so an empty stderr from one of them also means that it logged nothing there itself.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("lampa.bus.debug=true;lampa.character.requests.debug=true"));
    return env;
}

TestBusCli::Run TestBusCli::run(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LAMPA_BINARY), arguments);
    Run r;
    // A program that hangs costs a minute at most, then is killed and reported with code -1 and no
    // output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash exitCode() means nothing, so -1 takes its place.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

qint64 TestBusCli::nameOwnerPid()
{
    if (!m_client.isConnected() || !m_client.interface()->isServiceRegistered(BusNames::service).value())
        return 0;
    return m_client.interface()->servicePid(BusNames::service).value();
}

bool TestBusCli::startFirst()
{
    m_first = std::make_unique<QProcess>();
    m_first->setProcessEnvironment(environment());
    m_first->start(QStringLiteral(LAMPA_BINARY), {});
    // Up to 300 rounds of 100 ms, so about 30 seconds. waitForFinished() is both the pause between
    // two looks and the check that ends the loop early if Lampa quits.
    for (int i = 0; i < 300; ++i) {
        if (nameOwnerPid() == m_first->processId())
            return true;
        if (m_first->waitForFinished(100))
            return false;
    }
    return false;
}

// Lines of the first Lampa's log so far.
static QStringList linesOf(QProcess &p, QString &kept)
{
    // Reading empties the process's buffer, so the text is gathered in the caller's string from
    // one poll to the next. A line that arrives in two pieces is whole again at a later poll.
    kept += QString::fromUtf8(p.readAllStandardError());
    return kept.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestBusCli::secondStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");       // the second start's stderr
    QTest::addColumn<QString>("firstLogs"); // how a line the first Lampa then logs begins; empty: none

    QTest::newRow("raises the first") << QStringList{} << 0 << "" << "lampa.bus: Activate";
    // The second start is given a relative path, but the first Lampa may run in another directory,
    // so it must receive an absolute one. Only the leading slash is checked, as the rest depends
    // on where the test runs.
    QTest::newRow("asks the first to open files") << QStringList{"a.lampa"} << 0 << "" << "lampa.bus: Open /";
}

void TestBusCli::secondStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QString, firstLogs);

    QVERIFY(startFirst());
    const Run second = run(arguments);
    QCOMPARE(second.code, code);
    QCOMPARE(second.err, err);
    QVERIFY(!second.err.contains(QLatin1String("lampa.character.requests")));
    // The name has not moved: the second start handed over its request and left without taking the
    // first one's place.
    QCOMPARE(nameOwnerPid(), m_first->processId());
    QString kept;
    const auto logged = [&] {
        const QStringList lines = linesOf(*m_first, kept);
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(firstLogs); });
    };
    // The second start may be gone before the first one's log has come through the pipe, so the
    // log is polled.
    if (!firstLogs.isEmpty())
        QTRY_VERIFY2(logged(), qPrintable(kept));
    QCOMPARE(m_first->state(), QProcess::Running);
}

// The rows show three exit statuses: 0 for a request that was accepted, 1 for one that was
// refused, 2 for a wrong command line. Stderr is compared whole, down to the final line feed.
void TestBusCli::requests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err"); // all of stderr
    QTest::addColumn<QString>("firstLogs");

    QTest::newRow("say") << QStringList{"--say", "The build is done"} << 0 << ""
                         << "lampa.character.requests: Speak \"The build is done\"";
    QTest::newRow("play") << QStringList{"--play", "congratulate"} << 0 << ""
                          << "lampa.character.requests: Play \"congratulate\"";
    QTest::newRow("stop") << QStringList{"--stop"} << 0 << "" << "lampa.character.requests: Stop";
    QTest::newRow("say nothing") << QStringList{"--say", " "} << 1
                                 << "lampa: There is nothing to say: the text is empty or blank\n" << "";
    QTest::newRow("say too much") << QStringList{"--say", QString(1001, QLatin1Char('a'))} << 1
                                  << "lampa: The text is longer than 1000 characters\n" << "";
    // With --wait as well: a refused request has no end to wait for, so the command must return at
    // once.
    QTest::newRow("play unknown") << QStringList{"--play", "Moonwalk", "--wait"} << 1
                                  << "lampa: The genie has no animation named \"Moonwalk\"\n" << "";
    QTest::newRow("wrong usage") << QStringList{"--wait"} << 2
                                 << "lampa: --wait goes with --say or --play (see lampa --help)\n" << "";
    QTest::newRow("unknown option") << QStringList{"--shout"} << 2
                                    << "lampa: Unknown option 'shout'. (see lampa --help)\n" << "";
}

void TestBusCli::requests()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    QFETCH(QString, firstLogs);

    QVERIFY(startFirst());
    const Run r = run(arguments);
    QCOMPARE(r.code, code);
    QCOMPARE(r.err, err);
    QString kept;
    // Here the whole line has to match, while secondStart() looks only at how it begins.
    if (!firstLogs.isEmpty())
        QTRY_VERIFY2(linesOf(*m_first, kept).contains(firstLogs), qPrintable(kept));
}

void TestBusCli::waitTellsDoneFromDropped()
{
    QVERIFY(startFirst());
    // Line feeds are counted, so the last line must end in one too. The number follows the
    // catalogue and changes with it.
    QCOMPARE(run({QStringLiteral("--animations")}).out.count(QLatin1Char('\n')), 76);
    // The greeting out of the way, a short line is done soon.
    QCOMPARE(run({QStringLiteral("--stop")}).code, 0);
    const Run done = run({QStringLiteral("--say"), QStringLiteral("Hi."), QStringLiteral("--wait")});
    QCOMPARE(done.code, 0);
    QCOMPARE(done.err, QString());

    // Started by hand because run() would block until the command ended, and nobody could then
    // send the --stop that ends it.
    QProcess waiting;
    waiting.setProcessEnvironment(environment());
    waiting.start(QStringLiteral(LAMPA_BINARY),
                  {QStringLiteral("--say"), QStringLiteral("A long line that nobody lets me finish, it goes on and on."),
                   QStringLiteral("--wait")});
    QVERIFY(waiting.waitForStarted());
    QString kept;
    // The Stop must not overtake the Speak. Sent too early it would find nothing to drop, and the
    // command would wait for the line to finish and exit with 0.
    QTRY_VERIFY(linesOf(*m_first, kept).contains(QStringLiteral("lampa.character.requests: Speak \"A long line that "
                                                                "nobody lets me finish, it goes on and on.\"")));
    // Still running after 300 ms, which shows that the command waits for the end of the line and
    // not just for the reply.
    QVERIFY(!waiting.waitForFinished(300));
    QCOMPARE(run({QStringLiteral("--stop")}).code, 0);
    QVERIFY(waiting.waitForFinished(10000));
    // Status 3 is kept for a request that was accepted and then dropped, so a script can tell it
    // from one that was refused, which gives 1.
    QCOMPARE(waiting.exitCode(), 3);
}

void TestBusCli::startsLampaWhenNoneRuns()
{
    QCOMPARE(nameOwnerPid(), 0);
    const Run r = run({QStringLiteral("--play"), QStringLiteral("Moonwalk")});
    QCOMPARE(r.code, 1); // not a name in the catalogue: refused by the Lampa it started
    // m_first is empty in this test, so cleanup() stops this process by way of the name it owns.
    const qint64 started = nameOwnerPid();
    QVERIFY(started > 0);
    // Handed to the same one, not a second; which lives on though the caller's pipes are gone.
    const Run said = run({QStringLiteral("--say"), QStringLiteral("Hello")});
    QCOMPARE(said.err, QString());
    QCOMPARE(said.code, 0);
    QCOMPARE(nameOwnerPid(), started);
}

void TestBusCli::withoutABusLampaRunsAlone()
{
    QProcessEnvironment env = environment();
    // Replaces the private bus's address with a socket path where nothing listens, so connecting
    // fails at once.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_config.filePath(QStringLiteral("no-bus")));
    QProcess lampa;
    lampa.setProcessEnvironment(env);
    lampa.start(QStringLiteral(LAMPA_BINARY), {});
    QString kept;
    QTRY_VERIFY(linesOf(lampa, kept).contains(QStringLiteral("lampa.character.requests: Show")));
    QCOMPARE(kept.count(QLatin1String("the D-Bus service is off")), 1);
    // The anchors and the multiline option make the pattern cover one whole line. The reason in
    // brackets may be any text, as long as there is some.
    QVERIFY2(kept.contains(QRegularExpression(QStringLiteral("^lampa: no session bus \\(.+\\); the D-Bus service is off$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(kept));
    QVERIFY(!lampa.waitForFinished(500));
    // Without a bus the command can neither reach the Lampa running beside it nor start one to
    // talk to, so it gives up with status 1 and a single line.
    const Run say = run({QStringLiteral("--say"), QStringLiteral("Hello")}, env);
    QCOMPARE(say.code, 1);
    QCOMPARE(say.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(say.err.startsWith(QLatin1String("lampa: no session bus to reach Lampa on")), qPrintable(say.err));
    // This process is neither m_first nor the owner of a name on the test's bus, so cleanup()
    // would not find it.
    lampa.terminate();
    lampa.waitForFinished(5000);
}

// The windows belong to the programs it starts, so the test itself needs only an application
// object without a GUI.
QTEST_GUILESS_MAIN(TestBusCli)
#include "tst_buscli.moc"

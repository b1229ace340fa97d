// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busnames.h"
#include "core/bus/busservice.h"
#include "core/platform/dayclock.h"
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "ui/characterbus.h"
#include "ui/mainform.h"
#include "ui/stageagent.h"
#include "support/formcontrols.h"
#include "support/privatebus.h"
#include "support/scripteddialogs.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

// A caller floods the running program with Speak: every call is answered, memory stays bounded,
// and the window still answers clicks on time.
class TestBusFlood : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void floodIsAnsweredAndTheWindowStaysResponsive();
};

static qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

static qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TestBusFlood::floodIsAnsweredAndTheWindowStaysResponsive()
{
    constexpr int calls = 100000;
    PrivateBus bus;
    QVERIFY2(bus.isUp(), "dbus-daemon did not start (Debian package dbus-daemon)");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    SettingsStore().write(SettingsStore::applicationName(), Introduction::sectionWritten(), Introduction::key(),
                          QStringLiteral("False"));

    // The program as it runs: the real genie with his voice, the window, the service.
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    ScriptedDialogs dialogs;
    const SystemDayClock clock;
    SettingsStore settings;
    MainForm form({&agent, &dialogs, &clock, &PauseLoop::waitForEvents, &settings});
    form.Form_Load();
    form.show();
    QDBusConnection server = bus.connect(QStringLiteral("server"));
    BusService service;
    CharacterBus::serve(service, *agent.character(QStringLiteral("Genie")));
    QVERIFY(service.exportOn(server));
    QVERIFY(server.registerService(BusNames::service));
    QTest::qWait(500);
    const qint64 rssBefore = statusKb("VmRSS:");

    // Clicks on the catalogue, one at a time from another thread, timed from when they are made.
    QListWidget *list = FormControls(form).List2;
    int clicksAnswered = 0;
    qint64 slowestUs = 0;
    QList<qint64> latencies;
    std::atomic<qint64> clickedAt{0};
    std::atomic<bool> flooding{true};
    connect(list, &QListWidget::itemClicked, this, [&] {
        latencies << nowUs() - clickedAt.load();
        slowestUs = std::max(slowestUs, latencies.last());
        ++clicksAnswered;
        clickedAt = 0;
    });
    std::thread clicker([&] {
        while (flooding) {
            if (clickedAt == 0) {
                clickedAt = nowUs();
                QMetaObject::invokeMethod(list, [list] {
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(3)).center());
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    QProcess flood;
    QProcessEnvironment env = bus.environment(config.path());
    flood.setProcessEnvironment(env);
    flood.start(QStringLiteral(LAMPA_BUSFLOOD), {QString::number(calls)});
    QVERIFY(flood.waitForStarted());
    qint64 rssPeak = rssBefore;
    while (flood.state() != QProcess::NotRunning) {
        QTest::qWait(10);
        rssPeak = std::max(rssPeak, statusKb("VmRSS:"));
    }
    flooding = false;
    clicker.join();

    const QString result = QString::fromUtf8(flood.readAllStandardOutput()).trimmed();
    std::sort(latencies.begin(), latencies.end());
    const qint64 p99 = latencies.value(latencies.size() * 99 / 100);
    qInfo() << "click latencies (us): median" << latencies.value(latencies.size() / 2) << "p99" << p99;
    qInfo().noquote() << "flood:" << result << QStringLiteral("; resident %1 MB before, %2 MB at most (+%3 MB)")
                                                  .arg(rssBefore / 1024.0, 0, 'f', 1)
                                                  .arg(rssPeak / 1024.0, 0, 'f', 1)
                                                  .arg((rssPeak - rssBefore) / 1024.0, 0, 'f', 1)
                      << QStringLiteral("; %1 clicks answered, the slowest in %2 ms")
                             .arg(clicksAnswered)
                             .arg(slowestUs / 1000.0, 0, 'f', 1);
    QVERIFY2(flood.exitCode() == 0, qPrintable(result + QString::fromUtf8(flood.readAllStandardError())));
    const QStringList f = result.split(QLatin1Char(' '));
    QCOMPARE(f.value(1).toInt(), calls);
    QVERIFY(f.value(3).toInt() >= BusService::kMaxWaiting); // queued: at least the first hundred
    QVERIFY(f.value(5).toInt() > 0);                        // refused once those waited
    QVERIFY(service.waiting() <= BusService::kMaxWaiting);
    QVERIFY(agent.character(QStringLiteral("Genie"))->performer().queuedCount() <= BusService::kMaxWaiting + 3);
    QVERIFY2(clicksAnswered >= 10, qPrintable(QString::number(clicksAnswered)));
    // Within 100 ms, but for the odd click on a machine so busy the program is not run at all for a
    // while (it happens on a shared 2-core builder); no click waits as long as half a second.
    QVERIFY2(p99 < 100000, qPrintable(QString::number(p99)));
    QVERIFY2(slowestUs < 500000, qPrintable(QString::number(slowestUs)));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks in its quarantine, so resident memory climbs without a leak;
    // that build checks leaks with LeakSanitizer instead.
    qInfo("resident memory not judged under AddressSanitizer");
#else
    // Refused calls leave nothing behind; a generous bound for Qt's and the bus's own buffers.
    QVERIFY2(rssPeak - rssBefore < 64 * 1024, qPrintable(QString::number(rssPeak - rssBefore)));
#endif
}

QTEST_MAIN(TestBusFlood)
#include "tst_busflood.moc"

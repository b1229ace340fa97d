// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/pauseloop.h"
#include "support/manualdayclock.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <limits>

class TestPauseLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitsByTheClock_data();
    void waitsByTheClock();
    void readsTheClockInOrder_data();
    void readsTheClockInOrder();
    void abandoned();
    void waitForEventsBlocksUntilTimeout();
    void waitForEventsReturnsForAnEvent();
    void realPauseDoesNotSpin();
};

void TestPauseLoop::waitsByTheClock_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("step"); // seconds each wait moves the clock; 0 = as long as asked
    QTest::addColumn<int>("waits");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("firstWaitMs");

    QTest::newRow("ten seconds") << 1000.0 << 10.0 << 1.0 << 10 << 1010.0 << 1000;
    QTest::newRow("each wait as long as asked") << 1000.0 << 10.0 << 0.0 << 10 << 1010.0 << 1000;
    QTest::newRow("short pause waits only what is left") << 1000.0 << 0.25 << 0.0 << 1 << 1000.25 << 250;
    QTest::newRow("fractions") << 1000.0 << 0.25 << 0.1 << 3 << 1000.3 << 250;
    QTest::newRow("over midnight") << 86395.0 << 10.0 << 1.0 << 10 << 5.0 << 1000;
    QTest::newRow("over midnight in small steps") << 86399.5 << 1.0 << 0.25 << 4 << 0.5 << 1000;
    QTest::newRow("ends at midnight exactly") << 86390.0 << 10.0 << 1.0 << 10 << 0.0 << 1000;
    QTest::newRow("zero returns at once") << 1000.0 << 0.0 << 1.0 << 0 << 1000.0 << -1;
    QTest::newRow("negative returns at once") << 1000.0 << -5.0 << 1.0 << 0 << 1000.0 << -1;
    QTest::newRow("not a number returns at once")
        << 1000.0 << std::numeric_limits<double>::quiet_NaN() << 1.0 << 0 << 1000.0 << -1;
}

void TestPauseLoop::waitsByTheClock()
{
    QFETCH(double, start);
    QFETCH(double, seconds);
    QFETCH(double, step);
    QFETCH(int, waits);
    QFETCH(double, end);
    QFETCH(int, firstWaitMs);

    ManualDayClock clock(start);
    QList<int> asked;
    PauseLoop::run(seconds, clock, [&](int maxWaitMs) {
        asked << maxWaitMs;
        QVERIFY(asked.size() <= 100); // a runaway loop fails here instead of hanging
        clock.advance(step > 0 ? step : maxWaitMs / 1000.0);
    });
    QCOMPARE(asked.size(), waits);
    QVERIFY(qAbs(clock.secondsSinceMidnight() - end) < 1e-6);
    QCOMPARE(asked.value(0, -1), firstWaitMs);
    for (int ms : asked)
        QVERIFY(ms >= 1 && ms <= PauseLoop::longestWaitMs);
}

void TestPauseLoop::readsTheClockInOrder_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QList<double>>("readings"); // start, then check and roll-over test in turn
    QTest::addColumn<QList<int>>("waits");

    // Midnight between the roll-over test and the check: that pass sees a very negative elapsed
    // time, waits again, and the next roll-over test moves the start back a day.
    QTest::newRow("midnight between the two readings")
        << 1.0 << QList<double>{86399.9, 86399.9, 86399.95, 0.05, 0.1, 0.2, 0.5, 0.95}
        << QList<int>{1000, 1000, 700};
    // Readings equal in single precision are no roll-over, though the later one is a hair less.
    QTest::newRow("clock set back a hair")
        << 1.0 << QList<double>{50000.001, 50000.0005, 50000.0005, 50000.5, 50000.9, 50001.1}
        << QList<int>{1000, 501};
    QTest::newRow("clock set back an hour counts as midnight")
        << 10.0 << QList<double>{50000.0, 50000.0, 46400.0, 46400.5} << QList<int>{1000};
    QTest::newRow("check comes before any event") << 0.0 << QList<double>{100.0, 100.0} << QList<int>{};
}

void TestPauseLoop::readsTheClockInOrder()
{
    QFETCH(double, seconds);
    QFETCH(QList<double>, readings);
    QFETCH(QList<int>, waits);

    ManualDayClock clock;
    clock.script(readings);
    QList<int> asked;
    PauseLoop::run(seconds, clock, [&](int maxWaitMs) {
        asked << maxWaitMs;
        QVERIFY(asked.size() <= 100);
    });
    QCOMPARE(asked, waits);
    QVERIFY(clock.scriptUsedUp());
    QCOMPARE(clock.reads(), readings.size());
}

void TestPauseLoop::abandoned()
{
    ManualDayClock clock(1000);
    int waits = 0;
    PauseLoop::run(
        10.0, clock,
        [&](int) {
            ++waits;
            clock.advance(1);
        },
        [&] { return waits == 3; });
    QCOMPARE(waits, 3);
}

void TestPauseLoop::waitForEventsBlocksUntilTimeout()
{
    QElapsedTimer timer;
    timer.start();
    int calls = 0;
    while (timer.elapsed() < 200) {
        PauseLoop::waitForEvents(100);
        ++calls;
    }
    // With nothing to handle it sleeps: a loop that only polls would come round here thousands of times.
    QVERIFY2(calls <= 5, qPrintable(QString::number(calls)));
}

void TestPauseLoop::waitForEventsReturnsForAnEvent()
{
    bool handled = false;
    QTimer::singleShot(20, this, [&] { handled = true; });
    QElapsedTimer timer;
    timer.start();
    while (!handled && timer.elapsed() < 5000)
        PauseLoop::waitForEvents(5000);
    QVERIFY(handled);
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
}

void TestPauseLoop::realPauseDoesNotSpin()
{
    SystemDayClock clock;
    int waits = 0;
    PauseLoop::run(0.3, clock, [&](int ms) {
        ++waits;
        PauseLoop::waitForEvents(ms);
    });
    // A pause that polls would pass through here many thousands of times.
    QVERIFY2(waits <= 10, qPrintable(QString::number(waits)));
}

QTEST_GUILESS_MAIN(TestPauseLoop)
#include "tst_pauseloop.moc"

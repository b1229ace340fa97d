// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualdayclock.h"
#include "support/windowfixture.h"

#include <QStyleFactory>

// The exit button's farewell and pause, and the close box, on a clock that moves only in the test.
class TestFarewell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, before the first test.
    void initTestCase();
    void exit_data();
    void exit();
    void closeBoxWithNoExitEndsAtOnce();
    void closeBoxEndsTheEventLoop();
    void exitEndsTheEventLoop();
};

namespace {

// What one press of the exit button asks of the agent, in order. A second press during the pause
// asks for all of it again.
const QStringList farewell{
    "Speak \"Have a nice day, do not be foolish like Kalmbo !\"",
    "Play \"Congratulate\"",
    "Play \"Congratulate_2\"",
    "Play \"Pleased\"",
};

// Drives a started window through a farewell: each wait for events moves the clock a quarter of
// a second and runs the user's actions that are due, nested in the pause as real events are.
struct FarewellRun
{
    // Declared before the window fixture, which is given its address: members are built in this
    // order and destroyed in reverse, so the clock outlives the window.
    ManualDayClock clock;
    WindowFixture w;
    double start = 0;
    // Pairs of a time in seconds since the start and what to do then. Only the first is looked at,
    // so they must be in order of time.
    QList<QPair<double, std::function<void()>>> actions;
    // Negative until the program ends; elapsed() does not go below zero, so the two cannot be
    // confused.
    double endedAt = -1;
    int waitsAfterEnd = 0;
    int waits = 0;

    // The services and the signal handler keep this object's address, so a run must stay where it
    // was built and not be copied or moved.
    explicit FarewellRun(double startTime)
        : clock(startTime),
          w(QStringLiteral("False"), QString(),
            [this](MainFormServices &s) {
                s.clock = &clock;
                // The argument is ignored: each wait counts as a quarter of a second, however long
                // the window meant it to be.
                s.eventWait = [this](int) { waitForEvents(); };
            }),
          start(startTime)
    {
        QObject::connect(w.form, &MainForm::programEnded, [this] { endedAt = elapsed(); });
    }

    void waitForEvents()
    {
        ++waits;
        if (endedAt >= 0)
            ++waitsAfterEnd;
        // Stops a pause that does not end. Close to 250 seconds have passed on the clock by then,
        // against 14 in the longest row.
        QVERIFY(waits < 1000);
        clock.advance(0.25);
        while (!actions.isEmpty() && actions.first().first <= elapsed())
            actions.takeFirst().second();
    }

    // Allows for one passing of midnight: a start at 86395 and a clock reading 5 give 5 + 86400 -
    // 86395 = 10.
    double elapsed() const
    {
        const double now = clock.secondsSinceMidnight();
        return now >= start ? now - start : now + 86400.0 - start;
    }
};

} // namespace

void TestFarewell::initTestCase()
{
    // Gives the widgets the same look and measures on whatever desktop the test runs.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestFarewell::exit_data()
{
    QTest::addColumn<double>("startTime");
    QTest::addColumn<QString>("during"); // what the user does during the pause
    QTest::addColumn<double>("at");      // seconds after the press
    QTest::addColumn<double>("endsAt");  // seconds after the first press
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("one press") << 1000.0 << "" << 0.0 << 10.0 << farewell << QStringList{};
    // The later press brings its own ten seconds, so the end comes at 4 + 10 = 14.
    QTest::newRow("second press after four seconds")
        << 1000.0 << "exit" << 4.0 << 14.0 << farewell + farewell << QStringList{};
    QTest::newRow("begun five seconds before midnight")
        << 86395.0 << "" << 0.0 << 10.0 << farewell << QStringList{};
    // The end falls at 86390 + 10 = 86400, a time of day the clock does not show because it starts
    // again at 0.
    QTest::newRow("ends on midnight") << 86390.0 << "" << 0.0 << 10.0 << farewell << QStringList{};
    QTest::newRow("play the list during the pause")
        << 1000.0 << "play" << 2.0 << 10.0 << farewell + QStringList{"Speak \"x\""} << QStringList{};
    QTest::newRow("preview during the pause")
        << 1000.0 << "preview" << 3.0 << 10.0 << farewell + QStringList{"Stop", "Play \"Wave\""}
        << QStringList{};
    QTest::newRow("close box during the pause")
        << 1000.0 << "close" << 2.0 << 10.0 << farewell << QStringList{};
    // The box opens at 8 and stays for 5 seconds, so the end waits for it until 13. In the next
    // row it closes at 2 + 3 = 5 and the end stays at 10.
    QTest::newRow("box open past the ten seconds holds the end")
        << 1000.0 << "box 5" << 8.0 << 13.0 << farewell
        << QStringList{R"(information "You must first select somethink to remove" "Nothing to remove")"};
    QTest::newRow("box closed within the ten seconds")
        << 1000.0 << "box 3" << 2.0 << 10.0 << farewell
        << QStringList{R"(information "You must first select somethink to remove" "Nothing to remove")"};
}

// Plans the user's action for the row, presses the exit button and then checks the end time, the
// requests and the boxes shown.
void TestFarewell::exit()
{
    QFETCH(double, startTime);
    QFETCH(QString, during);
    QFETCH(double, at);
    QFETCH(double, endsAt);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, boxes);

    FarewellRun run(startTime);
    WindowFixture &w = run.w;
    w.addEntries({"Talk: x"});
    bool hiddenAtOnce = false;
    // The first word picks the action. For "box 5" the rest is the number of seconds the box stays
    // open.
    const QString verb = during.section(QLatin1Char(' '), 0, 0);
    if (verb == QLatin1String("exit")) {
        run.actions.append({at, [&] { w.click(w.ui->ExitMe); }});
    } else if (verb == QLatin1String("play")) {
        run.actions.append({at, [&] { w.click(w.ui->Playlist); }});
    } else if (verb == QLatin1String("preview")) {
        run.actions.append({at, [&] {
                                const int wave = 71;
                                // The item's rectangle is in viewport coordinates, so the item
                                // must be scrolled into view or the clicks would miss it.
                                w.ui->List2->scrollToItem(w.ui->List2->item(wave));
                                const QPoint p =
                                    w.ui->List2->visualItemRect(w.ui->List2->item(wave)).center();
                                QTest::mouseClick(w.ui->List2->viewport(), Qt::LeftButton, {}, p);
                                QTest::mouseDClick(w.ui->List2->viewport(), Qt::LeftButton, {}, p);
                            }});
    } else if (verb == QLatin1String("close")) {
        run.actions.append({at, [&] {
                                w.form->close();
                                // Taken inside the pause, since by the end the window is hidden in
                                // any case.
                                hiddenAtOnce = !w.form->isVisible();
                            }});
    } else if (verb == QLatin1String("box")) {
        // The user takes this long to close the box; the clock runs on meanwhile.
        const double open = during.section(QLatin1Char(' '), 1).toDouble();
        // The number is captured by value because it is gone when this block ends, long before the
        // box opens.
        w.dialogs.whileOpen = [&run, open] { run.clock.advance(open); };
        run.actions.append({at, [&] { w.click(w.ui->Killpart); }});
    }

    // The whole pause runs inside this click, with the planned action nested in it, so the program
    // has ended when it returns.
    w.click(w.ui->ExitMe);

    QCOMPARE(run.endedAt, endsAt);
    QCOMPARE(run.waitsAfterEnd, 0); // an earlier press still waiting never resumes
    QCOMPARE(w.requests(), requests);
    QCOMPARE(w.dialogs.shown, boxes);
    QVERIFY(!w.form->isVisible());
    if (verb == QLatin1String("close"))
        QVERIFY(hiddenAtOnce);
    // Ended: the window answers nothing any more.
    w.requests().clear();
    w.click(w.ui->Playlist);
    w.click(w.ui->ExitMe);
    QVERIFY(w.requests().isEmpty());
}

// With no farewell under way, close() must end the program before it returns, without an event
// loop.
void TestFarewell::closeBoxWithNoExitEndsAtOnce()
{
    WindowFixture w;
    w.addEntries({"Talk: x"});
    bool ended = false;
    QObject::connect(w.form, &MainForm::programEnded, [&] { ended = true; });
    QVERIFY(w.form->close());
    QVERIFY(ended);
    QVERIFY(!w.form->isVisible());
    w.click(w.ui->Playlist);
    QVERIFY(w.requests().isEmpty());
}

void TestFarewell::closeBoxEndsTheEventLoop()
{
    WindowFixture w;
    // Fires once exec() is running, since a close before that would have no loop to end.
    QTimer::singleShot(0, w.form, [&] { w.form->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // the loop would hang otherwise
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(w.requests().isEmpty());
}

// The ten seconds pass on the manual clock, in 40 waits of a quarter second, so the real
// five-second limit is not reached.
void TestFarewell::exitEndsTheEventLoop()
{
    FarewellRun run(1000.0);
    QTimer::singleShot(0, run.w.form, [&] { run.w.click(run.w.ui->ExitMe); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(run.endedAt, 10.0);
}

QTEST_MAIN(TestFarewell)
#include "tst_farewell.moc"

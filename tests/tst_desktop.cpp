// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "ui/mainform.h"
#include "support/formservices.h"
#include "core/sequence/catalogue.h"
#include "ui/balloon.h"
#include "ui/stage.h"
#include "ui/stageagent.h"
#include "ui/stagecharacter.h"
#include "support/recordingagent.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// Lampa among other desktop programs: what a screen reader finds in the window and the balloon,
// and the genie kept on a screen of a two-screen desktop (1280x1024 with 1024x768 to its right).
class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void controlsAreNamed_data();
    void controlsAreNamed();
    void listsAreReadable_data();
    void listsAreReadable();
    void balloonReadsTheSpokenLine();
    void genieStaysOnAScreen_data();
    void genieStaysOnAScreen();
    void genieReturnsWhenItsScreenGoes();
    void genieDroppedOffScreensReturns();
};

// The interface belongs to Qt's accessibility cache, so callers must not delete it. It is null for
// an object Qt has no interface for, hence the checks before use.
static QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// Each row holds an object name, the text a reader must speak for it and its role. The words carry
// Swedish letters, so they are decoded from UTF-8.
void TestDesktop::controlsAreNamed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // A value streamed into a row must have exactly its column's type, so the enum values are
    // turned into int first; the check box row casts for the same reason.
    const int button = QAccessible::Button, list = QAccessible::List, group = QAccessible::Grouping;
    QTest::newRow("Command1") << "Command1" << QString::fromUtf8("Lägg till prat") << button;
    QTest::newRow("Command2") << "Command2" << QString::fromUtf8("Lägg till animering") << button;
    QTest::newRow("Killpart") << "Killpart" << QString::fromUtf8("Avlägsna från listan") << button;
    QTest::newRow("ClearList") << "ClearList" << QString::fromUtf8("Rensa allt från listan") << button;
    QTest::newRow("Playlist") << "Playlist" << QString::fromUtf8("Spela listan") << button;
    QTest::newRow("ExitMe") << "ExitMe" << QString::fromUtf8("Avsluta") << button;
    QTest::newRow("Check1") << "Check1" << QString::fromUtf8("Visa introduktion när programmet startar.")
                            << int(QAccessible::CheckBox);
    QTest::newRow("Frame1") << "Frame1" << QString::fromUtf8("Skapa sekvenser") << group;
    QTest::newRow("Frame2") << "Frame2" << QString::fromUtf8("Animeringsnamnen") << group;
    QTest::newRow("List1") << "List1" << QString::fromUtf8("Sekvensen") << list;
    // Shares its spoken name with Frame2, so only the role tells the list from the group.
    QTest::newRow("List2") << "List2" << QString::fromUtf8("Animeringsnamnen") << list;
}

// Builds a fresh window for each row, finds the control by object name, then checks it from both
// ends: its own name and role, and its place in the window's accessible tree.
void TestDesktop::controlsAreNamed()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    RecordingAgent agent;
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    QWidget *w = form.findChild<QWidget *>(control);
    QVERIFY(w);
    QAccessibleInterface *a = accessible(w);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(int(a->role()), role);
    // The reader must reach the control from the window, not only from the widget.
    QAccessibleInterface *window = accessible(&form);
    bool reachable = false;
    // Climbs from the control towards the root and stops at the window. Running out of parents
    // leaves reachable false, which means the control hangs outside the window's tree.
    for (QAccessibleInterface *up = a; up && !reachable; up = up->parent())
        reachable = up->object() == &form;
    QVERIFY(window && reachable);
}

void TestDesktop::listsAreReadable_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("entries"); // added to the list; empty: what the window fills in
    // The last entry has nothing after the colon, so its text must come back with the trailing
    // space intact.
    QTest::newRow("sequence") << "List1" << QStringList{"Talk: Hallo there", "Play: Greet", "Talk: "};
    QTest::newRow("catalogue") << "List2" << QStringList();
}

// Reads a list back the way a screen reader does, through the table interface cell by cell, and
// compares the result with the entries in order.
void TestDesktop::listsAreReadable()
{
    QFETCH(QString, control);
    QFETCH(QStringList, entries);
    RecordingAgent agent;
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    auto *list = form.findChild<QListWidget *>(control);
    QVERIFY(list);
    // Adds nothing in the catalogue row. The row count is compared exactly below, so the sequence
    // list must start out empty.
    list->addItems(entries);
    const QStringList expected = entries.isEmpty() ? Catalogue::names() : entries;
    // An empty list would make the row index below -1 and leave last() with nothing to return.
    QVERIFY(!expected.isEmpty());
    // The last row is chosen, index 2 of the three sequence entries, so a table that reported its
    // first cell as selected would be caught.
    list->setCurrentRow(int(expected.size()) - 1);

    QAccessibleInterface *a = accessible(list);
    QVERIFY(a);
    QAccessibleTableInterface *table = a->tableInterface();
    QVERIFY2(table, "a list without a table interface is read as a blank box");
    QCOMPARE(table->rowCount(), int(expected.size()));
    QStringList read;
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        QVERIFY(cell);
        QCOMPARE(int(cell->role()), int(QAccessible::ListItem));
        read << cell->text(QAccessible::Name);
    }
    QCOMPARE(read, expected);
    const QList<QAccessibleInterface *> selected = table->selectedCells();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(QAccessible::Name), expected.last());
}

// Steps the character through two spoken lines on a manual clock and collects what the balloon
// tells a reader at each step.
void TestDesktop::balloonReadsTheSpokenLine()
{
    // The lambda below wraps this pointer in a unique_ptr, so its caller owns the clock. The test
    // keeps the bare pointer only to advance time and must not delete it; the lambda may run only
    // once, or the clock would have two owners.
    auto *clock = new ManualClock;
    // Lines paced by reading speed: a synthesizer's thread would race the manual clock.
    StageAgent agent(
        QStringLiteral(LAMPA_DATA_DIR), [clock] { return std::unique_ptr<Clock>(clock); },
        [] { return StageCharacter::Voice{}; });
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    const QStringList lines{QStringLiteral("Hallo, and welcome."),
                            QStringLiteral("A second line, read in turn.")};
    c->Show();
    for (const QString &line : lines)
        c->Speak(line);
    QStringList heard;
    // Runs until the performer has nothing left to do. The cap of 4000 steps ends the loop if it
    // stays busy, so the test cannot hang here.
    for (int i = 0; i < 4000 && c->performer().isBusy(); ++i) {
        // Time moves before the tick, so each tick finds exactly one more frame's worth of time
        // gone by.
        clock->advance(StageCharacter::kFrameMs);
        c->tick();
        // No line is on show at this step, so there is nothing to read.
        if (!c->balloon()->isVisible())
            continue;
        QAccessibleInterface *a = accessible(c->balloon());
        QVERIFY(a);
        QCOMPARE(int(a->role()), int(QAccessible::ToolTip));
        // Whole from the first word on, though the balloon reveals it word by word.
        const QString name = a->text(QAccessible::Name);
        QCOMPARE(name, c->balloon()->text());
        // A line stays up for many ticks, so a name is noted only when it differs from the last
        // one. This works because the two lines differ.
        if (heard.isEmpty() || heard.last() != name)
            heard << name;
    }
    QCOMPARE(heard, lines);
}

// The left screen covers x 0 to 1279 and y 0 to 1023, the right one x 1280 to 2303 and y 0 to 767.
// The positions are the genie's top left corner.
void TestDesktop::genieStaysOnAScreen_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("requested");
    // Where the genie ends up: corner, less the frame's size times frames (to stand against an edge).
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QPoint>("frames");
    const QPoint none(0, 0);
    QTest::newRow("on the left screen") << QPoint(1500, 250) << QPoint(250, 250) << QPoint(250, 250) << none;
    QTest::newRow("on the right screen")
        << QPoint(250, 250) << QPoint(1500, 300) << QPoint(1500, 300) << none;
    QTest::newRow("off the left edge") << QPoint(250, 250) << QPoint(-2000, 300) << QPoint(0, 300) << none;
    // The right screen ends at y 768, so he is moved up to 768 less one frame height, while x 1800
    // already fits and stays.
    QTest::newRow("below the right screen")
        << QPoint(250, 250) << QPoint(1800, 900) << QPoint(1800, 768) << QPoint(0, 1);
    // Both coordinates are out of reach: x goes back to the right edge, 2304 less one frame width,
    // and y to the top, 0.
    QTest::newRow("far off both") << QPoint(250, 250) << QPoint(30000, -30000) << QPoint(2304, 0)
                                  << QPoint(1, 0);
    // Left, then Top: the place in between, (1300, 900), is on no screen and must not be judged alone.
    QTest::newRow("through a place on no screen")
        << QPoint(250, 900) << QPoint(1300, 300) << QPoint(1300, 300) << none;
}

// Puts the hidden genie at the start, shows him, then asks for the new place and waits for the
// correction.
void TestDesktop::genieStaysOnAScreen()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, requested);
    QFETCH(QPoint, corner);
    QFETCH(QPoint, frames);
    // The numbers in the table hold only for the two screens that main sets up.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    const QSize frame = c->stage()->size();
    // For the row below the right screen this gives x 1800 - 0 and y 768 - 1 * height.
    const QPoint expected(corner.x() - frames.x() * frame.width(), corner.y() - frames.y() * frame.height());
    c->setLeft(qint16(start.x()));
    c->setTop(qint16(start.y()));
    c->keepOnScreen();
    // None of the start positions may be altered by keepOnScreen.
    QCOMPARE(c->stage()->pos(), start);
    c->Show();
    // Left and Top take 16-bit values. A plain cast of 40000 would wrap to -25536 and land on the
    // wrong side, while the clamp keeps it at 32767.
    c->setLeft(qint16(std::clamp(requested.x(), -32768, 32767)));
    c->setTop(qint16(std::clamp(requested.y(), -32768, 32767)));
    QTRY_COMPARE(c->stage()->pos(), expected);
    // Reaching the place is not enough: he must still be there after further events have run, and
    // Left and Top must report the corrected place.
    QTest::qWait(20);
    QCOMPARE(c->stage()->pos(), expected);
    QCOMPARE(QPoint(c->Left(), c->Top()), expected);
}

// Strands the stage off both screens, then announces a lost screen and expects him back in view.
void TestDesktop::genieReturnsWhenItsScreenGoes()
{
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    c->Show();
    QVERIFY(QTest::qWaitForWindowExposed(c->stage()));
    // Where a third screen stood before it was unplugged.
    c->stage()->move(2400, 900);
    QTest::qWait(20);
    // Nothing brings him back yet, so the later move can be put down to the signal.
    QCOMPARE(c->stage()->pos(), QPoint(2400, 900));
    // The signal is sent by hand and both screens remain. From (2400, 900) the nearest place is
    // the right screen's bottom right corner, (2304, 768) less the frame.
    Q_EMIT qApp->screenRemoved(QGuiApplication::screens().last());
    const QSize frame = c->stage()->size();
    QTRY_COMPARE(c->stage()->pos(), QPoint(2304 - frame.width(), 768 - frame.height()));
}

// Drags the genie off the desktop with the mouse and checks that he is corrected on release and
// not before.
void TestDesktop::genieDroppedOffScreensReturns()
{
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    c->setLeft(1500);
    c->setTop(300);
    c->Show();
    QVERIFY(QTest::qWaitForWindowExposed(c->stage()));
    const QPoint grab(c->stage()->width() / 2, c->stage()->height() / 2);
    QTest::mousePress(c->stage(), Qt::LeftButton, {}, grab);
    // Down past the bottom of the right screen, which is shorter than the left one.
    const QPoint by(300, 600);
    // In a move event the changed button is NoButton, and the held one is given separately. The
    // global point is worked out while the stage still stands at (1500, 300).
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + by), QPointF(c->stage()->mapToGlobal(grab + by)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->stage(), &move);
    // Gives a correction time to happen, so the comparison below shows that there is none during
    // the drag.
    QTest::qWait(20);
    // Still held: the genie goes where the pointer takes him, even between screens.
    QCOMPARE(c->stage()->pos(), QPoint(1800, 900));
    QTest::mouseRelease(c->stage(), Qt::LeftButton, {}, grab + by);
    // Only y changes: x 1800 fits on the right screen, which ends at 2304.
    QTRY_COMPARE(c->stage()->pos(), QPoint(1800, 768 - c->stage()->height()));
}

// Written out instead of using QTEST_MAIN, because the platform must be set before the application
// object is built.
int main(int argc, char **argv)
{
    // Replaces any platform given from outside. Qt reads the variable while QApplication is
    // constructed, so setting it later would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LAMPA_TEST_DATA_DIR "/twoscreens.json");
    QApplication app(argc, argv);
    TestDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"

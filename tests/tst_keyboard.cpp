// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequencedelegate.h"
#include "support/windowfixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QStyleFactory>
#include <QToolTip>

// The window by keyboard and for screen readers, and the small things a user expects of the
// sequence: new entries in sight, copy, and marks for the entry performed and the entry an
// animation pick will replace.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newEntryComesIntoView_data();
    void newEntryComesIntoView();
    void enterActs_data();
    void enterActs();
    void menuKeyOpensTheSequenceMenu_data();
    void menuKeyOpensTheSequenceMenu();
    void animationMenuOpensWhereItWasAskedFor_data();
    void animationMenuOpensWhereItWasAskedFor();
    void typingMovesInTheAnimationMenu_data();
    void typingMovesInTheAnimationMenu();
    void escapeStopsTheGenie_data();
    void escapeStopsTheGenie();
    void catalogueDescribesByKey_data();
    void catalogueDescribesByKey();
    void descriptionsAreAccessible();
    void emptySequenceShowsFocus_data();
    void emptySequenceShowsFocus();
    void copyTakesTheEntrysLine_data();
    void copyTakesTheEntrysLine();
    void performedEntryIsMarked_data();
    void performedEntryIsMarked();
    void pendingEditTargetIsMarked();
};

namespace {

// Puts the window in front, so that its shortcuts and focus work as for a user.
void activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    // A failed check here returns from this helper only. The test is marked as failed, but the
    // calling function goes on.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

bool isText(QRgb pixel) // the list's yellow text colour, allowing for antialiasing
{
    // Pure yellow (255, 255, 0) and a duller edge pixel such as (190, 190, 100) both count; white
    // does not, because its blue is too high.
    return qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) < 120;
}

// Which rows of the sequence show a mark, as drawn: the play sign in the margin, or the dashed
// outline (seen on the row's right edge, where no text reaches).
struct Marks
{
    // Row numbers from top to bottom. They are lists rather than single numbers, so a mark drawn
    // on a second row by mistake shows up.
    QList<int> performing, pending;
};

// Finds the marks by counting text-coloured pixels in a picture of the list, so it tests what the
// user sees and not what the window has noted down. The thresholds depend on how SequenceDelegate
// draws, and have to follow it when that changes.
Marks drawnMarks(QListWidget *list)
{
    // The items are laid out on the way back to the event loop.
    QCoreApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    // Item rectangles are in logical pixels and the picture in device pixels: at a ratio of 2, the
    // point (3, 10) is read at (6, 20).
    const qreal dpr = shot.devicePixelRatio();
    Marks marks;
    for (int row = 0; row < list->count(); ++row) {
        const QRect r = list->visualItemRect(list->item(row));
        // Rows scrolled out of sight are not in the picture, so a mark on one of them is not
        // reported.
        if (!r.intersects(list->viewport()->rect()))
            continue;
        int margin = 0, edge = 0;
        // The first and last pixel lines of the row are left out, so the horizontal sides of an
        // outline do not count.
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            for (int x = r.left(); x < r.left() + SequenceDelegate::kMargin - 1; ++x)
                margin += isText(shot.pixel(QPoint(x, y) * dpr));
            edge += isText(shot.pixel(QPoint(r.right(), y) * dpr));
        }
        // A few stray pixels are not taken for a sign. The edge below needs fewer, as it is a
        // single pixel column crossed by a dashed line.
        if (margin > 4)
            marks.performing << row;
        if (edge > 2)
            marks.pending << row;
    }
    return marks;
}

} // namespace

void TestKeyboard::initTestCase()
{
    // A fixed style keeps the pixel counts and key handling in these tests from depending on the
    // desktop's own. The application takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestKeyboard::newEntryComesIntoView_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("talk added") << "talk";
    QTest::newRow("animation picked") << "pick";
}

void TestKeyboard::newEntryComesIntoView()
{
    QFETCH(QString, how);
    WindowFixture w;
    QStringList many;
    // Forty lines, so that the list has to scroll and an entry added at the end starts out of
    // sight when the view is at the top.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Talk: line %1").arg(i);
    w.addEntries(many);
    w.list()->setCurrentRow(0);
    w.list()->scrollToTop();
    if (how == u"talk") {
        // The answer is put in place before the click, because the input is asked for while the
        // click is being handled.
        w.dialogs.inputAnswers << QStringLiteral("the new one");
        w.click(w.ui->Command1);
    } else {
        w.pickAnimation(QStringLiteral("Wave"));
    }
    QCOMPARE(w.list()->count(), 41);
    const QRect last = w.list()->visualItemRect(w.list()->item(40));
    // The whole row has to be inside the view; one cut off at the lower edge does not pass.
    QVERIFY2(w.list()->viewport()->rect().contains(last), "the new entry is out of sight");
    // Scrolling to the new entry must not select it: the user's selection stays on the first row.
    QCOMPARE(w.list()->selectedItems(), QList<QListWidgetItem *>{w.list()->item(0)});
}

void TestKeyboard::enterActs_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("Enter on a talk entry") << "List1" << 0 << int(Qt::Key_Return) << QStringList{"Speak \"hi\""};
    QTest::newRow("Enter on a play entry") << "List1" << 1 << int(Qt::Key_Return) << QStringList{"Play \"Wave\""};
    QTest::newRow("keypad Enter on an entry") << "List1" << 1 << int(Qt::Key_Enter) << QStringList{"Play \"Wave\""};
    QTest::newRow("Enter with no entry selected") << "List1" << -1 << int(Qt::Key_Return) << QStringList();
    QTest::newRow("Enter on a line of neither kind") << "List1" << 2 << int(Qt::Key_Return) << QStringList();
    // Rows 71 and 19 are the places of Wave and Greet in the catalogue, and have to be changed
    // here if names are added before them. A preview first sends Stop, while Enter on a sequence
    // entry sends its own request alone.
    QTest::newRow("Enter on a name previews it")
        << "List2" << 71 << int(Qt::Key_Return) << QStringList{"Stop", "Play \"Wave\""};
    QTest::newRow("keypad Enter on a name") << "List2" << 19 << int(Qt::Key_Enter)
                                            << QStringList{"Stop", "Play \"Greet\""};
}

void TestKeyboard::enterActs()
{
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QStringList, requests);
    WindowFixture w;
    activate(w.form);
    w.addEntries({"Talk: hi", "Play: Wave", "Sing: la"});
    // Found by object name, so the names in the data rows have to match those of the window's
    // widgets.
    auto *target = w.form->findChild<QListWidget *>(list);
    QVERIFY(target);
    target->setFocus();
    if (row >= 0)
        target->setCurrentRow(row);
    // Qt reports the keypad's key as Key_Enter with the keypad modifier and the main one as
    // Key_Return, so handling just one of them would fail half of these rows.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(w.requests(), requests);
    // Enter performs or previews; it must not add, remove or change an entry.
    QCOMPARE(w.entries(), QStringList({"Talk: hi", "Play: Wave", "Sing: la"}));
}

void TestKeyboard::menuKeyOpensTheSequenceMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::newRow("Menu key on an entry") << int(Qt::Key_Menu) << int(Qt::NoModifier) << 2;
    QTest::newRow("Shift+F10 on an entry") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 1;
    QTest::newRow("Menu key with nothing selected") << int(Qt::Key_Menu) << int(Qt::NoModifier) << -1;
}

void TestKeyboard::menuKeyOpensTheSequenceMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    WindowFixture w;
    activate(w.form);
    w.addEntries({"Talk: a", "Talk: b", "Play: Wave"});
    w.list()->setFocus();
    if (row >= 0)
        w.list()->setCurrentRow(row);
    // Far from where the menu should go, so that a menu opened at the pointer shows.
    QCursor::setPos(w.form->mapToGlobal(QPoint(w.form->width() - 5, w.form->height() - 5)));
    // With nothing selected, the menu is expected at the top left corner of the list, given here
    // as a rectangle of one pixel.
    const QRect at = row >= 0 ? w.list()->visualItemRect(w.list()->item(row)) : QRect(0, 0, 1, 1);
    const QRect expected(w.list()->viewport()->mapToGlobal(at.topLeft()), at.size());
    QMenu *reg = w.ui->REG;
    bool opened = false;
    // Set up before the key is sent, because the result is read straight after it. The handler
    // also has to close the menu, which it does with Escape.
    WindowFixture::whenMenuOpens([&](QMenu *menu) {
        opened = true;
        QCOMPARE(menu, reg);
        // Just below the entry, in from its left end.
        QVERIFY2(menu->geometry().top() >= expected.top() && menu->geometry().top() <= expected.bottom() + 2,
                 qPrintable(QStringLiteral("menu at %1, entry at %2").arg(menu->geometry().top()).arg(expected.top())));
        // The limits leave some room: up to 2 pixels below the entry, and less than 40 pixels in
        // from its left end.
        QVERIFY(menu->geometry().left() >= expected.left() && menu->geometry().left() < expected.left() + 40);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(w.list(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The checks on the menu sit in the handler, which does not run if no menu opens; without this
    // line such a run would pass.
    QVERIFY(opened);
    QVERIFY(w.requests().isEmpty());
}

void TestKeyboard::animationMenuOpensWhereItWasAskedFor_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Space on the button: at the button") << false;
    QTest::newRow("mouse press: at the pointer") << true;
}

void TestKeyboard::animationMenuOpensWhereItWasAskedFor()
{
    QFETCH(bool, byMouse);
    WindowFixture w;
    activate(w.form);
    QPushButton *button = w.ui->Command2;
    // On the button, well to the right of its left end.
    const QPoint pointer = button->mapToGlobal(QPoint(button->width() - 10, button->height() / 2));
    QCursor::setPos(pointer);
    // The two candidate places are the button's width less 10 pixels apart: on a button 100 wide,
    // at 90 and at 0 from its left end. That is why comparing x is enough to tell them apart.
    const QPoint underButton = button->mapToGlobal(QPoint(0, button->height()));
    // Stays at -1 when no menu opens, which then fails the comparison.
    QPoint openedAt(-1, -1);
    WindowFixture::whenMenuOpens([&](QMenu *menu) {
        openedAt = menu->pos();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    if (byMouse) {
        // mouseClick() wants a point within the button, so the screen position is mapped back.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->mapFromGlobal(pointer));
    } else {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    // Across the screen the place is the one asked for; up or down the menu may be moved to fit.
    QCOMPARE(openedAt.x(), byMouse ? pointer.x() : underButton.x());
    // Closing the menu with Escape adds nothing to the sequence.
    QVERIFY(w.entries().isEmpty());
}

void TestKeyboard::typingMovesInTheAnimationMenu_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("active"); // empty: no item
    QTest::newRow("a letter") << "w" << "Wave";
    QTest::newRow("a capital") << "W" << "Wave";
    QTest::newRow("the first of many") << "g" << "GestureDown";
    QTest::newRow("again: the next with it") << "gg" << "GestureLeft";
    // Five names start with this letter: the first five presses visit each of them, and the sixth
    // is back at Wave.
    QTest::newRow("past the last: round to the first") << "wwwwww" << "Wave";
    // The letters are not joined into a prefix: "gh" goes to the first name with h, not to one
    // beginning with "gh".
    QTest::newRow("another letter starts afresh") << "gh" << "Hearing_1";
    QTest::newRow("a letter no name starts with") << "x" << "";
}

void TestKeyboard::typingMovesInTheAnimationMenu()
{
    QFETCH(QString, typed);
    QFETCH(QString, active);
    WindowFixture w;
    activate(w.form);
    // Differs from the empty string that stands for no active item, so a menu that never opened
    // cannot pass as the "x" case.
    QString seen = QStringLiteral("<menu not opened>");
    WindowFixture::whenMenuOpens([&](QMenu *menu) {
        for (const QChar c : typed)
            QTest::keyClick(menu, c.toLatin1());
        seen = menu->activeAction() ? menu->activeAction()->text() : QString();
        // Typing may only move the highlight; if a letter also picked the item, the menu would be
        // gone by now.
        QVERIFY(menu->isVisible());
        // Enter takes the highlighted name, so the entry added shows that the highlight and the
        // pick agree. With no item active, Escape is what closes the menu.
        QTest::keyClick(menu, active.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    w.click(w.ui->Command2);
    QCOMPARE(seen, active);
    QCOMPARE(w.entries(), active.isEmpty() ? QStringList() : QStringList{"Play: " + active});
}

void TestKeyboard::escapeStopsTheGenie_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("on the sequence") << "List1";
    QTest::newRow("on the catalogue") << "List2";
    QTest::newRow("on a button") << "Playlist";
    QTest::newRow("on the check box") << "Check1";
}

void TestKeyboard::escapeStopsTheGenie()
{
    QFETCH(QString, focus);
    WindowFixture w;
    activate(w.form);
    w.addEntries({QStringLiteral("Play: Wave")});
    // An animation edit is left pending, so that the checks below can tell whether Escape wrongly
    // cancels it.
    w.form->sequence().markForAnimationEdit(0);
    auto *target = w.form->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    // Exactly one Stop: the key must not reach two handlers, nor also activate the button or check
    // box that has the focus.
    QCOMPARE(w.requests(), QStringList{"Stop"});
    QCOMPARE(w.entries(), QStringList{"Play: Wave"});
    // QCOMPARE wants the same type on both sides, hence the qint16.
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(0));
    // Escape closes many dialogs, but this window has to stay open.
    QVERIFY(w.form->isVisible());
}

void TestKeyboard::catalogueDescribesByKey_data()
{
    QTest::addColumn<int>("from"); // -1: nothing selected yet
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("description");
    // Row 18 is the one before Greet, at 19, and in the next case one step up from 66 gives 65.
    // These places shift if the catalogue changes.
    QTest::newRow("down onto Greet") << 18 << int(Qt::Key_Down) << "Bows";
    // The space at the end belongs to the catalogue's text, and the comparison is exact.
    QTest::newRow("up onto StopListening") << 66 << int(Qt::Key_Up) << "Puts hands over ears ";
    QTest::newRow("to the end") << 3 << int(Qt::Key_End) << "Reveals scroll, writes (*looping animation)";
    QTest::newRow("to the start") << 40 << int(Qt::Key_Home) << "Nods head";
    QTest::newRow("by a name's first letter") << 0 << int(Qt::Key_U) << "Moves one hand to chin, other to hip, and raises right eyebrow";
}

void TestKeyboard::catalogueDescribesByKey()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(QString, description);
    WindowFixture w;
    activate(w.form);
    QListWidget *names = w.ui->List2;
    names->setFocus();
    names->setCurrentRow(from);
    QCOMPARE(names->toolTip(), QString()); // selected by the program, not by the user
    QTest::keyClick(names, Qt::Key(key));
    QCOMPARE(names->toolTip(), description);
    // The tip may appear only after further events, so this is tried again for a while instead of
    // being checked once.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), description);
    QVERIFY(w.requests().isEmpty());
}

void TestKeyboard::descriptionsAreAccessible()
{
    WindowFixture w;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.ui->List2);
    // Qt offers a list to screen readers as a table with one column, so the names are reached as
    // cells in column 0.
    QVERIFY(list && list->tableInterface());
    QCOMPARE(list->tableInterface()->rowCount(), 76);
    for (int row = 0; row < 76; ++row) {
        QAccessibleInterface *name = list->tableInterface()->cellAt(row, 0);
        QVERIFY(name);
        QCOMPARE(name->text(QAccessible::Name), w.ui->List2->item(row)->text());
        // The two lists run in parallel: row n of Infolist describes row n of List2. A name
        // inserted into one without its text in the other would shift every description after it.
        QCOMPARE(name->text(QAccessible::Description), w.ui->Infolist->item(row)->text());
    }
}

void TestKeyboard::emptySequenceShowsFocus_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("ring");
    QTest::newRow("focused") << true << true;
    QTest::newRow("focus elsewhere") << false << false;
}

void TestKeyboard::emptySequenceShowsFocus()
{
    QFETCH(bool, focused);
    QFETCH(bool, ring);
    WindowFixture w;
    activate(w.form);
    QVERIFY(w.entries().isEmpty());
    // Both cases start with the focus on the button, so that only the Tab key can bring it to the
    // list.
    w.ui->Playlist->setFocus();
    if (focused)
        QTest::keyClick(w.ui->Playlist, Qt::Key_Tab); // from "Spela listan" the tab goes to the list
    QTRY_COMPARE(w.list()->hasFocus(), focused);
    QCoreApplication::processEvents();
    const QImage shot = w.list()->viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const QSize size = w.list()->viewport()->size();
    int edge = 0;
    // Walks along the top and bottom lines, and the next loop along the left and right ones,
    // counting pixels in the text colour. The list is empty, so no entry's text can add to the
    // count.
    for (int x = 0; x < size.width(); ++x)
        edge += isText(shot.pixel(QPoint(x, 0) * dpr)) + isText(shot.pixel(QPoint(x, size.height() - 1) * dpr));
    for (int y = 0; y < size.height(); ++y)
        edge += isText(shot.pixel(QPoint(0, y) * dpr)) + isText(shot.pixel(QPoint(size.width() - 1, y) * dpr));
    // The number of points looked at, corners twice, as in the loops: a view of 200 by 100 gives
    // 600. The ring then needs more than 540 of them, while without focus not one may be coloured.
    const int all = 2 * (size.width() + size.height());
    QVERIFY2(ring ? edge > all * 9 / 10 : edge == 0, qPrintable(QStringLiteral("%1 of %2").arg(edge).arg(all)));
}

void TestKeyboard::copyTakesTheEntrysLine_data()
{
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("a talk entry") << 0 << "Talk: How about the music !";
    QTest::newRow("a play entry") << 1 << "Play: Alert";
    QTest::newRow("a line of neither kind") << 2 << "Sing: la";
    QTest::newRow("nothing selected") << -1 << "what was there";
}

void TestKeyboard::copyTakesTheEntrysLine()
{
    QFETCH(int, row);
    QFETCH(QString, clipboard);
    WindowFixture w;
    const QStringList entries{"Talk: How about the music !", "Play: Alert", "Sing: la"};
    w.addEntries(entries);
    // A pending edit on another entry shows whether copying disturbs it.
    w.form->sequence().markForAnimationEdit(1);
    // A known text, so the case with nothing selected can show that the clipboard was left alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
    QMenu *reg = w.ui->REG;
    QAction *copy = w.ui->mnuCopy;
    WindowFixture::whenMenuOpens([reg, copy](QMenu *menu) {
        QCOMPARE(menu, reg);
        WindowFixture::choose(menu, copy);
    });
    WindowFixture::pressRow(w.list(), row, Qt::RightButton);
    // The line is copied as it stands in the list, with its "Talk: " or "Play: " in front.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY(w.requests().isEmpty());
    QVERIFY(w.dialogs.shown.isEmpty());
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(1));
}

void TestKeyboard::performedEntryIsMarked_data()
{
    // Steps: "play" ("Spela listan"), "press R" (left press on row R), "start R" (the request
    // queued for row R starts), "idle" (nothing under way), "remove R", "clear".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("startsAtOnce");
    QTest::addColumn<int>("marked"); // -1: none
    QTest::newRow("queued, nothing started yet") << QStringList{"play"} << false << -1;
    QTest::newRow("first entry under way") << QStringList{"play", "start 0"} << false << 0;
    QTest::newRow("the mark moves on") << QStringList{"play", "start 0", "start 1", "start 3"} << false << 3;
    QTest::newRow("all done") << QStringList{"play", "start 3", "idle"} << false << -1;
    QTest::newRow("a left press") << QStringList{"press 3", "start 3"} << false << 3;
    QTest::newRow("an idle genie starts at once") << QStringList{"press 1"} << true << 1;
    // Row 3 is under way when row 0 goes, so the same entry is now row 2, and the mark has to
    // follow the entry rather than the number.
    QTest::newRow("the entry moves up as one above goes")
        << QStringList{"play", "start 3", "remove 0"} << false << 2;
    QTest::newRow("the entry removed") << QStringList{"play", "start 3", "remove 3"} << false << -1;
    QTest::newRow("the list cleared") << QStringList{"play", "start 1", "clear"} << false << -1;
    QTest::newRow("a request not from the sequence") << QStringList{"play", "start 1", "greet"} << false << -1;
}

void TestKeyboard::performedEntryIsMarked()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, startsAtOnce);
    QFETCH(int, marked);
    WindowFixture w;
    // The line of neither kind makes no request, and is never the one performed.
    const QStringList entries{"Talk: one", "Play: Wave", "Sing: la", "Talk: four", "Play: Sad"};
    w.addEntries(entries);
    // With this set, "press 1" has to mark its row without a "start" step, as the genie begins as
    // soon as the request is made.
    w.agent.character.startsAtOnce = startsAtOnce;
    // Keyed by the row at the time of the request; later removals do not renumber it.
    QHash<int, quint64> idOfRow;
    const auto queued = [&](const QList<int> &rows) {
        // Requests of rows in order, the last one just made.
        quint64 id = w.agent.character.lastId() - quint64(rows.size());
        // With rows 0, 1, 3 and 4 and a last id of 9, id starts at 5 and the rows get 6, 7, 8 and
        // 9. This relies on one request per row, made in this order with nothing in between.
        for (const int row : rows)
            idOfRow[row] = ++id;
    };
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        // Steps of a single word give 0 here, which their branches do not use.
        const int row = words.value(1).toInt();
        if (words[0] == u"play") {
            w.click(w.ui->Playlist);
            queued({0, 1, 3, 4});
        } else if (words[0] == u"press") {
            WindowFixture::pressRow(w.list(), row, Qt::LeftButton);
            queued({row});
        } else if (words[0] == u"start") {
            // For a row never queued, the lookup below would insert the id 0, which is what the
            // "idle" step passes, and the case would quietly test something else.
            QVERIFY(idOfRow.contains(row));
            w.agent.character.perform(idOfRow[row]);
        } else if (words[0] == u"idle") {
            w.agent.character.perform(0);
        } else if (words[0] == u"remove") {
            QVERIFY(w.form->sequence().removeAt(row));
        } else if (words[0] == u"clear") {
            w.click(w.ui->ClearList);
        } else if (words[0] == u"greet") {
            // This request does not come from an entry, so its id belongs to no row, and the mark
            // has to go out instead of staying on row 1.
            w.form->character()->Play(QStringLiteral("Greet"));
            w.agent.character.perform(w.agent.character.lastId());
        }
    }
    // First what the window has noted, then what the list has drawn, so a failure tells which of
    // the two is wrong.
    QCOMPARE(w.form->performingRow(), marked);
    const Marks drawn = drawnMarks(w.list());
    QCOMPARE(drawn.performing, marked >= 0 ? QList<int>{marked} : QList<int>());
    QVERIFY(drawn.pending.isEmpty());
    // Marked by the list's drawing, never in the entries' text.
    for (const QString &entry : w.entries())
        QVERIFY2(entries.contains(entry), qPrintable(entry));
}

void TestKeyboard::pendingEditTargetIsMarked()
{
    WindowFixture w;
    const QStringList entries{"Play: Wave", "Talk: hi", "Play: Sad"};
    w.addEntries(entries);
    // A check before any edit, so that entry text reaching the right edge cannot be mistaken for
    // the outline.
    QCOMPARE(drawnMarks(w.list()).pending, QList<int>());

    // Agrees in advance to the question asked when Edit is chosen from the menu.
    w.dialogs.confirmAnswers << true;
    QMenu *reg = w.ui->REG;
    QAction *edit = w.ui->mnuEdit;
    WindowFixture::whenMenuOpens([reg, edit](QMenu *menu) {
        QCOMPARE(menu, reg);
        WindowFixture::choose(menu, edit);
    });
    WindowFixture::pressRow(w.list(), 2, Qt::RightButton);
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(2));
    QCOMPARE(drawnMarks(w.list()).pending, QList<int>{2});
    // Choosing Edit only notes the position; the entry itself stays until an animation is picked.
    QCOMPARE(w.entries(), entries);

    // The mark goes with the position, as the pick does: now on the entry that followed.
    w.addEntries({QStringLiteral("Talk: last")});
    // Row 0 is removed from four entries, so "Talk: last" moves from row 3 to row 2, the position
    // being edited.
    w.list()->setCurrentRow(0);
    w.click(w.ui->Killpart);
    QCOMPARE(drawnMarks(w.list()).pending, QList<int>{2});

    w.pickAnimation(QStringLiteral("Alert"));
    // The pick replaces row 2 and adds nothing, so there are still three entries, and "Play: Sad",
    // for which the edit was first asked, is kept.
    QCOMPARE(w.entries(), QStringList({"Talk: hi", "Play: Sad", "Play: Alert"}));
    // The pick uses up the pending edit, so the outline has to go with it.
    QCOMPARE(drawnMarks(w.list()).pending, QList<int>());
    QVERIFY(drawnMarks(w.list()).performing.isEmpty());
}

// The tests use real widgets, focus and the clipboard, so this main creates a full QApplication.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

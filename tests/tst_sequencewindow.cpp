// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/catalogue.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QStyleFactory>

// The sequence editor, playback and the catalogue, driven through the window's real widgets.
class TestSequenceWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void editing_data();
    void editing();
    void playback_data();
    void playback();
    void rightPressOpensTheSequenceMenu();
    void catalogueTooltip_data();
    void catalogueTooltip();
    void cataloguePreview();
    void catalogueWithNoRowSelected();
    void fullList();

private:
    void runStep(WindowFixture &w, const QString &step);
};

// Qt Test calls this once before the first test. With one fixed style, the places of rows and the
// handling of menus do not vary with the desktop's own style.
void TestSequenceWindow::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// One user step, as written in the tables:
//   talk WORDS | talk!            "Lägg till prat", answered with WORDS / cancelled
//   pick NAME | dismiss           "Lägg till animering", then pick NAME / Escape
//   select R | deselect R         left press on row R / Ctrl+press on it
//   edit R yes|no [WORDS]         right press on row R, "&Edit", the answer, then WORDS if asked
//   edit-below                    right press under the last row, "&Edit"
//   copy R                        right press on row R, "&Copy"
//   remove | clear                "Avlägsna från listan" / "Rensa allt från listan"
void TestSequenceWindow::runStep(WindowFixture &w, const QString &step)
{
    // Only the first blank separates; all later ones belong to the rest. "talk" followed by four
    // blanks gives the words as three blanks.
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("talk")) {
        // The answer is queued first because the box asks for it during the click.
        w.dialogs.inputAnswers << rest;
        w.click(w.ui->Command1);
    } else if (verb == QLatin1String("talk!")) {
        w.click(w.ui->Command1);
    } else if (verb == QLatin1String("pick")) {
        w.pickAnimation(rest);
    } else if (verb == QLatin1String("dismiss")) {
        // The key press is arranged before the click, so that it is ready when the menu appears.
        WindowFixture::whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
        w.click(w.ui->Command2);
    } else if (verb == QLatin1String("select")) {
        WindowFixture::pressRow(w.list(), rest.toInt(), Qt::LeftButton);
    } else if (verb == QLatin1String("deselect")) {
        // Ctrl+press toggles the row, so this step deselects only a row that an earlier step has
        // selected.
        WindowFixture::pressRow(w.list(), rest.toInt(), Qt::LeftButton, Qt::ControlModifier);
    } else if (verb == QLatin1String("edit") || verb == QLatin1String("edit-below")) {
        // For "edit 1 yes  two blanks" the parts are 1, yes, an empty one, two, blanks; joining
        // from the third on gives " two blanks", with its leading blank intact.
        const QStringList args = rest.split(QLatin1Char(' '));
        // value(1) is empty when no answer is written, as in "edit-below", and then none is
        // queued, because no question is expected.
        if (args.value(1) == QLatin1String("yes") || args.value(1) == QLatin1String("no"))
            w.dialogs.confirmAnswers << (args.value(1) == QLatin1String("yes"));
        // Without words the input box stays unanswered: "edit 0 yes" on a talk entry is the way to
        // cancel the change.
        if (args.size() > 2)
            w.dialogs.inputAnswers << args.mid(2).join(QLatin1Char(' '));
        WindowFixture::whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_E); });
        // Row -1 stands for a press under the last entry; "edit-below" carries no row of its own.
        WindowFixture::pressRow(w.list(), verb == QLatin1String("edit") ? args.value(0).toInt() : -1,
                                Qt::RightButton);
    } else if (verb == QLatin1String("copy")) {
        WindowFixture::whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_C); });
        WindowFixture::pressRow(w.list(), rest.toInt(), Qt::RightButton);
    } else if (verb == QLatin1String("remove")) {
        w.click(w.ui->Killpart);
    } else if (verb == QLatin1String("clear")) {
        w.click(w.ui->ClearList);
    } else {
        // QFAIL marks the test failed but returns only from this method, so the caller has to
        // check for it before the next step.
        QFAIL(qPrintable("unknown step " + step));
    }
}

// Each row holds the list at the start, the steps for runStep(), the list they must leave, the
// position of the pending edit (-1 for none) and the boxes shown, in order. The pending edit is
// the thread through many rows: answering yes for a play entry marks its position, and the next
// pick replaces what stands there instead of appending.
void TestSequenceWindow::editing_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("editListIndex");
    QTest::addColumn<QStringList>("boxes");

    // These texts are compared character for character with what the window shows, spelling
    // included, so they change only together with it.
    const QString input = R"(input "What to say ???" "Add talk")";
    const QString talkError = R"(error "The Character must say somethink" "Talk error")";
    const QString note = "note \"To change the animation, please click [add animation]\n"
                         "and let the one you want to change be highligthed\"";
    // The input box for changing words opens with the entry's words.
    auto inputWith = [&input](const QString &words) -> QString { return input + " \"" + words + "\""; };
    auto confirm = [](const QString &entry) -> QString {
        return "confirm \"Do want to edit " + entry + "\" \"Edit seequens\"";
    };

    QTest::newRow("add talk") << QStringList{} << QStringList{"talk How about the music !"}
                              << QStringList{"Talk: How about the music !"} << -1 << QStringList{input};
    // Blanks count as words and are not trimmed: three of them after "Talk: " make four after the
    // colon.
    QTest::newRow("add talk of blanks only")
        << QStringList{} << QStringList{"talk    "} << QStringList{"Talk:    "} << -1 << QStringList{input};
    QTest::newRow("add talk cancelled") << QStringList{"Play: Alert"} << QStringList{"talk!"}
                                        << QStringList{"Play: Alert"} << -1 << QStringList{input, talkError};
    QTest::newRow("pick appends before any edit") << QStringList{} << QStringList{"pick Pleased"}
                                                  << QStringList{"Play: Pleased"} << -1 << QStringList{};
    QTest::newRow("underscore name carried unchanged")
        << QStringList{} << QStringList{"pick Congratulate_2"} << QStringList{"Play: Congratulate_2"} << -1
        << QStringList{};
    QTest::newRow("menu dismissed adds nothing")
        << QStringList{} << QStringList{"dismiss"} << QStringList{} << -1 << QStringList{};
    // The first pick replaces entry 0 and ends the edit, so the second one is appended.
    QTest::newRow("edit a play entry, pick replaces, next pick appends")
        << QStringList{"Play: Wave", "Talk: hi"} << QStringList{"edit 0 yes", "pick Alert", "pick Sad"}
        << QStringList{"Play: Alert", "Talk: hi", "Play: Sad"} << -1
        << QStringList{confirm("Play: Wave"), note};
    QTest::newRow("edit pending until the pick")
        << QStringList{"Play: Wave", "Talk: hi"} << QStringList{"edit 0 yes"}
        << QStringList{"Play: Wave", "Talk: hi"} << 0 << QStringList{confirm("Play: Wave"), note};
    // There is one pending position: marking 2 overwrites 0, and entry 0 keeps its text.
    QTest::newRow("second edit before the pick wins")
        << QStringList{"Play: A", "Play: B", "Play: C"}
        << QStringList{"edit 0 yes", "edit 2 yes", "pick Alert"}
        << QStringList{"Play: A", "Play: B", "Play: Alert"} << -1
        << QStringList{confirm("Play: A"), note, confirm("Play: C"), note};
    // Adding talk appends and leaves the mark at 0, so the pick still finds it.
    QTest::newRow("talk added while an edit is pending")
        << QStringList{"Play: A"} << QStringList{"edit 0 yes", "talk hello", "pick Alert"}
        << QStringList{"Play: Alert", "Talk: hello"} << -1 << QStringList{confirm("Play: A"), note, input};
    // Position 2 is C when marked. Removing entry 0 leaves B, C, D, where position 2 is D, so the
    // pick replaces D and C survives.
    QTest::newRow("pending position does not follow a removal")
        << QStringList{"Play: A", "Play: B", "Play: C", "Play: D"}
        << QStringList{"edit 2 yes", "select 0", "remove", "pick Alert"}
        << QStringList{"Play: B", "Play: C", "Play: Alert"} << -1 << QStringList{confirm("Play: C"), note};
    // After the clear the mark is still 1. Talk x and y fill positions 0 and 1, and the pick
    // replaces y.
    QTest::newRow("pending position outlives a clear")
        << QStringList{"Play: A", "Play: B"}
        << QStringList{"edit 1 yes", "clear", "talk x", "talk y", "pick Alert"}
        << QStringList{"Talk: x", "Play: Alert"} << -1 << QStringList{confirm("Play: B"), note, input, input};
    // Removing B leaves one entry, so position 1 is past the end and Alert is appended. The edit
    // has to end there too: with the mark still at 1, Sad would replace Alert.
    QTest::newRow("pending position names no entry: append and end the edit")
        << QStringList{"Play: A", "Play: B"}
        << QStringList{"edit 1 yes", "select 1", "remove", "pick Alert", "pick Sad"}
        << QStringList{"Play: A", "Play: Alert", "Play: Sad"} << -1 << QStringList{confirm("Play: B"), note};
    QTest::newRow("edit answered No changes nothing and keeps the pending edit")
        << QStringList{"Play: A", "Play: B"} << QStringList{"edit 0 yes", "edit 1 no", "pick Alert"}
        << QStringList{"Play: Alert", "Play: B"} << -1
        << QStringList{confirm("Play: A"), note, confirm("Play: B")};
    // Talk is changed at once through the input box without using the mark, which stays at 0 for
    // the pick.
    QTest::newRow("edit of a talk entry keeps the pending edit")
        << QStringList{"Play: A", "Talk: old"}
        << QStringList{"edit 0 yes", "edit 1 yes new words", "pick Alert"}
        << QStringList{"Play: Alert", "Talk: new words"} << -1
        << QStringList{confirm("Play: A"), note, confirm("Talk: old"), inputWith("old")};
    QTest::newRow("edit of a talk entry cancelled keeps the old words")
        << QStringList{"Talk: How about the music !"} << QStringList{"edit 0 yes"}
        << QStringList{"Talk: How about the music !"} << -1
        << QStringList{confirm("Talk: How about the music !"), inputWith("How about the music !"), talkError};
    QTest::newRow("edit of a talk entry keeps its place")
        << QStringList{"Play: A", "Talk: old", "Play: B"} << QStringList{"edit 1 yes  two blanks"}
        << QStringList{"Play: A", "Talk:  two blanks", "Play: B"} << -1
        << QStringList{confirm("Talk: old"), inputWith("old")};
    // The words begin after six characters, whatever the sixth is: "Talk:x" is dropped and "hello
    // " is left.
    QTest::newRow("edit of a talk entry opens with its words, the sixth character skipped")
        << QStringList{"Talk:xhello "} << QStringList{"edit 0 yes bye"} << QStringList{"Talk: bye"} << -1
        << QStringList{confirm("Talk:xhello "), inputWith("hello ")};
    // "Talk:" has only five characters, so no words are left and the box is recorded without a
    // default text.
    QTest::newRow("edit of a talk entry without words opens empty")
        << QStringList{"Talk:"} << QStringList{"edit 0 yes"} << QStringList{"Talk:"} << -1
        << QStringList{confirm("Talk:"), input, talkError};
    // The question comes before the kind of entry matters; a yes then has no effect.
    QTest::newRow("edit of an entry of neither kind")
        << QStringList{"Sing: la"} << QStringList{"edit 0 yes"} << QStringList{"Sing: la"} << -1
        << QStringList{confirm("Sing: la")};
    // The key is matched by case, so "play:" is no play entry.
    QTest::newRow("edit of a key in the wrong case")
        << QStringList{"play: Alert"} << QStringList{"edit 0 yes"} << QStringList{"play: Alert"} << -1
        << QStringList{confirm("play: Alert")};
    QTest::newRow("edit with nothing selected") << QStringList{"Play: A"} << QStringList{"edit-below"}
                                                << QStringList{"Play: A"} << -1 << QStringList{};
    // Both left presses make a request, though the list ends up with nothing selected and the
    // menu's Edit asks nothing.
    QTest::newRow("edit after deselecting")
        << QStringList{"Play: A"} << QStringList{"select 0", "deselect 0", "edit-below"}
        << QStringList{"Play: A"} << -1 << QStringList{};
    QTest::newRow("copy does nothing")
        << QStringList{"Play: A"} << QStringList{"copy 0"} << QStringList{"Play: A"} << -1 << QStringList{};
    QTest::newRow("remove the selected entry")
        << QStringList{"Play: A", "Play: B", "Play: C"} << QStringList{"select 1", "remove"}
        << QStringList{"Play: A", "Play: C"} << -1 << QStringList{};
    QTest::newRow("remove with nothing selected")
        << QStringList{"Play: A"} << QStringList{"remove"} << QStringList{"Play: A"} << -1
        << QStringList{R"(information "You must first select somethink to remove" "Nothing to remove")"};
    QTest::newRow("clear") << QStringList{"Play: A", "Talk: b"} << QStringList{"clear"} << QStringList{} << -1
                           << QStringList{};
    QTest::newRow("clear an empty list")
        << QStringList{} << QStringList{"clear"} << QStringList{} << -1 << QStringList{};
}

void TestSequenceWindow::editing()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, after);
    QFETCH(int, editListIndex);
    QFETCH(QStringList, boxes);

    WindowFixture w;
    w.addEntries(before);
    for (const QString &step : steps) {
        runStep(w, step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(w.entries(), after);
    // The list shows the model, not a copy that went its own way.
    QCOMPARE(w.form->sequence().entries(), after);
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(editListIndex));
    QCOMPARE(w.dialogs.shown, boxes);
    // Editing never talks to the character; only the left presses that (de)select did, on an
    // entry still selected when the press came.
    const int selects = int(std::count_if(
        steps.begin(), steps.end(), [](const QString &s) { return s.contains(QLatin1String("select")); }));
    // The count takes in "deselect" as well, since that word contains "select".
    QCOMPARE(w.requests().size(), selects);
}

// Each row lists the entries, the gestures made on them and the requests the character must
// receive, in order. The entries themselves have to come through unchanged.
void TestSequenceWindow::playback_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("gestures"); // play | left R | right-away R | middle R | left-below
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("demonstration sequence")
        << Introduction::demonstrationSequence() << QStringList{"play"}
        << QStringList{
               R"(Play "Alert")",
               R"(Speak "Greatings, Maaster. Ahhhh. it is nice, to be free, again")",
               R"(Play "Suggest")",
               R"(Speak "I have an, idea. Go to. the. bar and fix an drink for me. And")",
               R"(Speak "Take the time, to sing for me. I would be very pleased. Thanks. Your, the best.")",
               R"(Play "Pleased")",
               R"(Speak "How about the music !")",
               R"(Play "GetAttention")",
               R"(Play "GetAttentionContinued")",
               R"(Play "GetAttentionReturn")"};
    QTest::newRow("empty sequence") << QStringList{} << QStringList{"play"} << QStringList{};
    // Playing does not use up the list, so a second play repeats it in full.
    QTest::newRow("played twice") << QStringList{"Play: Alert", "Talk: hi"} << QStringList{"play", "play"}
                                  << QStringList{R"(Play "Alert")", R"(Speak "hi")", R"(Play "Alert")",
                                                 R"(Speak "hi")"};
    // An unknown line is passed over and playing goes on behind it. A bare "Play:" or "Talk:" is
    // still of its kind and makes a request with empty text.
    QTest::newRow("lines of neither kind skipped")
        << QStringList{"Talk: a", "", "Sing: x", "talk: b", "Play:", "Talk:"} << QStringList{"play"}
        << QStringList{R"(Speak "a")", R"(Play "")", R"(Speak "")"};
    QTest::newRow("left press performs the pressed entry")
        << QStringList{"Play: Alert", "Talk: one", "Talk: two"} << QStringList{"left 0", "left 2"}
        << QStringList{R"(Play "Alert")", R"(Speak "two")"};
    // The press itself counts, not a change of selection: the second and third press find the row
    // already selected.
    QTest::newRow("each left press queues it again")
        << QStringList{"Play: Wave"} << QStringList{"left 0", "left 0", "left 0"}
        << QStringList{R"(Play "Wave")", R"(Play "Wave")", R"(Play "Wave")"};
    QTest::newRow("left press on an entry of neither kind")
        << QStringList{"Sing: x"} << QStringList{"left 0"} << QStringList{};
    QTest::newRow("left press below the entries, none selected")
        << QStringList{"Play: Wave"} << QStringList{"left-below"} << QStringList{};
    QTest::newRow("middle press does nothing")
        << QStringList{"Play: Wave", "Talk: x"} << QStringList{"middle 0", "middle 1"} << QStringList{};
    QTest::newRow("right press makes no request")
        << QStringList{"Play: Wave"} << QStringList{"right-away 0"} << QStringList{};
}

void TestSequenceWindow::playback()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, gestures);
    QFETCH(QStringList, requests);

    WindowFixture w;
    w.addEntries(entries);
    for (const QString &g : gestures) {
        const QString verb = g.section(QLatin1Char(' '), 0, 0);
        const int row = g.section(QLatin1Char(' '), 1).toInt();
        if (verb == QLatin1String("play")) {
            w.click(w.ui->Playlist);
        } else if (verb == QLatin1String("left")) {
            WindowFixture::pressRow(w.list(), row, Qt::LeftButton);
        } else if (verb == QLatin1String("left-below")) {
            WindowFixture::pressRow(w.list(), -1, Qt::LeftButton);
        } else if (verb == QLatin1String("middle")) {
            WindowFixture::pressRow(w.list(), row, Qt::MiddleButton);
        } else if (verb == QLatin1String("right-away")) {
            // Escape closes the menu without choosing from it, so any request would come from the
            // press alone.
            WindowFixture::whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); });
            WindowFixture::pressRow(w.list(), row, Qt::RightButton);
        }
    }
    QCOMPARE(w.requests(), requests);
    QCOMPARE(w.entries(), entries);
}

void TestSequenceWindow::rightPressOpensTheSequenceMenu()
{
    WindowFixture w;
    w.addEntries({"Play: Wave"});
    QMenu *opened = nullptr;
    QList<QAction *> items;
    // Runs while the press is being handled; it notes the menu and its actions and closes it, so
    // neither action is triggered.
    WindowFixture::whenMenuOpens([&](QMenu *menu) {
        opened = menu;
        items = menu->actions();
        menu->close();
    });
    WindowFixture::pressRow(w.list(), 0, Qt::RightButton);
    QCOMPARE(opened, w.ui->REG);
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(items, (QList<QAction *>{w.ui->mnuEdit, w.ui->mnuCopy}));
    QVERIFY(w.requests().isEmpty());
}

// The rows are pressed in the order given and the tooltip is read once, after the last press.
// Texts are matched exactly, blanks included.
void TestSequenceWindow::catalogueTooltip_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Greet") << QList<int>{19} << "Bows";
    QTest::newRow("final blank kept") << QList<int>{65} << "Puts hands over ears ";
    QTest::newRow("longest") << QList<int>{70}
                             << "Moves one hand to chin, other to hip, and raises right eyebrow";
    QTest::newRow("last click decides") << QList<int>{19, 0} << "Nods head";
    QTest::newRow("shared text") << QList<int>{47, 57} << "Returns to neutral position";
    QTest::newRow("looping") << QList<int>{75} << "Reveals scroll, writes (*looping animation)";
}

// A left press in the catalogue may change the tooltip and nothing else: no request, no new entry,
// no end to a pending edit.
void TestSequenceWindow::catalogueTooltip()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, tooltip);
    WindowFixture w;
    w.addEntries({"Play: A"});
    // The mark at 0 differs from the idle -1, so the last check would notice a press that cleared
    // it.
    w.form->sequence().markForAnimationEdit(0);
    QCOMPARE(w.ui->List2->toolTip(), QString());
    for (int row : rows)
        WindowFixture::pressRow(w.ui->List2, row, Qt::LeftButton);
    QCOMPARE(w.ui->List2->toolTip(), tooltip);
    QVERIFY(w.requests().isEmpty());
    QCOMPARE(w.entries(), QStringList{"Play: A"});
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(0));
}

void TestSequenceWindow::cataloguePreview()
{
    WindowFixture w;
    w.addEntries({"Play: A"});
    // The index in names() is used as the row, so List2 has to hold the names in the same order.
    const int wave = int(Catalogue::names().indexOf(QStringLiteral("Wave")));
    // An item scrolled out of view has its rectangle outside the viewport, and the clicks would
    // miss it.
    w.ui->List2->scrollToItem(w.ui->List2->item(wave));
    const QPoint at = w.ui->List2->visualItemRect(w.ui->List2->item(wave)).center();
    QTest::mouseClick(w.ui->List2->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.ui->List2->viewport(), Qt::LeftButton, {}, at);
    // Stop has to come before Play, and the plain click must add no request of its own.
    QCOMPARE(w.requests(), (QStringList{"Stop", R"(Play "Wave")"}));
    QCOMPARE(w.ui->List2->toolTip(), QStringLiteral("Waves"));
    QCOMPARE(w.entries(), QStringList{"Play: A"});
    QCOMPARE(w.form->sequence().EditListIndex(), qint16(-1));
}

void TestSequenceWindow::catalogueWithNoRowSelected()
{
    WindowFixture w;
    WindowFixture::pressRow(w.ui->List2, 3, Qt::LeftButton);
    // Ctrl+press on the same row deselects it again, leaving List2 without a selected row.
    WindowFixture::pressRow(w.ui->List2, 3, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(w.ui->List2->selectedItems().size(), 0);
    // Called directly, as a mouse press on a row would select it first. With no selection neither
    // makes a request, and the tooltip from row 3 stays.
    w.form->List2_Click();
    w.form->List2_DblClick();
    QCOMPARE(w.ui->List2->toolTip(), QStringLiteral("Blinks eyes"));
    QVERIFY(w.requests().isEmpty());
}

// Fills the list to its limit and checks that adding fails, replacing works and one removal frees
// one place.
void TestSequenceWindow::fullList()
{
    WindowFixture w;
    QStringList many;
    for (int i = 0; i < SequenceEditor::maxEntries; ++i)
        many << QStringLiteral("Play: Wave");
    w.addEntries(many);
    const QString full = R"(error "The list is full: it holds at most 32767 entries." "List full")";

    // An answer stands ready, yet the error is the only box shown: the limit is checked before any
    // words are asked for.
    w.dialogs.inputAnswers << QStringLiteral("one too many");
    w.click(w.ui->Command1);
    QCOMPARE(w.dialogs.shown, QStringList{full});
    // The unused answer is dropped so that no later input box takes it.
    w.dialogs.inputAnswers.clear();
    w.pickAnimation(QStringLiteral("Alert"));
    // The list of shown boxes is not emptied in between, so the refused pick adds a second one.
    QCOMPARE(w.dialogs.shown, (QStringList{full, full}));
    QCOMPARE(w.list()->count(), SequenceEditor::maxEntries);
    QCOMPARE(w.list()->item(SequenceEditor::maxEntries - 1)->text(), QStringLiteral("Play: Wave"));

    // Changing an entry in place needs no room.
    w.dialogs.confirmAnswers << true;
    WindowFixture::whenMenuOpens([](QMenu *menu) { QTest::keyClick(menu, Qt::Key_E); });
    WindowFixture::pressRow(w.list(), 0, Qt::RightButton);
    w.pickAnimation(QStringLiteral("Alert"));
    QCOMPARE(w.list()->item(0)->text(), QStringLiteral("Play: Alert"));
    QCOMPARE(w.list()->count(), SequenceEditor::maxEntries);

    // One removed makes room for one.
    WindowFixture::pressRow(w.list(), 1, Qt::LeftButton);
    w.click(w.ui->Killpart);
    w.dialogs.inputAnswers << QStringLiteral("last");
    w.click(w.ui->Command1);
    // Removal took the count to one below the limit; this talk fills it again, as the last entry.
    QCOMPARE(w.list()->count(), SequenceEditor::maxEntries);
    QCOMPARE(w.list()->item(SequenceEditor::maxEntries - 1)->text(), QStringLiteral("Talk: last"));
}

// Makes a QApplication, which the widgets and the style need.
QTEST_MAIN(TestSequenceWindow)
#include "tst_sequencewindow.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequencefile.h"
#include "support/manualdayclock.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QStyleFactory>

namespace {

// Drives the window with scripted user steps and checks what the user would see: the entries, the
// dialogs and the requests made to the genie. Answers to dialogs are put into w.dialogs before the
// click or key that opens the box, and the boxes that came are read back from w.dialogs.shown. The
// tables for guard and editing are plain data; editing passes its steps through runStep, which
// turns one line of text into a click, a key or a clipboard change. Tests clear shown or
// requests() just before the part they judge. Files live in a temporary folder that is new for
// every test row.
const QString guardBox = QStringLiteral("save changes \"Vill du spara ändringarna i sekvensen?\"");

} // namespace

// Keeping and editing the sequence through the window: files, the question before changes are
// lost, the clipboard, Delete, moves, undo, and what the pending animation edit does meanwhile.
class TestSequenceFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init before every test function and before every row of a table, so a file
    // saved by one row cannot be found by the next.
    void init();
    void savedSequenceOpensAndPlaysTheSame();
    void refusedFileChangesNothing();
    void guard_data();
    void guard();
    void editing_data();
    void editing();
    void droppedFileOpens();

private:
    // A failed check in here returns from runStep alone: the test is marked failed, but the
    // calling test goes on with its next line.
    void runStep(WindowFixture &w, const QString &step);
    // Gives a name inside the current temporary folder and creates nothing. m_dir is null until
    // init has run, so call it from test functions, not from a constructor.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Owns the folder of the current row. Assigning a new one in init deletes the old folder with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSequenceFiles::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestSequenceFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// One user step, as the tables write it:
//   talk WORDS | pick NAME | select R | edit R ("&Edit" on row R, confirmed)
//   key KEYS (as QKeySequence reads them, sent to the window) | clip LINES ('|' between lines)
void TestSequenceFiles::runStep(WindowFixture &w, const QString &step)
{
    // The verb ends at the first space, and everything after that space is kept as it stands.
    // "talk  blanks" with two spaces thus gives the words " blanks" with one leading space, which
    // the test of kept blanks relies on.
    const QString verb = step.section(u' ', 0, 0);
    const QString rest = step.section(u' ', 1);
    if (verb == u"talk") {
        // The answer has to be waiting before the click, because the click opens the input box
        // that takes it.
        w.dialogs.inputAnswers << rest;
        w.click(w.ui->Command1);
    } else if (verb == u"pick") {
        // The item itself: the menu it sits in is tested with the rest of the window.
        for (QAction *item : std::as_const(w.ui->L1)) {
            // Items are matched by their exact text. A name that no item has triggers nothing and
            // does not fail here; the expected entries have to show it.
            if (item->text() == rest)
                item->trigger();
        }
    } else if (verb == u"select") {
        w.list()->setCurrentRow(rest.toInt());
    } else if (verb == u"edit") {
        // For an animation row the confirmed edit stays pending until a later "pick" step replaces
        // the entry, so "edit" and "pick" work as a pair with other steps allowed between them.
        w.list()->setCurrentRow(rest.toInt());
        w.dialogs.confirmAnswers << true;
        w.ui->mnuEdit->trigger();
    } else if (verb == u"key") {
        // Shortcuts reach only the active window; a menu just closed may still hold that.
        QApplication::setActiveWindow(w.form);
        QVERIFY(QTest::qWaitForWindowActive(w.form));
        w.list()->setFocus();
        // Takes the first key combination alone, so a step can name "Ctrl+Shift+Z" but not a
        // shortcut made of several strokes.
        const QKeyCombination key = QKeySequence(rest)[0];
        QTest::keyClick(w.list(), key.key(), key.keyboardModifiers());
    } else if (verb == u"clip") {
        // Only '|' is turned into a line break; a '\r' in the table reaches the clipboard
        // unchanged, which lets a row try Windows line endings.
        QGuiApplication::clipboard()->setText(QString(rest).replace(u'|', u'\n'));
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

void TestSequenceFiles::savedSequenceOpensAndPlaysTheSame()
{
    const QString file = path("that.lampa");
    QStringList played;
    {
        // The inner block destroys the first window before the second is made, so what the second
        // one plays can only have come through the file.
        WindowFixture w(QStringLiteral("True"));
        QVERIFY(QTest::qWaitForWindowActive(w.form));
        runStep(w, QStringLiteral("talk  blanks and 😀 kept  "));
        runStep(w, QStringLiteral("pick Pleased"));
        w.dialogs.fileAnswers << file;
        runStep(w, QStringLiteral("key Ctrl+S"));
        // No file has been named yet, so the save dialog comes with a suggested name in the home
        // folder. The talk step has logged its input box too, hence last().
        QCOMPARE(w.dialogs.shown.last(), QStringLiteral("save file \"Spara sekvens\" \"%1\"")
                                             .arg(QDir::home().filePath(QStringLiteral("sekvens.lampa"))));
        // Drops whatever was asked before, so that played holds the requests of this one playing.
        w.requests().clear();
        w.click(w.ui->Playlist);
        played = w.requests();
        // Pins the number, so the later comparison cannot pass on two empty lists.
        QCOMPARE(played.size(), 12);
        // Saved: ending asks nothing.
        w.dialogs.shown.clear();
        // close() returns true only if the window accepted the closing. With shown cleared first,
        // an empty list proves that no question came.
        QVERIFY(w.form->close());
        QVERIFY(w.dialogs.shown.isEmpty());
    }
    WindowFixture w(QStringLiteral("True"));
    QVERIFY(w.form->openSequenceFile(file));
    QVERIFY(w.dialogs.shown.isEmpty());
    w.requests().clear();
    w.click(w.ui->Playlist);
    QCOMPARE(w.requests(), played);
    // Saved again under the same name without asking for one.
    runStep(w, QStringLiteral("talk more"));
    w.dialogs.shown.clear();
    runStep(w, QStringLiteral("key Ctrl+S"));
    QVERIFY(w.dialogs.shown.isEmpty());
    // The file held 12 entries, and the added talk makes 13. Two of the 12 came from the steps
    // above; the window made with "True" had ten of its own.
    QCOMPARE(SequenceFile::read(file, nullptr)->size(), 13);
}

void TestSequenceFiles::refusedFileChangesNothing()
{
    const QString file = path("bad.lampa");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Talk: fine\nPlay: Dance\n");
    // Closing writes out the buffered text before the window reads the file.
    f.close();
    WindowFixture w(QStringLiteral("True"));
    runStep(w, QStringLiteral("talk mine"));
    const QStringList before = w.entries();
    w.dialogs.fileAnswers << file;
    runStep(w, QStringLiteral("key Ctrl+O"));
    // The whole log is compared, so order counts too. The list has an unsaved talk, yet no
    // question about saving stands between the open dialog and the error: a file that cannot be
    // read is refused before the user is asked to give anything up.
    QCOMPARE(w.dialogs.shown,
             (QStringList{"input \"What to say ???\" \"Add talk\"", "open file \"Öppna sekvens\"",
                          "error \"Cannot open the sequence file " + file +
                              ": line 2 plays \"Dance\", which is not one of the genie's animations.\" "
                              "\"Open sequence\""}));
    QCOMPARE(w.entries(), before);
    QVERIFY(w.requests().isEmpty());
}

void TestSequenceFiles::guard_data()
{
    using C = Dialogs::SaveChoice;
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("gesture"); // open, exit, close
    QTest::addColumn<QList<C>>("answers");
    QTest::addColumn<bool>("saveNamed"); // the save dialog, if it comes, is given a name
    QTest::addColumn<bool>("goesOn");    // the gesture did what it does without the question
    QTest::addColumn<int>("asked");

    // Three gestures with five cases each make 15 rows, so all the gestures are held to the same
    // answers.
    for (const char *g : {"open", "exit", "close"}) {
        const QString gesture = QString::fromLatin1(g);
        QTest::addRow("%s, no changes", g) << false << gesture << QList<C>() << false << true << 0;
        QTest::addRow("%s, Avbryt", g) << true << gesture << QList<C>{C::Cancel} << false << false << 1;
        QTest::addRow("%s, Spara inte", g) << true << gesture << QList<C>{C::Discard} << false << true << 1;
        QTest::addRow("%s, Spara", g) << true << gesture << QList<C>{C::Save} << true << true << 1;
        // The user chose to save but gave no name, so nothing was saved. That must count as a
        // cancel: the gesture stops and the changes stay.
        QTest::addRow("%s, Spara, name not given", g) << true << gesture << QList<C>{C::Save} << false << false << 1;
    }
}

void TestSequenceFiles::guard()
{
    QFETCH(bool, changed);
    QFETCH(QString, gesture);
    QFETCH(QList<Dialogs::SaveChoice>, answers);
    QFETCH(bool, saveNamed);
    QFETCH(bool, goesOn);
    QFETCH(int, asked);

    const QString other = path("other.lampa");
    QVERIFY(SequenceFile::write(other, {QStringLiteral("Play: Wave")}, nullptr));
    const QString saved = path("saved.lampa");
    // Declared before the window because the window's services keep a pointer and a reference to
    // it; locals are destroyed in reverse order, so the clock outlives the window.
    ManualDayClock clock(1000);
    // Each wait moves the manual clock on by one instead of sleeping, so a wait measured on that
    // clock can end without real time passing.
    WindowFixture w(QStringLiteral("True"), QString(), [&clock](MainFormServices &s) {
        s.clock = &clock;
        s.eventWait = [&clock](int) { clock.advance(1); };
    });
    QSignalSpy ended(w.form, &MainForm::programEnded);
    if (changed)
        runStep(w, QStringLiteral("talk new words"));
    const QStringList composed = w.entries();
    // Removes the input box of the talk step, leaving just what the gesture shows.
    w.dialogs.shown.clear();
    w.dialogs.saveAnswers = answers;
    if (saveNamed)
        w.dialogs.fileAnswers << saved;

    bool result = true;
    // Opening and closing return whether they went on. The exit button returns nothing, so there
    // the programEnded signal, counted by the spy, stands in for a result.
    if (gesture == u"open")
        result = w.form->openSequenceFile(other);
    else if (gesture == u"exit")
        w.click(w.ui->ExitMe), result = ended.count() == 1;
    else
        result = w.form->close();

    QCOMPARE(w.dialogs.shown.count(guardBox), asked);
    QCOMPARE(result, goesOn);
    if (gesture == u"open") {
        QCOMPARE(w.entries(), goesOn ? QStringList{"Play: Wave"} : composed);
        QCOMPARE(ended.count(), 0);
    } else {
        QCOMPARE(ended.count(), goesOn ? 1 : 0);
        // The farewell animation belongs to the exit button: closing the window ends the program
        // without it, and so does a cancelled exit leave it out.
        QCOMPARE(w.requests().contains("Play \"Congratulate_2\""), goesOn && gesture == u"exit");
    }
    // saveNamed is true just in the rows that save under a name, so this also proves that Cancel,
    // Discard and an unnamed save write no file.
    QCOMPARE(QFileInfo::exists(saved), saveNamed);
    if (saveNamed)
        QCOMPARE(*SequenceFile::read(saved, nullptr), composed);
    if (!goesOn) {
        QVERIFY(w.form->isVisible());
        QCOMPARE(w.entries(), composed);
    }
}

void TestSequenceFiles::editing_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("end");
    QTest::addColumn<QStringList>("boxes"); // beyond the talk box

    const QStringList abc{"Talk: a", "Talk: b", "Play: Wave"};
    QTest::newRow("Delete removes the selected") << abc << QStringList{"select 1", "key Delete"}
                                                 << QStringList{"Talk: a", "Play: Wave"} << QStringList();
    QTest::newRow("Delete with none selected")
        << abc << QStringList{"key Delete"} << abc
        << QStringList{"information \"You must first select somethink to remove\" \"Nothing to remove\""};
    // Keep "selection follows" in the name, since editing() looks for it to check the selected
    // row. From a, b, Wave the moves give b, a, Wave and then b, Wave, a; the second one moves "a"
    // only if the selection went along.
    QTest::newRow("Ctrl+Down, selection follows") << abc << QStringList{"select 0", "key Ctrl+Down", "key Ctrl+Down"}
                                                  << QStringList{"Talk: b", "Play: Wave", "Talk: a"} << QStringList();
    QTest::newRow("Ctrl+Up at the top") << abc << QStringList{"select 0", "key Ctrl+Up"} << abc << QStringList();
    QTest::newRow("Ctrl+Up") << abc << QStringList{"select 2", "key Ctrl+Up"}
                             << QStringList{"Talk: a", "Play: Wave", "Talk: b"} << QStringList();
    QTest::newRow("copy and paste after the selected")
        << abc << QStringList{"select 2", "key Ctrl+C", "select 0", "key Ctrl+V"}
        << QStringList{"Talk: a", "Play: Wave", "Talk: b", "Play: Wave"} << QStringList();
    // With no row selected the paste goes to the end. Of the five lines, the comment, the lone
    // '\r' and the empty last one add nothing, and "Talk: one" loses its '\r'.
    QTest::newRow("paste lines at the end")
        << abc << QStringList{"clip # x|Talk: one\r|\r|Play: Blink|", "key Ctrl+V"}
        << abc + QStringList{"Talk: one", "Play: Blink"} << QStringList();
    QTest::newRow("paste a bad line")
        << abc << QStringList{"clip Talk: one|Sing: two", "key Ctrl+V"} << abc
        << QStringList{"error \"Cannot paste the clipboard's text: line 2 is neither a comment nor an entry: "
                       "\"Sing: two\".\" \"Paste\""};
    // The list starts with 32766 entries and has room for one. Two are pasted and neither goes in:
    // a paste is taken whole or not at all.
    QTest::newRow("paste past the limit")
        << QStringList(SequenceEditor::maxEntries - 1, "Talk: x") << QStringList{"clip Talk: a|Talk: b", "key Ctrl+V"}
        << QStringList(SequenceEditor::maxEntries - 1, "Talk: x")
        << QStringList{"error \"Cannot paste 2 entries: the list has room for 1 more (it holds at most 32767 "
                       "entries).\" \"List full\""};
    // Before the undos the list is Wave, b, c plus the pasted Blink. Three undos take back the
    // paste, the move and the delete, giving a, b, Wave, c; two redos repeat the delete and the
    // move, giving Wave, b, c. Both redo shortcuts are used.
    QTest::newRow("undo and redo every change")
        << abc
        << QStringList{"talk c", "select 0", "key Delete", "select 0", "key Ctrl+Down", "clip Play: Blink",
                       "key Ctrl+V", "key Ctrl+Z", "key Ctrl+Z", "key Ctrl+Z", "key Ctrl+Y", "key Ctrl+Shift+Z"}
        << QStringList{"Play: Wave", "Talk: b", "Talk: c"} << QStringList();
    QTest::newRow("undo past the start does nothing")
        << abc << QStringList{"talk c", "key Ctrl+Z", "key Ctrl+Z"} << abc << QStringList();
    // editing() clicks ClearList when it meets this exact row name, so renaming the row would
    // leave the undo with nothing to take back.
    QTest::newRow("clear undone") << abc << QStringList{"key Ctrl+Z"} << abc << QStringList();

    // The pending animation edit is a plain position: moves, pastes and undo leave the number as
    // it is, and the pick replaces whatever then stands there.
    QTest::newRow("pending, then a move") << abc << QStringList{"edit 2", "select 2", "key Ctrl+Up", "pick Alert"}
                                          << QStringList{"Talk: a", "Play: Wave", "Play: Alert"} << QStringList();
    // Position 2 is pending. The paste after row 0 gives a, p, b, Wave, so the pick replaces "b"
    // and not the Wave that was marked.
    QTest::newRow("pending, then a paste before it")
        << abc << QStringList{"edit 2", "clip Talk: p", "select 0", "key Ctrl+V", "pick Alert"}
        << QStringList{"Talk: a", "Talk: p", "Play: Alert", "Play: Wave"} << QStringList();
    // After the delete, position 1 is Wave; the undo puts "a" back in front, and the pick then
    // replaces "b", which now stands at 1.
    QTest::newRow("pending, then an undo")
        << abc << QStringList{"select 0", "key Delete", "edit 1", "key Ctrl+Z", "pick Alert"}
        << QStringList{"Talk: a", "Play: Alert", "Play: Wave"} << QStringList();
    // The pick used up the pending edit and undo does not bring it back, so Blink is added at the
    // end instead of replacing row 2.
    QTest::newRow("undo of the pick keeps no edit pending")
        << abc << QStringList{"edit 2", "pick Alert", "key Ctrl+Z", "pick Blink"}
        << abc + QStringList{"Play: Blink"} << QStringList();
}

void TestSequenceFiles::editing()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, end);
    QFETCH(QStringList, boxes);
    WindowFixture w(QStringLiteral("False"));
    w.addEntries(start);
    QVERIFY(QTest::qWaitForWindowActive(w.form));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == u"clear undone")
        w.click(w.ui->ClearList);
    for (const QString &step : steps)
        runStep(w, step);
    QCOMPARE(w.entries(), end);
    QStringList shown;
    for (const QString &box : std::as_const(w.dialogs.shown)) {
        // The talk, edit and note boxes are part of the steps themselves; what remains must match
        // the boxes column exactly, including none at all.
        if (!box.startsWith(u"input") && !box.startsWith(u"confirm") && !box.startsWith(u"note"))
            shown << box;
    }
    QCOMPARE(shown, boxes);
    // Nothing here, undo included, asks anything of the genie.
    QVERIFY2(w.requests().isEmpty(), qPrintable(w.requests().join(u'\n')));
    if (tag.contains(u"selection follows"))
        QCOMPARE(w.list()->selectedItems().value(0)->text(), QStringLiteral("Talk: a"));
}

void TestSequenceFiles::droppedFileOpens()
{
    const QString file = path("dropped.lampa");
    QVERIFY(SequenceFile::write(file, {QStringLiteral("Play: Wave"), QStringLiteral("Talk: hi")}, nullptr));
    WindowFixture w(QStringLiteral("False"));
    // The events hold a pointer to this object, so it has to live until both have been delivered.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.form, &drop);
    QVERIFY(drop.isAccepted());
    // Retries for a while instead of comparing once, so the test also holds if the window opens
    // the file after the drop event has returned.
    QTRY_COMPARE(w.entries(), (QStringList{"Play: Wave", "Talk: hi"}));

    QMimeData text;
    text.setText(QStringLiteral("Talk: not a file"));
    QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Set before sending, so that an accepted event afterwards could only be the window's doing.
    refused.setAccepted(false);
    QApplication::sendEvent(w.form, &refused);
    QVERIFY(!refused.isAccepted());
}

QTEST_MAIN(TestSequenceFiles)
#include "tst_sequencefiles.moc"

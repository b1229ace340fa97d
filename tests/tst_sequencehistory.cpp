// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequenceeditor.h"
#include "core/sequence/sequencehistory.h"

#include <QTest>

namespace {

// One change as the tables write it: "talk W", "pick NAME", "mark P", "edit P W", "insert P a|b",
// "remove P", "replace P X", "move F T", "clear", "all a|b" (a file opened in its place).
void apply(SequenceEditor &e, const QString &op)
{
    // Splitting at every blank means that P and F T are single words and that the text of "edit"
    // and "replace" cannot hold a blank; "talk" joins its words again, so "talk hi there" adds "hi
    // there".
    const QStringList w = op.split(u' ');
    // split() on an empty string would give a list of one empty entry, so the empty case is
    // handled apart and "all" with nothing after it means an empty list.
    const auto list = [](const QString &s) { return s.isEmpty() ? QStringList() : s.split(u'|'); };
    if (w[0] == u"talk")
        QVERIFY(e.addTalk(w.mid(1).join(u' ')));
    else if (w[0] == u"pick")
        e.pickAnimation(w[1]);
    else if (w[0] == u"mark")
        e.markForAnimationEdit(w[1].toInt());
    else if (w[0] == u"edit")
        QVERIFY(e.editTalk(w[1].toInt(), w[2]));
    else if (w[0] == u"insert")
        QVERIFY(e.insert(w[1].toInt(), list(w[2])));
    else if (w[0] == u"remove")
        QVERIFY(e.removeAt(w[1].toInt()));
    else if (w[0] == u"replace")
        QVERIFY(e.replace(w[1].toInt(), w[2]));
    else if (w[0] == u"move")
        QVERIFY(e.move(w[1].toInt(), w[2].toInt()));
    else if (w[0] == u"clear")
        e.clear();
    else if (w[0] == u"all")
        QVERIFY(e.replaceAll(list(w.value(1))));
    else
        QFAIL(qPrintable(op));
}

} // namespace

// Every change of the list undone and redone one step at a time through a session, the pending
// animation edit left where it was, and whether the list differs from the one saved.
class TestSequenceHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoAndRedoRetraceEveryStep_data();
    void undoAndRedoRetraceEveryStep();
    void changesAgainstTheSavedList_data();
    void changesAgainstTheSavedList();
};

void TestSequenceHistory::undoAndRedoRetraceEveryStep_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("steps"); // changes that leave a step: some ops change nothing
    QTest::newRow("add talk and animation") << QStringList{"Play: Wave"} << QStringList{"talk hi there", "pick Alert"} << 2;
    // Marking changes no entry and leaves no step; the pick that replaces row 0 is the single one.
    QTest::newRow("pending pick replaces") << QStringList{"Play: Wave", "Talk: a"} << QStringList{"mark 0", "pick Alert"} << 1;
    QTest::newRow("edit talk") << QStringList{"Talk: a"} << QStringList{"edit 0 b"} << 1;
    // Two entries go in with one insert, and one undo must take both out.
    QTest::newRow("paste several in the middle") << QStringList{"a", "d"} << QStringList{"insert 1 b|c"} << 1;
    // Positions refer to the list as the earlier ops left it: removing 0 from a, b, c leaves b, c,
    // so "remove 1" takes away "c".
    QTest::newRow("remove first and last") << QStringList{"a", "b", "c"} << QStringList{"remove 0", "remove 1"} << 2;
    QTest::newRow("moves") << QStringList{"a", "b", "c"} << QStringList{"move 0 1", "move 1 2", "move 2 1"} << 3;
    QTest::newRow("clear") << QStringList{"a", "b"} << QStringList{"clear"} << 1;
    QTest::newRow("clear an empty list") << QStringList() << QStringList{"clear"} << 0;
    QTest::newRow("same text again") << QStringList{"a"} << QStringList{"replace 0 a"} << 0;
    QTest::newRow("open over a list") << QStringList{"a"} << QStringList{"all x|y|z"} << 1;
    // Eleven ops but ten steps, because "mark 1" leaves the entries alone. The lists run a, Wave,
    // c; a, c, Wave; A, c, Wave; A, c; p, q, A, c; empty; n; o, p; p, o; and last the one with
    // Blink.
    QTest::newRow("a session") << QStringList{"Talk: a", "Play: Wave"}
                               << QStringList{"talk c", "move 2 1", "mark 1", "replace 0 A", "remove 2",
                                              "insert 0 p|q", "clear", "insert 0 n", "all o|p", "move 1 0",
                                              "pick Blink"}
                               << 10;
}

void TestSequenceHistory::undoAndRedoRetraceEveryStep()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, ops);
    QFETCH(int, steps);
    SequenceEditor editor;
    // Filled before the history is made, so the start list is no step; otherwise canUndo() would
    // still be true after the last undo below.
    QVERIFY(editor.insert(0, start));
    SequenceHistory history(editor);
    QList<QStringList> seen{start};
    for (const QString &op : ops) {
        apply(editor, op);
        // Keeps a list only when it differs from the one before, so seen holds the start plus one
        // list per real change, and its size less one must equal steps.
        if (seen.constLast() != editor.entries())
            seen << editor.entries();
    }
    QCOMPARE(seen.size() - 1, steps);
    // Read after all ops and compared again at the end: walking the whole history back and forth
    // must not move or drop the pending edit.
    const qint16 pending = editor.EditListIndex();

    // With seen holding s0, s1, s2, the undos must show s1 and then s0. For a row with no steps
    // both loops are skipped and the canUndo and canRedo checks still run.
    for (qsizetype i = seen.size() - 1; i > 0; --i) {
        QVERIFY(history.canUndo());
        history.undo();
        QCOMPARE(editor.entries(), seen.at(i - 1));
    }
    QVERIFY(!history.canUndo());
    for (qsizetype i = 1; i < seen.size(); ++i) {
        history.redo();
        QCOMPARE(editor.entries(), seen.at(i));
    }
    QVERIFY(!history.canRedo());
    QCOMPARE(editor.EditListIndex(), pending);

    // A change after an undo drops the steps that were undone.
    if (steps > 0) {
        // From s2 the undo gives s1, "new" is added there and the redo to s2 is gone. The next
        // undo removes "new" and must land on s1 again, the last but one in seen.
        history.undo();
        QVERIFY(editor.addTalk(QStringLiteral("new")));
        QVERIFY(!history.canRedo());
        history.undo();
        QCOMPARE(editor.entries(), seen.at(seen.size() - 2));
    }
}

void TestSequenceHistory::changesAgainstTheSavedList_data()
{
    QTest::addColumn<QStringList>("ops"); // "save" marks the list saved, "undo", "redo"
    QTest::addColumn<bool>("changed");
    QTest::newRow("nothing done") << QStringList() << false;
    QTest::newRow("one talk") << QStringList{"talk a"} << true;
    // The list starts as a, b, so the talk lands at 2 and is removed again. Two steps were made,
    // yet nothing counts as changed: contents are compared, not steps.
    QTest::newRow("added and removed again") << QStringList{"talk a", "remove 2"} << false;
    QTest::newRow("undone back to the start") << QStringList{"talk a", "undo"} << false;
    QTest::newRow("redone") << QStringList{"talk a", "undo", "redo"} << true;
    QTest::newRow("saved") << QStringList{"talk a", "save"} << false;
    // Undoing moves away from the saved list, so it counts as a change even though the list is
    // back where it started.
    QTest::newRow("undone past the save") << QStringList{"talk a", "save", "undo"} << true;
    QTest::newRow("moved there and back") << QStringList{"move 0 1", "move 1 0"} << false;
    QTest::newRow("cleared") << QStringList{"clear"} << true;
    QTest::newRow("the same file opened") << QStringList{"all a|b"} << false;
}

void TestSequenceHistory::changesAgainstTheSavedList()
{
    QFETCH(QStringList, ops);
    QFETCH(bool, changed);
    SequenceEditor editor;
    QVERIFY(editor.insert(0, {QStringLiteral("a"), QStringLiteral("b")}));
    // A new history takes the list it finds as the saved one, which the row "nothing done" depends
    // on.
    SequenceHistory history(editor);
    for (const QString &op : ops) {
        // These three words act on the history; anything else goes to apply(), which fails on a
        // word it does not know.
        if (op == u"save")
            history.markSaved();
        else if (op == u"undo")
            history.undo();
        else if (op == u"redo")
            history.redo();
        else
            apply(editor, op);
    }
    QCOMPARE(history.hasChanges(), changed);
}

// The editor and its history need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSequenceHistory)
#include "tst_sequencehistory.moc"

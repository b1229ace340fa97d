/*
 * Runs scripted edits on a string list as undo commands and checks that a QUndoStack can retrace
 * them. Each table row gives a start list, a script and the end list; a script step is turned into
 * one command, performed by pushing it, and the list is recorded after it. The recorded lists are
 * then what every undo and redo is held against, so a command that restores too much or too little
 * fails at its own step.
 */
#include "core/sequence/sequenceundo.h"

#include <QTest>
#include <QUndoStack>

namespace {

// The list as a plain QStringList.
class PlainList : public SequenceUndo::Entries
{
public:
    QStringList list;

    QStringList entries() const override { return list; }
    void insertEntries(int row, const QStringList &entries) override
    {
        // Inserting at row + i keeps the order: "insert 1 b|c" into a, d puts b at 1 and c at 2.
        for (qsizetype i = 0; i < entries.size(); ++i)
            list.insert(row + i, entries.at(i));
    }
    void removeEntries(int row, int count) override { list.remove(row, count); }
    void replaceEntry(int row, const QString &entry) override { list[row] = entry; }
    void moveEntry(int from, int to) override { list.move(from, to); }
    void resetEntries(const QStringList &entries) override { list = entries; }
};

// "insert 1 a|b", "remove 0", "replace 2 x", "move 0 2", "reset a|b" ("reset" alone clears).
QUndoCommand *step(PlainList &l, const QString &op)
{
    const QStringList w = op.split(u' ');
    // Splitting an empty string would give a list of one empty entry, so "reset" alone needs the
    // empty list made here.
    const auto entries = [](const QString &s) { return s.isEmpty() ? QStringList() : s.split(u'|'); };
    if (w[0] == u"insert")
        return SequenceUndo::insert(l, w[1].toInt(), entries(w[2]), op);
    if (w[0] == u"remove")
        return SequenceUndo::remove(l, w[1].toInt(), op);
    if (w[0] == u"replace")
        return SequenceUndo::replace(l, w[1].toInt(), w[2], op);
    if (w[0] == u"move")
        return SequenceUndo::move(l, w[1].toInt(), w[2].toInt(), op);
    return SequenceUndo::reset(l, entries(w.value(1)), op);
}

} // namespace

// Every change of the list undone and redone, one step at a time, through a whole session.
class TestSequenceUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoAndRedoRetraceEveryStep_data();
    void undoAndRedoRetraceEveryStep();
};

void TestSequenceUndo::undoAndRedoRetraceEveryStep_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<QStringList>("end");
    QTest::newRow("append") << QStringList{"a"} << QStringList{"insert 1 b"} << QStringList{"a", "b"};
    QTest::newRow("paste in the middle") << QStringList{"a", "d"} << QStringList{"insert 1 b|c"}
                                         << QStringList{"a", "b", "c", "d"};
    QTest::newRow("remove first and last") << QStringList{"a", "b", "c"} << QStringList{"remove 0", "remove 1"}
                                           << QStringList{"b"};
    // Two changes of one row must stay two commands: the first undo has to stop at a, x and not go
    // back to a, b.
    QTest::newRow("replace") << QStringList{"a", "b"} << QStringList{"replace 1 x", "replace 1 y"}
                             << QStringList{"a", "y"};
    QTest::newRow("move down and up") << QStringList{"a", "b", "c"} << QStringList{"move 0 1", "move 1 2", "move 2 1"}
                                      << QStringList{"b", "a", "c"};
    QTest::newRow("clear") << QStringList{"a", "b"} << QStringList{"reset"} << QStringList();
    QTest::newRow("open over a list") << QStringList{"a"} << QStringList{"reset x|y|z"} << QStringList{"x", "y", "z"};
    // The list runs a b c, a c b, A c b, A c, p q A c, empty, n, o p, p o.
    QTest::newRow("a session") << QStringList{"a", "b"}
                               << QStringList{"insert 2 c", "move 2 1", "replace 0 A", "remove 2", "insert 0 p|q",
                                              "reset", "insert 0 n", "reset o|p", "move 1 0"}
                               << QStringList{"p", "o"};
}

void TestSequenceUndo::undoAndRedoRetraceEveryStep()
{
    QFETCH(QStringList, start);
    QFETCH(QStringList, ops);
    QFETCH(QStringList, end);
    PlainList list;
    list.list = start;
    QUndoStack stack;
    QList<QStringList> seen{start};
    for (const QString &op : ops) {
        // push() takes ownership of the command and calls its redo(), so the list is recorded
        // after it; seen[i] is the list after i steps.
        stack.push(step(list, op));
        seen << list.list;
    }
    QCOMPARE(list.list, end);
    for (qsizetype i = ops.size(); i > 0; --i) {
        // The text is read before undo(), which moves on to the command below.
        QCOMPARE(stack.undoText(), ops.at(i - 1));
        stack.undo();
        QCOMPARE(list.list, seen.at(i - 1));
    }
    QVERIFY(!stack.canUndo());
    for (qsizetype i = 1; i <= ops.size(); ++i) {
        stack.redo();
        QCOMPARE(list.list, seen.at(i));
    }
}

QTEST_GUILESS_MAIN(TestSequenceUndo)
#include "tst_sequenceundo.moc"

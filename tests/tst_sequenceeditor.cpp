// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequenceeditor.h"
#include "support/recordingagent.h"

#include <QSignalSpy>
#include <QTest>

// The sequence model driven without a window: each row starts from some entries, runs a few
// steps and says what each step answered, what the sequence holds, what is pending and what
// the character was asked. A view rebuilt from the signals alone must end up showing the same.
class TestSequenceEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this first and then runs steps() once for each row it adds.
    void steps_data();
    void steps();
    void pendingEditIsSixteenBits();
};

namespace {

// Steps are written "name arg|arg"; the answer of each is written down in the same words.
QString run(SequenceEditor &editor, AgentCharacter &character, const QString &step)
{
    // The name ends at the first blank and the rest is split at the bars, so blanks inside an
    // entry survive: "insert 1|Play: B|Play: C" gives the name insert and the arguments "1",
    // "Play: B" and "Play: C". With nothing after the name, args still holds one empty string.
    const QString name = step.section(u' ', 0, 0);
    const QStringList args = step.section(u' ', 1).split(u'|');
    const auto answer = [](bool ok) { return ok ? QStringLiteral("ok") : QStringLiteral("refused"); };
    // value() yields an empty string for an argument that is not there, so "talk " asks for a talk
    // entry without words instead of failing in the test itself.
    if (name == u"talk")
        return answer(editor.addTalk(args.value(0)));
    // Each outcome has its own word, because a row must tell a replacement from an append and both
    // from a full list.
    if (name == u"pick") {
        switch (editor.pickAnimation(args.value(0))) {
        case SequenceEditor::Pick::Replaced:
            return QStringLiteral("replaced");
        case SequenceEditor::Pick::Appended:
            return QStringLiteral("appended");
        case SequenceEditor::Pick::Full:
            return QStringLiteral("full");
        }
    }
    // The position is read with toInt(), which also takes "-1", the way the rows say that nothing
    // is selected.
    if (name == u"editTalk")
        return answer(editor.editTalk(args.value(0).toInt(), args.value(1)));
    // Marking has no result to report. Its effect shows in the pending column and in what a later
    // pick answers.
    if (name == u"mark") {
        editor.markForAnimationEdit(args.value(0).toInt());
        return QStringLiteral("ok");
    }
    // Performing answers with the ids of the requests queued, 0 for none.
    if (name == u"performAll") {
        // The ids are joined in the order performAll() returns them, so a skipped entry shows as a
        // 0 in its own place, as in "1,2,0,3".
        QStringList ids;
        for (const AgentRequest &r : editor.performAll(character))
            ids << QString::number(r.id);
        return ids.join(u',');
    }
    if (name == u"performOne")
        return QString::number(editor.performOne(args.value(0).toInt(), character).id);
    // The first argument is the position and the ones after it are the entries, so one step can
    // insert several at once.
    if (name == u"insert")
        return answer(editor.insert(args.value(0).toInt(), args.mid(1)));
    if (name == u"remove")
        return answer(editor.removeAt(args.value(0).toInt()));
    if (name == u"replace")
        return answer(editor.replace(args.value(0).toInt(), args.value(1)));
    if (name == u"move")
        return answer(editor.move(args.value(0).toInt(), args.value(1).toInt()));
    if (name == u"clear") {
        editor.clear();
        return QStringLiteral("ok");
    }
    // No position here: every argument is an entry of the new list.
    if (name == u"replaceAll")
        return answer(editor.replaceAll(args));
    // A mistyped step ends up among the answers, so the row fails with the step's own text instead
    // of passing unnoticed.
    return QStringLiteral("unknown step ") + step;
}

// A list that knows only what the signals told it, as the window's list does.
void follow(SequenceEditor &editor, QStringList &view)
{
    // The signal brings a position and a number but no text, so the entries must already be in the
    // editor when it is emitted. Going upwards keeps their order: with at 1 and n 2, the view gets
    // entry 1 and then entry 2, and what stood at 1 ends at 3.
    QObject::connect(&editor, &SequenceEditor::entriesInserted, [&editor, &view](int at, int n) {
        for (int i = 0; i < n; ++i)
            view.insert(at + i, editor.entry(at + i));
    });
    QObject::connect(&editor, &SequenceEditor::entryRemoved, [&view](int at) { view.removeAt(at); });
    // Only the position is sent, so the new text has to be in place before the signal.
    QObject::connect(&editor, &SequenceEditor::entryReplaced,
                     [&editor, &view](int at) { view[at] = editor.entry(at); });
    // QList::move() takes the index the item has afterwards, so the signal must mean the same by
    // its second number: 0 to 2 turns A, B, C into B, C, A.
    QObject::connect(&editor, &SequenceEditor::entryMoved, [&view](int from, int to) { view.move(from, to); });
    // A reset says nothing about what changed, so the whole list is copied again.
    QObject::connect(&editor, &SequenceEditor::entriesReset, [&editor, &view] { view = editor.entries(); });
}

} // namespace

// Every row fills all eight columns. Steps and answers pair up by position, so a row needs as many
// answers as steps.
void TestSequenceEditor::steps_data()
{
    QTest::addColumn<int>("filler");      // "Play: Wave" entries before the start entries
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("entries"); // the last ones only, when there is filler
    // The whole length, filler included, which the entries column alone would not show.
    QTest::addColumn<int>("count");
    // The position the next pick would replace, or -1 when there is none.
    QTest::addColumn<int>("pending");
    // What the character was asked, in order, as the recording character words it.
    QTest::addColumn<QStringList>("requests");

    const QStringList none;
    QTest::newRow("talk appended")
        << 0 << none << QStringList{"talk Hello"} << QStringList{"ok"} << QStringList{"Talk: Hello"} << 1 << -1
        << none;
    // The step ends in a blank, so the words are empty.
    QTest::newRow("no words is a talk error, nothing added")
        << 0 << QStringList{"Play: A"} << QStringList{"talk "} << QStringList{"refused"}
        << QStringList{"Play: A"} << 1 << -1 << none;
    QTest::newRow("pick with nothing pending appends")
        << 0 << QStringList{"Talk: x"} << QStringList{"pick Wave"} << QStringList{"appended"}
        << QStringList{"Talk: x", "Play: Wave"} << 2 << -1 << none;
    // Position 1 is B. After the pick the neighbours are where they were, the count is still 3 and
    // the pending position is back at -1.
    QTest::newRow("pick replaces the pending entry in place")
        << 0 << QStringList{"Play: A", "Play: B", "Play: C"} << QStringList{"mark 1", "pick Wave"}
        << QStringList{"ok", "replaced"} << QStringList{"Play: A", "Play: Wave", "Play: C"} << 3 << -1 << none;
    // The first pick uses up position 0, so the second finds nothing pending and goes to the end.
    QTest::newRow("pending edit is used once")
        << 0 << QStringList{"Play: A"} << QStringList{"mark 0", "pick Wave", "pick Blink"}
        << QStringList{"ok", "replaced", "appended"} << QStringList{"Play: Wave", "Play: Blink"} << 2 << -1
        << none;
    // After the removal one entry is left and position 1 lies past it. The pick must check the
    // position against the present length, and it drops the stale position as it appends.
    QTest::newRow("pending position removed from under it: append")
        << 0 << QStringList{"Play: A", "Play: B"} << QStringList{"mark 1", "remove 1", "pick Wave"}
        << QStringList{"ok", "ok", "appended"} << QStringList{"Play: A", "Play: Wave"} << 2 << -1 << none;
    // The list is empty and the pending position is still 0, so a pending position may point at no
    // entry.
    QTest::newRow("clear leaves the pending edit alone")
        << 0 << QStringList{"Play: A"} << QStringList{"mark 0", "clear"} << QStringList{"ok", "ok"} << none << 0
        << 0 << none;
    QTest::newRow("pending edit of a talk entry replaces it too")
        << 0 << QStringList{"Talk: hi"} << QStringList{"mark 0", "pick Wave"} << QStringList{"ok", "replaced"}
        << QStringList{"Play: Wave"} << 1 << -1 << none;
    QTest::newRow("talk edited in place")
        << 0 << QStringList{"Play: A", "Talk: old"} << QStringList{"editTalk 1|new"} << QStringList{"ok"}
        << QStringList{"Play: A", "Talk: new"} << 2 << -1 << none;
    QTest::newRow("talk edit without words changes nothing")
        << 0 << QStringList{"Talk: old"} << QStringList{"editTalk 0|"} << QStringList{"refused"}
        << QStringList{"Talk: old"} << 1 << -1 << none;
    // The answer is ok although nothing changes: there were words, and only the place to put them
    // was gone.
    QTest::newRow("talk edit after the selection went changes nothing")
        << 0 << QStringList{"Talk: old"} << QStringList{"editTalk -1|new"} << QStringList{"ok"}
        << QStringList{"Talk: old"} << 1 << -1 << none;
    // With filler the entries column lists just the tail, here the last "Play: Wave", and the
    // count shows that nothing was added.
    QTest::newRow("full: a pick and an insert are refused")
        << SequenceEditor::maxEntries << none << QStringList{"pick Blink", "insert 0|Play: X"}
        << QStringList{"full", "refused"} << QStringList{"Play: Wave"} << SequenceEditor::maxEntries << -1 << none;
    // 32,766 filler entries and one more make 32,767, so the last position is 32766. Replacing
    // leaves the length alone and therefore works at the limit.
    QTest::newRow("full: the pending entry may still change")
        << SequenceEditor::maxEntries - 1 << QStringList{"Play: Last"}
        << QStringList{"mark 32766", "pick Blink"} << QStringList{"ok", "replaced"} << QStringList{"Play: Blink"}
        << SequenceEditor::maxEntries << -1 << none;
    // The first talk fills the last place. The second is refused, which leaves "Talk: last" at the
    // end.
    QTest::newRow("one short of full takes exactly one")
        << SequenceEditor::maxEntries - 1 << none << QStringList{"talk last", "talk over"}
        << QStringList{"ok", "refused"} << QStringList{"Talk: last"} << SequenceEditor::maxEntries << -1 << none;
    // The lower-case key is no talk entry, so it gets id 0 and uses up no number: the entry after
    // it gets 3, not 4.
    QTest::newRow("perform all in order, odd entries skipped")
        << 0 << QStringList{"Talk: hi", "Play: Wave", "talk: lower", "Play: Blink"} << QStringList{"performAll"}
        << QStringList{"1,2,0,3"} << QStringList{"Talk: hi", "Play: Wave", "talk: lower", "Play: Blink"} << 4 << -1
        << QStringList{"Speak \"hi\"", "Play \"Wave\"", "Play \"Blink\""};
    // In a list of two, -1 and 2 are the positions just outside either end. Neither reaches the
    // character, so one request is recorded.
    QTest::newRow("perform one, and none for no selection")
        << 0 << QStringList{"Talk: hi", "Play: Wave"} << QStringList{"performOne 1", "performOne -1", "performOne 2"}
        << QStringList{"1", "0", "0"} << QStringList{"Talk: hi", "Play: Wave"} << 2 << -1
        << QStringList{"Play \"Wave\""};
    QTest::newRow("insert in the middle")
        << 0 << QStringList{"Play: A", "Play: D"} << QStringList{"insert 1|Play: B|Play: C"} << QStringList{"ok"}
        << QStringList{"Play: A", "Play: B", "Play: C", "Play: D"} << 4 << -1 << none;
    // An insert may go at the end, which is 1 here, so 2 is the first position too far. The other
    // steps need an existing entry, and the move also needs its target inside the list.
    QTest::newRow("positions out of range refused")
        << 0 << QStringList{"Play: A"}
        << QStringList{"insert 2|Play: B", "insert -1|Play: B", "remove 1", "replace 1|Play: B", "move 0|1"}
        << QStringList{"refused", "refused", "refused", "refused", "refused"} << QStringList{"Play: A"} << 1 << -1
        << none;
    // The first move gives B, C, A, and the second takes A from 2 to 1, giving B, A, C.
    QTest::newRow("move down and back up")
        << 0 << QStringList{"Play: A", "Play: B", "Play: C"} << QStringList{"move 0|2", "move 2|1"}
        << QStringList{"ok", "ok"} << QStringList{"Play: B", "Play: A", "Play: C"} << 3 << -1 << none;
    QTest::newRow("replace all")
        << 0 << QStringList{"Play: A"} << QStringList{"replaceAll Talk: one|Talk: two"} << QStringList{"ok"}
        << QStringList{"Talk: one", "Talk: two"} << 2 << -1 << none;
}

void TestSequenceEditor::steps()
{
    QFETCH(int, filler);
    QFETCH(QStringList, start);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, entries);
    QFETCH(int, count);
    QFETCH(int, pending);
    QFETCH(QStringList, requests);

    SequenceEditor editor;
    QStringList view;
    // The view starts empty and must be connected before the first insert, or it would miss the
    // starting entries.
    follow(editor, view);
    // Filler goes in front of the row's own entries. A row with neither inserts an empty list,
    // which must be accepted as well.
    QVERIFY(editor.insert(0, QStringList(filler, QStringLiteral("Play: Wave")) + start));
    // A new character for each row, so the ids a row expects start at 1.
    RecordingCharacter character;

    QStringList answered;
    for (const QString &step : steps)
        answered << run(editor, character, step);
    QCOMPARE(answered, answers);
    QCOMPARE(editor.count(), count);
    // Compares the tail as long as the expected list. Without filler that is the whole list, since
    // the count was checked just above.
    QCOMPARE(editor.entries().mid(editor.count() - entries.size()), entries);
    QCOMPARE(editor.EditListIndex(), qint16(pending));
    QCOMPARE(character.requests, requests);
    // Fails if a change was made without its signal, or if a signal carried the wrong position.
    QCOMPARE(view, editor.entries());
}

void TestSequenceEditor::pendingEditIsSixteenBits()
{
    SequenceEditor editor;
    // Has to watch from before the first mark, as the number of signals is checked at the end.
    QSignalSpy changed(&editor, &SequenceEditor::editListIndexChanged);
    QCOMPARE(editor.EditListIndex(), qint16(-1));
    // One entry over the limit refuses the whole list. Nothing is cut to fit, so the count stays
    // 0.
    QVERIFY(!editor.replaceAll(QStringList(SequenceEditor::maxEntries + 1, QStringLiteral("Play: A"))));
    QCOMPARE(editor.count(), 0);
    // The list is empty here, so marking does not check the position against the length. 32766 is
    // the last position of a full list and fits in a qint16, whose largest value is 32767.
    editor.markForAnimationEdit(SequenceEditor::maxEntries - 1);
    QCOMPARE(editor.EditListIndex(), qint16(32766));
    // Marking the same position again changes nothing and must not signal a second time.
    editor.markForAnimationEdit(SequenceEditor::maxEntries - 1);
    QCOMPARE(changed.count(), 1);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSequenceEditor)
#include "tst_sequenceeditor.moc"

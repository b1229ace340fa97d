/*
 * Builds undo commands from pairs of closures, one that makes a change to a list and one that
 * reverses it. Creating a command changes nothing; pushing it on a QUndoStack runs the redo
 * closure at once. Old text is copied at creation, so push a command before the list changes
 * again. The closures hold the list by reference, so it must outlive the stack.
 */
#include "core/sequence/sequenceundo.h"

#include <QUndoCommand>

#include <functional>

namespace {

class Step : public QUndoCommand
{
public:
    Step(const QString &text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo))
    {
    }
    void redo() override { m_redo(); }
    void undo() override { m_undo(); }

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
};

} // namespace

namespace SequenceUndo {

QUndoCommand *insert(Entries &list, int row, const QStringList &entries, const QString &text)
{
    // Undo needs just the count: three entries put in at row 2 are taken out again as rows 2 to 4.
    const int count = int(entries.size());
    return new Step(
        text, [&list, row, entries] { list.insertEntries(row, entries); },
        [&list, row, count] { list.removeEntries(row, count); });
}

QUndoCommand *remove(Entries &list, int row, const QString &text)
{
    // Read before the removal, so `row` must already be a valid row here.
    const QString entry = list.entries().at(row);
    return new Step(
        text, [&list, row] { list.removeEntries(row, 1); }, [&list, row, entry] { list.insertEntries(row, {entry}); });
}

QUndoCommand *replace(Entries &list, int row, const QString &entry, const QString &text)
{
    const QString before = list.entries().at(row);
    return new Step(
        text, [&list, row, entry] { list.replaceEntry(row, entry); },
        [&list, row, before] { list.replaceEntry(row, before); });
}

QUndoCommand *move(Entries &list, int from, int to, const QString &text)
{
    return new Step(
        text, [&list, from, to] { list.moveEntry(from, to); }, [&list, from, to] { list.moveEntry(to, from); });
}

QUndoCommand *reset(Entries &list, const QStringList &entries, const QString &text)
{
    const QStringList before = list.entries();
    return new Step(
        text, [&list, entries] { list.resetEntries(entries); }, [&list, before] { list.resetEntries(before); });
}

} // namespace SequenceUndo

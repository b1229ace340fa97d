#pragma once

#include <QString>
#include <QStringList>

class QUndoCommand;

// The list's changes as undo steps, each keeping only what it took out or put in. A step changes
// entries through SequenceUndo::Entries alone: nothing here reaches the character, so undoing
// never sends a request. Whether a change is allowed (the limit, a pasted line) is the caller's.
namespace SequenceUndo {

// The list the steps work on.
class Entries
{
public:
    virtual ~Entries() = default;
    virtual QStringList entries() const = 0;
    virtual void insertEntries(int row, const QStringList &entries) = 0;
    virtual void removeEntries(int row, int count) = 0;
    virtual void replaceEntry(int row, const QString &entry) = 0;
    virtual void moveEntry(int from, int to) = 0;
    virtual void resetEntries(const QStringList &entries) = 0;
};

// Each returns a step for QUndoStack::push, which does it at once; `text` names it in menus.
QUndoCommand *insert(Entries &list, int row, const QStringList &entries, const QString &text);
QUndoCommand *remove(Entries &list, int row, const QString &text);
QUndoCommand *replace(Entries &list, int row, const QString &entry, const QString &text);
QUndoCommand *move(Entries &list, int from, int to, const QString &text);
// The whole list at once: clearing it, or a file opened in its place.
QUndoCommand *reset(Entries &list, const QStringList &entries, const QString &text);

} // namespace SequenceUndo

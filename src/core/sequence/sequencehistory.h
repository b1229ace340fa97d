// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <functional>

class SequenceEditor;

// Makes every change of a SequenceEditor's list undoable: it follows the editor's signals and keeps
// each change as a step on a QUndoStack, holding only what the change took out or put in. So the
// window's handlers change the list as they always did. Undoing changes the list alone: never the
// pending edit, never the character. Also tells whether the list differs from the one last opened
// or saved; where that was is the caller's.
class SequenceHistory : public QObject
{
    Q_OBJECT

public:
    explicit SequenceHistory(SequenceEditor &editor, QObject *parent = nullptr);

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    void undo();
    void redo();
    // Forgets every step: undoing stops at what the list holds now.
    void clear();

    // The list as it now stands is the one opened or saved.
    void markSaved();
    bool hasChanges() const;

private:
    void record(std::function<void()> redo, std::function<void()> undo);
    void replay(const std::function<void()> &step);

    SequenceEditor &m_editor;
    QUndoStack m_stack;
    QStringList m_before; // the list as it stood before the change being recorded
    QStringList m_saved;
    bool m_replaying = false;
};

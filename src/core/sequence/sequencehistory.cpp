// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequencehistory.h"

#include "core/sequence/sequenceeditor.h"

#include <QUndoCommand>

namespace {

// A change already made when it is pushed: the stack's first redo is skipped.
class Step : public QUndoCommand
{
public:
    Step(std::function<void()> redo, std::function<void()> undo) : m_redo(std::move(redo)), m_undo(std::move(undo)) {}
    void redo() override
    {
        // QUndoStack::push calls redo() at once, when the editor already holds the change, so
        // running m_redo here would apply it twice. The first call just sets m_done; later ones
        // repeat the change.
        if (m_done)
            m_redo();
        m_done = true;
    }
    void undo() override { m_undo(); }

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
    bool m_done = false;
};

} // namespace

// The list as it stands at construction counts as saved. The handlers rely on the editor
// signalling after a change: old text comes from m_before, new text from the editor. Steps keep a
// plain pointer to the editor, so it must outlive them.
SequenceHistory::SequenceHistory(SequenceEditor &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_before(editor.entries()), m_saved(editor.entries())
{
    SequenceEditor *e = &editor;
    connect(e, &SequenceEditor::entriesInserted, this, [this, e](int position, int count) {
        const QStringList added = e->entries().mid(position, count);
        // One by one for a single entry, so the list's selection stays; a long paste at once.
        if (count == 1) {
            record([e, position, added] { e->insert(position, added); }, [e, position] { e->removeAt(position); });
        } else {
            const QStringList before = m_before;
            record([e, position, added] { e->insert(position, added); }, [e, before] { e->replaceAll(before); });
        }
    });
    connect(e, &SequenceEditor::entryRemoved, this, [this, e](int position) {
        // The editor has already dropped this entry; its text is still in m_before until record()
        // refreshes that copy.
        const QString removed = m_before.at(position);
        record([e, position] { e->removeAt(position); }, [e, position, removed] { e->insert(position, {removed}); });
    });
    connect(e, &SequenceEditor::entryReplaced, this, [this, e](int position) {
        const QString before = m_before.at(position);
        const QString after = e->entry(position);
        if (before == after)
            return;
        record([e, position, after] { e->replace(position, after); },
               [e, position, before] { e->replace(position, before); });
    });
    connect(e, &SequenceEditor::entryMoved, this, [this, e](int from, int to) {
        record([e, from, to] { e->move(from, to); }, [e, from, to] { e->move(to, from); });
    });
    connect(e, &SequenceEditor::entriesReset, this, [this, e] {
        const QStringList before = m_before;
        const QStringList after = e->entries();
        if (before == after)
            return;
        record([e, after] { e->replaceAll(after); }, [e, before] { e->replaceAll(before); });
    });
}

// m_before is refreshed even when no step is pushed, because the next handler takes its old text
// from there.
void SequenceHistory::record(std::function<void()> redo, std::function<void()> undo)
{
    // Undo and redo change the editor too, so its signals lead back here. A push at that moment
    // would discard the steps waiting to be redone.
    if (!m_replaying)
        m_stack.push(new Step(std::move(redo), std::move(undo)));
    m_before = m_editor.entries();
}

void SequenceHistory::replay(const std::function<void()> &step)
{
    m_replaying = true;
    step();
    m_replaying = false;
    m_before = m_editor.entries();
}

void SequenceHistory::undo()
{
    replay([this] { m_stack.undo(); });
}

void SequenceHistory::redo()
{
    replay([this] { m_stack.redo(); });
}

void SequenceHistory::clear()
{
    // m_saved is left alone, so forgetting the steps does not make an altered list count as saved.
    m_stack.clear();
    m_before = m_editor.entries();
}

void SequenceHistory::markSaved()
{
    m_saved = m_editor.entries();
}

bool SequenceHistory::hasChanges() const
{
    // Compares contents rather than steps: undoing or retyping back to the saved list reports no
    // changes.
    return m_editor.entries() != m_saved;
}

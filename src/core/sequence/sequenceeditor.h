// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sequence/sequenceentry.h"

#include <QObject>
#include <QStringList>

class AgentCharacter;

// The sequence being composed: its entries in order, the pending change of a play entry's
// animation (EditListIndex) and the limit on its length, and what performing it queues. Asking
// the user, showing the list and undoing changes are left to others, which follow every change
// through the signals below.
class SequenceEditor : public QObject
{
    Q_OBJECT

public:
    // No more entries than a 16-bit position can reach.
    static constexpr int maxEntries = 32767;

    explicit SequenceEditor(QObject *parent = nullptr);

    const QStringList &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    QString entry(int position) const { return m_entries.value(position); }
    bool isFull() const { return count() >= maxEntries; }
    // The position whose animation the next pick replaces; -1 when none is pending.
    qint16 EditListIndex() const { return m_editListIndex; }

    // What the window's gestures do.
    // A talk entry at the end; false, and no change, for no words.
    bool addTalk(const QString &words);
    enum class Pick
    {
        Replaced,
        Appended,
        Full
    };
    // The pending entry's animation replaced, else a play entry appended when there is room.
    // Either way nothing stays pending.
    Pick pickAnimation(const QString &animation);
    // The talk entry's words replaced; false for no words. A position that names no entry
    // (the selection gone while the user typed) changes nothing.
    bool editTalk(int position, const QString &words);
    // The next pick replaces this entry; -1 cancels.
    void markForAnimationEdit(int position);
    // The requests queued, one for each entry in order (id 0 for an entry of neither kind).
    QList<AgentRequest> performAll(AgentCharacter &character) const;
    AgentRequest performOne(int position, AgentCharacter &character) const;

    // Plain changes by position, for undo and for loading files. Each refuses (false, nothing
    // changed) a position out of range or an insert past the limit.
    bool insert(int position, const QStringList &entries);
    bool removeAt(int position);
    bool replace(int position, const QString &entry);
    bool move(int from, int to);
    void clear();
    bool replaceAll(const QStringList &entries);

Q_SIGNALS:
    void entriesInserted(int position, int count);
    void entryRemoved(int position);
    void entryReplaced(int position);
    void entryMoved(int from, int to);
    // Everything may have changed: read entries() again.
    void entriesReset();
    void editListIndexChanged(qint16 position);

private:
    bool contains(int position) const { return position >= 0 && position < count(); }
    void setEditListIndex(qint16 position);

    QStringList m_entries;
    qint16 m_editListIndex = -1;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequenceeditor.h"

// Keeps an ordered list of entry texts and announces each change by a signal, sent once the list
// already holds the new state. The gesture methods build their text with SequenceEntry and pass
// through insert() and replace(), where the range and length checks sit. Performing only reads the
// list.
SequenceEditor::SequenceEditor(QObject *parent) : QObject(parent) {}

bool SequenceEditor::addTalk(const QString &words)
{
    if (words.isEmpty())
        return false;
    return insert(count(), {SequenceEntry::talk(words)});
}

SequenceEditor::Pick SequenceEditor::pickAnimation(const QString &animation)
{
    const QString entry = SequenceEntry::play(animation);
    Pick result = Pick::Full;
    // A pending position that entries were removed from under names no entry: append instead.
    if (contains(m_editListIndex)) {
        replace(m_editListIndex, entry);
        result = Pick::Replaced;
    } else if (insert(count(), {entry})) {
        result = Pick::Appended;
    }
    // Comes after the list has changed, so a directly connected slot for that change still sees
    // the old EditListIndex. A pick refused for lack of room ends here too.
    setEditListIndex(-1);
    return result;
}

bool SequenceEditor::editTalk(int position, const QString &words)
{
    if (words.isEmpty())
        return false;
    // The answer of replace() is dropped: true says only that there were words.
    replace(position, SequenceEntry::talk(words));
    return true;
}

void SequenceEditor::markForAnimationEdit(int position)
{
    // The position is checked when the pick comes, not here. Real positions fit in 16 bits, as
    // maxEntries keeps the last at 32766.
    setEditListIndex(qint16(position));
}

QList<AgentRequest> SequenceEditor::performAll(AgentCharacter &character) const
{
    QList<AgentRequest> queued;
    queued.reserve(m_entries.size());
    for (const QString &e : m_entries)
        queued << SequenceEntry::perform(e, character);
    return queued;
}

AgentRequest SequenceEditor::performOne(int position, AgentCharacter &character) const
{
    return contains(position) ? SequenceEntry::perform(m_entries.at(position), character) : AgentRequest{};
}

bool SequenceEditor::insert(int position, const QStringList &entries)
{
    // A position equal to count() appends. It is all or nothing: with 32766 entries one more goes
    // in, while two are refused together.
    if (position < 0 || position > count() || entries.size() > maxEntries - count())
        return false;
    // Succeeds without a signal, so listeners never get a count of 0.
    if (entries.isEmpty())
        return true;
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_entries.insert(position + i, entries.at(i));
    Q_EMIT entriesInserted(position, int(entries.size()));
    return true;
}

bool SequenceEditor::removeAt(int position)
{
    if (!contains(position))
        return false;
    m_entries.removeAt(position);
    Q_EMIT entryRemoved(position);
    return true;
}

bool SequenceEditor::replace(int position, const QString &entry)
{
    if (!contains(position))
        return false;
    m_entries[position] = entry;
    Q_EMIT entryReplaced(position);
    return true;
}

bool SequenceEditor::move(int from, int to)
{
    if (!contains(from) || !contains(to))
        return false;
    if (from == to)
        return true;
    // `to` is where the entry ends up: moving 0 to 2 in A, B, C gives B, C, A.
    m_entries.move(from, to);
    Q_EMIT entryMoved(from, to);
    return true;
}

void SequenceEditor::clear()
{
    m_entries.clear();
    Q_EMIT entriesReset();
}

bool SequenceEditor::replaceAll(const QStringList &entries)
{
    if (entries.size() > maxEntries)
        return false;
    m_entries = entries;
    Q_EMIT entriesReset();
    return true;
}

void SequenceEditor::setEditListIndex(qint16 position)
{
    if (position == m_editListIndex)
        return;
    m_editListIndex = position;
    Q_EMIT editListIndexChanged(position);
}

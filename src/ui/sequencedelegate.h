// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws the sequence's entries as the list would, in from a narrow margin where two marks show,
// never written into an entry's text: the entry the genie is performing, and the entry that the
// next animation pick replaces. Which rows those are, the window says.
class SequenceDelegate : public QStyledItemDelegate
{
public:
    enum Mark { Performing = 1, PendingEdit = 2 };
    // The marks (an OR of Mark) of the entry at a row.
    using MarksOf = std::function<int(int row)>;

    SequenceDelegate(MarksOf marks, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int kMargin = 12;

private:
    MarksOf m_marks;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequencedelegate.h"

#include <QPainter>
#include <QPainterPath>

SequenceDelegate::SequenceDelegate(MarksOf marks, QObject *parent)
    : QStyledItemDelegate(parent), m_marks(std::move(marks))
{
}

void SequenceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The text stays where it is whether or not a mark shows beside it.
    QStyleOptionViewItem text = option;
    text.rect.setLeft(option.rect.left() + kMargin);
    QStyledItemDelegate::paint(painter, text, index);

    const int marks = m_marks ? m_marks(index.row()) : 0;
    if (!marks)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor ink = option.palette.color(QPalette::Text);
    if (marks & PendingEdit) {
        // Dashed round the entry: the next pick from "Lägg till animering" lands here.
        QPen pen(ink, 1, Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (marks & Performing) {
        // A play sign in the margin: the genie is at this entry now.
        const QRectF box(option.rect.left() + 2, option.rect.top(), kMargin - 4, option.rect.height());
        const qreal half = std::min(box.width(), box.height()) / 2 - 1;
        const QPointF centre = box.center();
        QPainterPath sign;
        sign.moveTo(centre.x() - half * 0.6, centre.y() - half);
        sign.lineTo(centre.x() + half, centre.y());
        sign.lineTo(centre.x() - half * 0.6, centre.y() + half);
        sign.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPath(sign);
    }
    painter->restore();
}

QSize SequenceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(kMargin, 0);
}

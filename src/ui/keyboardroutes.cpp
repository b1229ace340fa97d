// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboardroutes.h"

#include "ui/listselection.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>

namespace {

// The keypad's Enter carries KeypadModifier, so that is masked off before the test; with Shift,
// Ctrl or Alt held the result is false.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool opensContextMenu(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

using ListSelection::selectedRow;

} // namespace

// The filter sits on the lists themselves for keys and focus, and on the sequence's viewport for
// painting, because an item view's paint events arrive there. The handlers are called without a
// test, so each must be set.
KeyboardRoutes::KeyboardRoutes(QListWidget *sequence, QListWidget *catalogue, QAbstractButton *menuButton,
                               Handlers handlers, QObject *parent)
    : QObject(parent), m_sequence(sequence), m_catalogue(catalogue), m_menuButton(menuButton),
      m_handlers(std::move(handlers))
{
    m_sequence->installEventFilter(this);
    m_sequence->viewport()->installEventFilter(this);
    m_catalogue->installEventFilter(this);
    m_menuButton->installEventFilter(this);
}

// Goes by the last press eventFilter saw on the button; before any press it gives the button's
// lower left corner.
QPoint KeyboardRoutes::menuPlace() const
{
    if (m_pressedByMouse)
        return QCursor::pos();
    return m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()));
}

bool KeyboardRoutes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_menuButton) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressedByMouse = true;
        else if (event->type() == QEvent::KeyPress)
            m_pressedByMouse = false;
        // The press is only noted: the button must still receive it to work.
        return false;
    }
    if (watched == m_sequence)
        return sequenceKey(event);
    if (watched == m_sequence->viewport() && event->type() == QEvent::Paint)
        return paintEmptySequence();
    if (watched == m_catalogue)
        return catalogueKey(event);
    return false;
}

bool KeyboardRoutes::sequenceKey(QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The ring of paintEmptySequence comes and goes with the focus, so an empty list is
        // repainted on either change.
        if (m_sequence->count() == 0)
            m_sequence->viewport()->update();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key)) {
        m_handlers.performSelected();
        return true;
    }
    if (opensContextMenu(key)) {
        const int row = selectedRow(m_sequence);
        const QRect at = row >= 0 ? m_sequence->visualItemRect(m_sequence->item(row)) : QRect();
        // Beside the entry, as a right press on it would; the list's corner when none is selected.
        m_handlers.sequenceMenu(m_sequence->viewport()->mapToGlobal(
            at.isValid() ? QPoint(at.left() + at.height(), at.bottom()) : QPoint(0, 0)));
        return true;
    }
    return false;
}

bool KeyboardRoutes::catalogueKey(QEvent *event)
{
    // The event sent on below comes back through this filter; m_forwarding lets it through to the
    // list, where otherwise it would be sent again without end.
    if (event->type() != QEvent::KeyPress || m_forwarding)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (isEnter(key)) {
        m_handlers.preview();
        return true;
    }
    // Let the list move first, then tell what a click on the new row would.
    const int before = selectedRow(m_catalogue);
    m_forwarding = true;
    QCoreApplication::sendEvent(m_catalogue, event);
    m_forwarding = false;
    // A key that leaves the selection where it was, such as Down on the last row, describes
    // nothing.
    if (selectedRow(m_catalogue) != before && selectedRow(m_catalogue) >= 0)
        m_handlers.describe();
    // The list has already had this event; letting it pass would move the selection twice.
    return true;
}

bool KeyboardRoutes::paintEmptySequence()
{
    if (m_sequence->count() != 0 || !m_sequence->hasFocus())
        return false;
    // An empty list draws no current row, the only place a list shows focus.
    QPainter p(m_sequence->viewport());
    QPen pen(m_sequence->palette().color(QPalette::Text), kFocusRing);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen is centred on the line, so the rectangle is drawn in by half its width: 2 / 2 = 1
    // pixel keeps the whole ring inside the viewport.
    p.drawRect(QRectF(m_sequence->viewport()->rect()).adjusted(kFocusRing / 2.0, kFocusRing / 2.0,
                                                                 -kFocusRing / 2.0, -kFocusRing / 2.0));
    // The list's own painting is skipped, as it could draw over the ring.
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menutypeahead.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

// Takes the menu's key presses before the menu does: a plain letter or digit moves the highlight
// and is swallowed, while every other event passes through.
MenuTypeAhead::MenuTypeAhead(QMenu *menu) : QObject(menu), m_menu(menu)
{
    menu->installEventFilter(this);
}

bool MenuTypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_menu || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if ((key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier || text.size() != 1 ||
        !text.at(0).isLetterOrNumber())
        return false;
    const QList<QAction *> items = m_menu->actions();
    const qsizetype count = items.size();
    const qsizetype current = items.indexOf(m_menu->activeAction());
    for (qsizetype step = 1; step <= count; ++step) {
        // With 5 items and the last active, step 1 gives (4 + 1 + 5) % 5 = 0, the top; with none
        // active, current is -1 and the search also starts at 0.
        QAction *item = items.at((current + step + count) % count);
        if (item->isVisible() && item->isEnabled() && !item->isSeparator() &&
            item->text().startsWith(text, Qt::CaseInsensitive)) {
            m_menu->setActiveAction(item);
            return true;
        }
    }
    return true; // a letter no name starts with: not a reason to close the menu
}

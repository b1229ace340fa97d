// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QMenu;

// Lets a long menu of names be searched by their first letters: a letter moves to the next item
// that starts with it, from the top once past the last. Choosing an item stays the menu's own.
class MenuTypeAhead : public QObject
{
public:
    // Watches menu for as long as it lives.
    explicit MenuTypeAhead(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *m_menu;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractButton;
class QListWidget;

// The keyboard's roads to what the window otherwise does with the mouse: Enter on an entry or a
// name, the menu key on the sequence, a move through the catalogue by key, where a button's menu
// opens, and a focus ring on the empty sequence. It notices keys and says where; what they do is
// the window's.
class KeyboardRoutes : public QObject
{
public:
    struct Handlers
    {
        std::function<void()> performSelected; // Enter on the sequence
        std::function<void(const QPoint &)> sequenceMenu; // menu key or Shift+F10, where in global pixels
        std::function<void()> preview; // Enter on the catalogue
        std::function<void()> describe; // the catalogue's selection moved by a key
    };

    KeyboardRoutes(QListWidget *sequence, QListWidget *catalogue, QAbstractButton *menuButton,
                   Handlers handlers, QObject *parent);

    // Where the menu that menuButton opens goes: at the pointer after a mouse press, under the
    // button when a key pressed it.
    QPoint menuPlace() const;

    static constexpr int kFocusRing = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool sequenceKey(QEvent *event);
    bool catalogueKey(QEvent *event);
    bool paintEmptySequence();

    QListWidget *m_sequence;
    QListWidget *m_catalogue;
    QAbstractButton *m_menuButton;
    Handlers m_handlers;
    bool m_pressedByMouse = false;
    bool m_forwarding = false;
};

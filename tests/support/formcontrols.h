// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVector>

// The window's controls found by the object names it gives them, as a user's tools would find
// them: tests press and read the controls without the window opening them up.
struct FormControls
{
    // Looks the controls up once, so the form must have built them already; a name missing, or
    // borne by another type, leaves a null pointer.
    explicit FormControls(const QWidget &form)
        : Frame1(find<QGroupBox>(form, "Frame1")),
          Command1(find<QPushButton>(form, "Command1")),
          Command2(find<QPushButton>(form, "Command2")),
          List1(find<QListWidget>(form, "List1")),
          Killpart(find<QPushButton>(form, "Killpart")),
          ClearList(find<QPushButton>(form, "ClearList")),
          Playlist(find<QPushButton>(form, "Playlist")),
          Frame2(find<QGroupBox>(form, "Frame2")),
          List2(find<QListWidget>(form, "List2")),
          Infolist(find<QListWidget>(form, "Infolist")),
          Check1(find<QCheckBox>(form, "Check1")),
          ExitMe(find<QPushButton>(form, "ExitMe")),
          REG(find<QMenu>(form, "REG")),
          mnuEdit(find<QAction>(form, "mnuEdit")),
          mnuCopy(find<QAction>(form, "mnuCopy")),
          Ani(find<QMenu>(form, "Ani"))
    {
        // Numbered actions are gathered from 0 up to the first gap, so L1's index equals the
        // number in the name. With L1(0), L1(1) and L1(3) present, the list holds two.
        for (int i = 0;; ++i) {
            auto *item = form.findChild<QAction *>(QStringLiteral("L1(%1)").arg(i));
            if (!item)
                break;
            L1.append(item);
        }
    }

    // These pointers are borrowed: the form's object tree owns the controls, and they dangle once
    // it is destroyed.
    QGroupBox *Frame1;
    QPushButton *Command1;
    QPushButton *Command2;
    QListWidget *List1;
    QPushButton *Killpart;
    QPushButton *ClearList;
    QPushButton *Playlist;
    QGroupBox *Frame2;
    QListWidget *List2;
    QListWidget *Infolist;
    QCheckBox *Check1;
    QPushButton *ExitMe;
    QMenu *REG;
    QAction *mnuEdit;
    QAction *mnuCopy;
    QMenu *Ani;
    QVector<QAction *> L1;

private:
    // Searches the form's whole tree of children, not just the direct ones, and matches both type
    // and object name.
    template<class T>
    static T *find(const QWidget &form, const char *name)
    {
        return form.findChild<T *>(QLatin1String(name));
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object, with one guard: a failure thrown from any handler ends the program with
// the error box instead of unwinding through the event loop.
class LampaApplication : public QApplication
{
    Q_OBJECT

public:
    LampaApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Lampa's icon: the theme's when it has one, else the one built into the program. Every window
// and box carries it, those that end the program included.
QIcon lampaIcon();

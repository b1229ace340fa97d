// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lampaapplication.h"

#include "ui/fatal.h"

#include <QIcon>

#include <exception>

// Hands events to QApplication::notify and turns whatever exception escapes a handler into a call
// of fatal; it also looks up the icon.
LampaApplication::LampaApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool LampaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        // fatal never returns, so neither handler needs a result.
        fatal(QString::fromUtf8(e.what()));
    } catch (...) {
        fatal(QStringLiteral("an unknown failure"));
    }
}

QIcon lampaIcon()
{
    return QIcon::fromTheme(QStringLiteral(LAMPA_APP_ID), QIcon(QStringLiteral(":/icons/lampa.png")));
}

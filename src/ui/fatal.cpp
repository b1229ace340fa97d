// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/fatal.h"

#include "ui/lampaapplication.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

void fatal(const QString &message)
{
    std::fprintf(stderr, "lampa: %s\n", qPrintable(message));
    std::fflush(stderr);
    // Offscreen nobody could close the box, and it would hold the exit for ever.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != u"offscreen") {
        // The window may not have been drawn yet, and with it the program's icon not set.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Lampa"), message);
        box.setWindowIcon(lampaIcon());
        box.exec();
    }
    std::_Exit(1);
}

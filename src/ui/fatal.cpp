#include "ui/fatal.h"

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
        QGuiApplication::platformName() != u"offscreen")
        QMessageBox::critical(nullptr, QStringLiteral("Lampa"), message);
    std::_Exit(1);
}

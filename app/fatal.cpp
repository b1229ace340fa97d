/*
 * Prints the message to stderr, adds a message box when a QApplication exists and
 * LAMPA_NO_ERROR_BOX is unset, then ends the process.
 */
#include "fatal.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

void fatal(const QString &message)
{
    std::fprintf(stderr, "lampa: %s\n", qPrintable(message));
    std::fflush(stderr);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) &&
        !qEnvironmentVariableIsSet("LAMPA_NO_ERROR_BOX"))
        QMessageBox::critical(nullptr, QStringLiteral("Lampa"), message);
    // _Exit runs no destructors or atexit handlers and need not flush stdio, hence the explicit
    // fflush above.
    std::_Exit(1);
}

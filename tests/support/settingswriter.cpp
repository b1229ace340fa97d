// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the show-introduction setting for ever, "True" and "False" in turn, the way the window's
// check box does; the kill test ends it with SIGKILL. It says "ready" once the first write is done.
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: settingswriter <settings file> <application name>\n");
        return 2;
    }
    SettingsStore store(args.at(1));
    for (quint64 i = 0;; ++i) {
        const QString value = i % 2 ? QStringLiteral("False") : QStringLiteral("True");
        if (!store.write(args.at(2), Introduction::sectionWritten(), Introduction::key(), value)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.errorString()));
            return 1;
        }
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a short and a long sequence to one file for ever, in turn, the way the window's Save does;
// the kill test ends it with SIGKILL. It says "ready" once the first save is done.
#include "support/killedsequences.h"
#include "core/sequence/sequencefile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: sequencewriter <sequence file>\n");
        return 2;
    }
    const QStringList sequences[] = {KilledSequences::shortOne(), KilledSequences::longOne()};
    for (quint64 i = 0;; ++i) {
        QString error;
        if (!SequenceFile::write(args.at(1), sequences[i % 2], &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// How long opening and saving the longest sequence takes: 32,767 entries, read from and written to
// a file on disk. Prints "figure <name> <ms>" lines (medians of 7) for bench/run_bench.py.

#include "core/sequence/sequencefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(const std::function<bool()> &step)
{
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!step())
            return -1;
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.lampa"));
    QStringList entries;
    for (int i = 0; i < SequenceFile::maxEntries; ++i)
        entries << (i % 2 ? QStringLiteral("Play: Congratulate_2")
                          : QStringLiteral("Talk: Line %1, and a few more words for the genie to say").arg(i));
    QString error;
    const double save = medianMs([&] { return SequenceFile::write(file, entries, &error); });
    const double open = medianMs([&] { return SequenceFile::read(file, &error) == entries; });
    if (save < 0 || open < 0) {
        std::fprintf(stderr, "bench_sequencefile: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("figure sequence_save_ms %.2f\nfigure sequence_open_ms %.2f\n", save, open);
    return 0;
}

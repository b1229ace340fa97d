// SPDX-License-Identifier: GPL-3.0-or-later
// How long drawing one frame of the genie takes, over every animation of the shipped Genie.acs,
// at device pixel ratio 1 and 2. The stage repaints every 30 ms while the genie moves; drawing a
// frame must fit in that. Exits 1 when the 99th percentile exceeds the
// budget (the very slowest frame on a shared machine says more about the machine). Run with
// QT_QPA_PLATFORM=offscreen.

#include "core/character/characterfile.h"
#include "core/drawing/genierenderer.h"
#include "core/character/timeline.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    if (!loaded.file) {
        std::fprintf(stderr, "bench_genierenderer: %s\n", qPrintable(loaded.error));
        return 1;
    }
    constexpr qint64 kStepMs = 100;    // every fourth frame of the stage: the same kinds of pose, quicker
    constexpr double kBudgetMs = 30.0; // the stage's frame interval
    const QSizeF frame(loaded.file->frameWidth(), loaded.file->frameHeight());
    double worstOverall = 0;
    for (const qreal dpr : {1.0, 2.0}) {
        QImage image((frame * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        double total = 0;
        double worst = 0;
        QString worstName;
        std::vector<double> times;
        for (const Animation &a : loaded.file->animations()) {
            for (qint64 t = 0; t <= a.durationMs(); t += kStepMs) {
                const Pose pose = Timeline::sample(a, t);
                // Best of three: the machine's other work should not count as drawing time.
                double ms = 1e9;
                for (int run = 0; run < 3; ++run) {
                    QElapsedTimer timer;
                    timer.start();
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    GenieRenderer::paint(painter, pose, frame, loaded.file->skeleton());
                    painter.end();
                    ms = std::min(ms, double(timer.nsecsElapsed()) / 1e6);
                }
                total += ms;
                times.push_back(ms);
                if (ms > worst) {
                    worst = ms;
                    worstName = a.name;
                }
            }
        }
        std::sort(times.begin(), times.end());
        const double p99 = times.at(times.size() * 99 / 100);
        std::printf("dpr %.0f: %zu frames, mean %.2f ms, 99th percentile %.2f ms, slowest %.2f ms (%s)\n",
                    dpr, times.size(), total / double(times.size()), p99, worst, qPrintable(worstName));
        worstOverall = std::max(worstOverall, p99);
    }
    std::printf("budget %.1f ms per frame (99th percentile): %s\n", kBudgetMs,
                worstOverall <= kBudgetMs ? "met" : "EXCEEDED");
    return worstOverall <= kBudgetMs ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every animation of a character file into one labelled PNG grid, several frames each
// (start, a quarter, middle, the most expressive moment, end), so that the whole cast can be
// reviewed at a glance without a display. Run with QT_QPA_PLATFORM=offscreen.
//
//   contactsheet [--file Genie.acs] [--out contact-sheet.png] [--only Name,Name] [--cell px]
//                [--frames n] [--columns n] [--dpr n] [--at ms,ms] [--background colour]

#include "animationchoice.h"
#include "core/character/characterfile.h"
#include "core/drawing/genierenderer.h"
#include "core/character/timeline.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

// The moments shown for one animation: evenly spread over its first cycle, plus the frame that
// strays furthest from rest, in time order.
QVector<qint64> momentsOf(const Animation &a, int count)
{
    // An animation without length counts as 1 ms long, so the range to spread over is never empty.
    const qint64 duration = std::max<qint64>(1, a.durationMs());
    QVector<qint64> times;
    // Gives count - 1 evenly spaced times, leaving one place for the peak. With count 5 and 1200
    // ms they are 0, 400, 800 and 1200. With count 2 the inner max avoids a division by zero, and
    // just the start is taken.
    for (int i = 0; i < count - 1; ++i)
        times.append(duration * i / std::max(1, count - 2));
    qint64 peak = 0;
    // Below any distance, so the first sample is always taken, even for an animation that never
    // leaves rest.
    float best = -1;
    // Samples in steps of 20 ms, so the peak is exact to that step. The strict comparison keeps
    // the earliest of equally distant moments.
    for (qint64 t = 0; t <= duration; t += 20) {
        const float d = Timeline::sample(a, t).distance(Pose::rest());
        if (d > best) {
            best = d;
            peak = t;
        }
    }
    times.append(peak);
    std::sort(times.begin(), times.end());
    // unique() removes equal neighbours only, which is why the sort comes first. If the peak falls
    // on one of the even times, the result is shorter than count, and callers must go by its size.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // LAMPA_DATA_DIR is a string literal set by the build and is joined to the file name at
    // compile time.
    QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("Character file."),
                                  QStringLiteral("path"), QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG to write."),
                                 QStringLiteral("path"), QStringLiteral("contact-sheet.png"));
    QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("Comma-separated animation names."),
                                  QStringLiteral("names"));
    QCommandLineOption cellOption(QStringLiteral("cell"), QStringLiteral("Cell size in px."),
                                  QStringLiteral("px"), QStringLiteral("120"));
    QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Frames per animation."),
                                    QStringLiteral("n"), QStringLiteral("5"));
    QCommandLineOption columnsOption(QStringLiteral("columns"), QStringLiteral("Animations per row."),
                                     QStringLiteral("n"), QStringLiteral("4"));
    QCommandLineOption dprOption(QStringLiteral("dpr"), QStringLiteral("Device pixel ratio."),
                                 QStringLiteral("n"), QStringLiteral("1"));
    QCommandLineOption atOption(QStringLiteral("at"), QStringLiteral("Comma-separated times to show, in ms."),
                                QStringLiteral("times"));
    QCommandLineOption backgroundOption(QStringLiteral("background"),
                                        QStringLiteral("Fill the cells with this colour, as a desktop would show."),
                                        QStringLiteral("colour"));
    QCommandLineOption posesOption(QStringLiteral("poses"),
                                   QStringLiteral("Print the pose values that differ from rest, instead."));
    parser.addOptions({fileOption, outOption, onlyOption, cellOption, framesOption, columnsOption, dprOption,
                       atOption, backgroundOption, posesOption});
    // Ends the program itself on --help or an unknown option, so the code below sees parsed
    // options only.
    parser.process(app);

    const auto loaded = CharacterFile::load(parser.value(fileOption));
    if (!loaded.file) {
        std::fprintf(stderr, "contactsheet: %s: %s\n", qPrintable(parser.value(fileOption)),
                     qPrintable(loaded.error));
        return 1;
    }
    // A reference into `loaded`, and the chosen animations are pointers into this file in turn.
    // `loaded` must therefore stay alive until the last frame is painted.
    const CharacterFile &file = *loaded.file;
    const auto choice = AnimationChoice::choose(file, parser.value(onlyOption), "contactsheet");
    // choose() has already named the unknown animation on stderr, so no further message is needed.
    if (!choice)
        return 1;
    const QVector<const Animation *> &chosen = *choice;

    QVector<qint64> fixedTimes;
    // The times are kept in the order given, without sorting or removing duplicates, and apply to
    // all chosen animations alike.
    for (const QString &t : parser.value(atOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        fixedTimes.append(t.trimmed().toLongLong());
    // This mode prints text and returns before any image is made, so the layout options have no
    // effect on it. Without --at it uses five moments, whatever --frames says.
    if (parser.isSet(posesOption)) {
        const Pose rest = Pose::rest();
        for (const Animation *a : chosen) {
            for (const qint64 t : fixedTimes.isEmpty() ? momentsOf(*a, 5) : fixedTimes) {
                const Pose pose = Timeline::sample(*a, t);
                QStringList values;
                for (int c = 0; c < ChannelCount; ++c) {
                    // An exact comparison, so even a tiny deviation from rest is printed. A pose
                    // equal to rest gives a line with nothing after the colon.
                    if (pose[Channel(c)] != rest[Channel(c)])
                        values << QStringLiteral("%1=%2")
                                      .arg(Pose::channelName(Channel(c)))
                                      .arg(pose[Channel(c)]);
                }
                std::printf("%s %lld: %s\n", qPrintable(a->name), t,
                            qPrintable(values.join(QLatin1Char(' '))));
            }
        }
        return 0;
    }

    // Text that is not a number reads as 0 and is raised to the lower limit, here 32. The other
    // numeric options are clamped in the same way.
    const int cell = std::clamp(parser.value(cellOption).toInt(), 32, 1024);
    // At least two frames, the start and the peak. With --at the number of times given decides
    // instead, and the limit of 12 does not apply.
    const int frames =
        fixedTimes.isEmpty() ? std::clamp(parser.value(framesOption).toInt(), 2, 12) : int(fixedTimes.size());
    const int columns = std::clamp(parser.value(columnsOption).toInt(), 1, 16);
    const qreal dpr = std::clamp(parser.value(dprOption).toDouble(), 1.0, 4.0);
    constexpr int kLabel = 18;
    constexpr int kGap = 10;
    // With the defaults a group is 5 * 120 + 10 = 610 px wide.
    const int groupWidth = frames * cell + kGap;
    // Rounds up so that a partly filled last row gets its space: 9 animations in 4 columns give (9
    // + 3) / 4 = 3 rows.
    const int rows = (int(chosen.size()) + columns - 1) / columns;
    // The 14 px below a cell hold the 12 px time caption and a little space. The same sum sets the
    // row positions in the loop below, so both must change together.
    const QSize logical(columns * groupWidth + kGap, rows * (cell + kLabel + 14) + kGap);

    // The image has dpr times the logical size in pixels. The ratio is set before the painter is
    // created, so all drawing below stays in logical units and just gets sharper.
    QImage sheet((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QColor(0xf2, 0xf0, 0xea));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont labelFont;
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    QFont timeFont;
    timeFont.setPixelSize(9);
    const QSizeF frame(file.frameWidth(), file.frameHeight());
    // Scales by the longer side so that the whole frame fits: a frame of 200 by 100 in a 120 px
    // cell is scaled by 0.6 to 120 by 60.
    const qreal fit = cell / std::max(frame.width(), frame.height());

    for (int i = 0; i < chosen.size(); ++i) {
        const Animation &a = *chosen.at(i);
        // Fills row by row. With the defaults, animation 5 goes to column 1 of row 1, at x = 10 +
        // 610 and y = 10 + 152.
        const QPointF origin(kGap + (i % columns) * groupWidth, kGap + (i / columns) * (cell + kLabel + 14));
        p.setFont(labelFont);
        p.setPen(QColor(0x20, 0x20, 0x30));
        QString label = a.name;
        if (a.loops)
            label += QStringLiteral("  (loop from %1)").arg(a.loopFromMs);
        if (a.hides)
            label += QStringLiteral("  (hides)");
        p.drawText(QRectF(origin, QSizeF(frames * cell, kLabel)), Qt::AlignLeft | Qt::AlignVCenter, label);
        // momentsOf() may give fewer times than `frames`. The group keeps its full width then, and
        // the places at its end stay blank.
        const QVector<qint64> times = fixedTimes.isEmpty() ? momentsOf(a, frames) : fixedTimes;
        for (int k = 0; k < times.size(); ++k) {
            const QRectF box(origin + QPointF(k * cell, kLabel), QSizeF(cell, cell));
            if (parser.isSet(backgroundOption))
                p.fillRect(box, QColor(parser.value(backgroundOption)));
            else
                p.fillRect(box, (k % 2) ? QColor(0xdd, 0xe3, 0xea) : QColor(0xe6, 0xeb, 0xf0));
            // The shift, scale and clip below are meant for the figure alone. restore() undoes
            // them so that the border and caption are drawn in sheet units again.
            p.save();
            p.translate(box.topLeft());
            p.scale(fit, fit);
            // Set after scaling, so the rectangle is in the character's own units. It keeps a pose
            // that reaches beyond the frame out of the neighbouring cells.
            p.setClipRect(QRectF(QPointF(0, 0), frame));
            GenieRenderer::paint(p, Timeline::sample(a, times.at(k)), frame, file.skeleton());
            p.restore();
            p.setPen(QColor(0x90, 0x98, 0xa8));
            // Without this drawRect() could fill the cell and cover the figure just painted.
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            p.setFont(timeFont);
            p.setPen(QColor(0x40, 0x48, 0x58));
            p.drawText(QRectF(box.bottomLeft(), QSizeF(cell, 12)), Qt::AlignCenter,
                       QStringLiteral("%1 ms").arg(times.at(k)));
        }
    }
    // The painter must let go of the image before it is saved.
    p.end();
    const QString out = parser.value(outOption);
    // The image format follows from the suffix of the file name. A name without a known suffix
    // ends up in the error branch.
    if (!sheet.save(out)) {
        std::fprintf(stderr, "contactsheet: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("contactsheet: %d animations -> %s\n", int(chosen.size()),
                qPrintable(QFileInfo(out).absoluteFilePath()));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/figureframe.h"

#include "core/drawing/genierenderer.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

FigureFrame drawHere(const Pose &pose, const Skeleton &skeleton, const QSize &frame, qreal dpr, bool withShape)
{
    FigureFrame out;
    out.image = QImage((QSizeF(frame) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(dpr);
    out.image.fill(Qt::transparent);
    {
        QPainter painter(&out.image);
        painter.setRenderHint(QPainter::Antialiasing);
        GenieRenderer::paint(painter, pose, QSizeF(frame), skeleton);
    }
    if (withShape)
        out.shape = FigureFrame::shapeOf(out.image);
    return out;
}

} // namespace

FigureFrame FigureFrame::draw(const Pose &pose, const Skeleton &skeleton, const QSize &frame, qreal dpr,
                              bool withShape)
{
    // Qt's raster engine splits every larger fill across the global thread pool unless it already
    // runs on one of that pool's threads. For a figure this small the hand-offs cost more than the
    // drawing (about 40 % of a frame here), so the whole frame is drawn on one pool thread while
    // the caller waits: one hand-off instead of dozens.
    QThreadPool *pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread()))
        return drawHere(pose, skeleton, frame, dpr, withShape);
    FigureFrame out;
    QSemaphore done;
    const bool started = pool->tryStart([&] {
        out = drawHere(pose, skeleton, frame, dpr, withShape);
        done.release();
    });
    if (!started) // every pool thread busy with something else: waiting could take long
        return drawHere(pose, skeleton, frame, dpr, withShape);
    done.acquire();
    return out;
}

FigureFrame FigureFrame::cropped() const
{
    const qreal dpr = image.devicePixelRatio();
    const int scale = int(std::lround(dpr));
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied || scale < 1 ||
        std::fabs(dpr - scale) > 1e-6)
        return *this;
    // Bounds of every pixel with any coverage at all, so the soft edge stays.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width() && qAlpha(row[x]) == 0)
            ++x;
        if (x == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(row[last]) == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    FigureFrame out;
    out.shape = shape;
    if (right < 0) { // nothing drawn
        out.image = QImage(scale, scale, QImage::Format_ARGB32_Premultiplied);
        out.image.fill(Qt::transparent);
        out.image.setDevicePixelRatio(dpr);
        return out;
    }
    // Whole logical pixels, so the kept picture lands on exactly the device pixels it came from.
    const QRect logical(QPoint(left / scale, top / scale), QPoint(right / scale, bottom / scale));
    out.image = image.copy(QRect(logical.topLeft() * scale, logical.size() * scale));
    out.image.setDevicePixelRatio(dpr);
    out.offset = offset + logical.topLeft();
    return out;
}

QRegion FigureFrame::shapeOf(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied ||
                                image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal dpr = argb.devicePixelRatio();
    const int width = int(std::floor(argb.width() / dpr));
    const int height = int(std::floor(argb.height() / dpr));
    // A logical pixel counts by the device pixel at its middle.
    const auto device = [dpr](int logical, int limit) {
        return std::min(limit - 1, int(std::floor((logical + 0.5) * dpr)));
    };
    std::vector<int> columns(size_t(std::max(0, width)));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = device(x, argb.width());

    // Rows with the same runs become one band of taller rectangles: a few hundred rectangles for
    // the whole figure instead of one per run per row.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> runs, bandRuns;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const auto &[from, to] : bandRuns)
            rects.emplace_back(QPoint(from, bandTop), QPoint(to, bottom));
    };
    // Each row first becomes one byte per logical pixel, solid or not, in a loop the compiler
    // widens; the runs are then found with memchr rather than pixel by pixel.
    std::vector<uchar> solid(size_t(std::max(0, width)) + 1, 0);
    const bool oneToOne = std::fabs(dpr - 1.0) < 1e-9;
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(device(y, argb.height())));
        if (oneToOne) {
            for (int x = 0; x < width; ++x)
                solid[size_t(x)] = uchar(row[x] >= 0x80000000u);
        } else {
            for (int x = 0; x < width; ++x)
                solid[size_t(x)] = uchar(row[columns[size_t(x)]] >= 0x80000000u);
        }
        runs.clear();
        const uchar *begin = solid.data();
        const uchar *end = begin + width;
        const uchar *at = begin;
        while (at < end) {
            const auto *from = static_cast<const uchar *>(std::memchr(at, 1, size_t(end - at)));
            if (!from)
                break;
            // The byte past the row is 0, so a run always ends.
            const auto *to = static_cast<const uchar *>(std::memchr(from, 0, size_t(end - from) + 1));
            runs.emplace_back(int(from - begin), int(to - begin) - 1);
            at = to;
        }
        if (runs != bandRuns) {
            closeBand(y - 1);
            bandRuns.swap(runs);
            bandTop = y;
        }
    }
    closeBand(height - 1);
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

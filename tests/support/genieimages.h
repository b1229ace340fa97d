// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drawing/genierenderer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

// Renders poses offscreen and compares the pictures, for the tests that judge how the genie looks.
namespace GenieImages {

// Drawn with the genie's own bones unless told others.
inline QImage render(const Pose &pose, const QSize &frame, qreal dpr = 1.0, const Skeleton &skeleton = Skeleton())
{
    QImage image((QSizeF(frame) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GenieRenderer::paint(painter, pose, QSizeF(frame), skeleton);
    return image;
}

// A smaller picture of the same frame: cheaper, and still shows every move and every border touch.
inline QImage renderScaled(const Pose &pose, const QSize &frame, qreal scale,
                           const Skeleton &skeleton = Skeleton())
{
    QImage image((QSizeF(frame) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    GenieRenderer::paint(painter, pose, QSizeF(frame), skeleton);
    return image;
}

// How many pixels differ by more than tolerance in some channel (alpha included).
inline int differingPixels(const QImage &a, const QImage &b, int tolerance = 24)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d =
                std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (d > tolerance)
                ++count;
        }
    }
    return count;
}

inline int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(p[x]) > 0 ? 1 : 0;
    }
    return count;
}

// How close the figure itself (pixels at least this opaque, so not a soft glow or a fading
// streak) comes to the left or right side of the picture, in pixels; the width when nothing is.
inline int sideClearance(const QImage &image, int minAlpha = 200)
{
    int clearance = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(p[x]) >= minAlpha)
                clearance = std::min({clearance, x, image.width() - 1 - x});
        }
    }
    return clearance;
}

// True when nothing at all is drawn on the outermost ring of pixels: the figure stayed inside.
inline bool borderClear(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        if (qAlpha(image.pixel(x, 0)) || qAlpha(image.pixel(x, h - 1)))
            return false;
    }
    for (int y = 0; y < h; ++y) {
        if (qAlpha(image.pixel(0, y)) || qAlpha(image.pixel(w - 1, y)))
            return false;
    }
    return true;
}

} // namespace GenieImages

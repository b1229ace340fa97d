// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/genierenderer.h"

#include "core/drawing/genieparts.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace genie;

namespace {

void drawFigure(QPainter &p, const Pose &pose, const Skeleton &skeleton)
{
    const Rig rig = makeRig(pose, skeleton);
    drawTail(p, pose);
    drawTorso(p, rig);
    drawSash(p);
    drawHead(p, pose, rig);
    drawScroll(p, rig, pose[Channel::Scroll]);
    drawArm(p, rig, 0);
    drawArm(p, rig, 1);
    drawEarsOverCups(p, pose, rig);
    drawQuill(p, rig, pose[Channel::Quill]);
}

// A light rim round the figure keeps the navy outline readable on a dark or a blue desktop. It is
// solid enough to fall inside the window's shape where no compositor blends.
constexpr qreal kRimWidth = 2.0;
constexpr QRgb kRim = qRgba(0xe6, 0xee, 0xff, 225);

// The smallest rectangle holding every pixel with any coverage.
QRect coveredRect(const QImage &image)
{
    const auto rowEmpty = [&](int y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        return std::all_of(row, row + image.width(), [](QRgb c) { return qAlpha(c) == 0; });
    };
    int top = 0;
    int bottom = image.height() - 1;
    while (top <= bottom && rowEmpty(top))
        ++top;
    while (bottom > top && rowEmpty(bottom))
        --bottom;
    if (top > bottom)
        return {};
    int left = image.width();
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < left && qAlpha(row[x]) == 0)
            ++x;
        left = std::min(left, x);
        int last = image.width() - 1;
        while (last > right && qAlpha(row[last]) == 0)
            --last;
        right = std::max(right, last);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Puts the rim under the figure in its own layer, so that both fade together: the figure's
// coverage grown by the rim's width, filled with the rim colour wherever the figure leaves room.
// The growing is a max filter over an octagon (a square, one pass each way, then a plus), round
// enough not to square off the tips of the ears and the topknot.
void addRim(QImage &layer, qreal density)
{
    const int r = std::max(1, int(std::lround(kRimWidth * density)));
    const int square = r - 1;
    const QRect area = coveredRect(layer).adjusted(-r, -r, r, r).intersected(layer.rect());
    if (area.isEmpty())
        return;
    const int w = area.width();
    const int h = area.height();
    // Kept between frames: a fresh buffer every frame costs more in page faults than the filter.
    thread_local std::vector<uchar> across;
    thread_local std::vector<uchar> grown;
    across.assign(size_t(w) * h, 0);
    grown.assign(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(area.top() + y)) + area.left();
        uchar *out = &across[size_t(y) * w];
        for (int d = -square; d <= square; ++d) {
            const int from = std::max(0, -d);
            const int to = std::min(w, w - d);
            for (int x = from; x < to; ++x)
                out[x] = std::max(out[x], uchar(qAlpha(row[x + d])));
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar *out = &grown[size_t(y) * w];
        for (int k = std::max(0, y - square); k <= std::min(h - 1, y + square); ++k) {
            const uchar *in = &across[size_t(k) * w];
            for (int x = 0; x < w; ++x)
                out[x] = std::max(out[x], in[x]);
        }
    }
    // The plus, into the first buffer again.
    for (int y = 0; y < h; ++y) {
        const uchar *mid = &grown[size_t(y) * w];
        const uchar *up = &grown[size_t(std::max(0, y - 1)) * w];
        const uchar *down = &grown[size_t(std::min(h - 1, y + 1)) * w];
        uchar *out = &across[size_t(y) * w];
        out[0] = std::max({mid[0], up[0], down[0], w > 1 ? mid[1] : mid[0]});
        for (int x = 1; x < w - 1; ++x)
            out[x] = std::max({mid[x], up[x], down[x], mid[x - 1], mid[x + 1]});
        if (w > 1)
            out[w - 1] = std::max({mid[w - 1], up[w - 1], down[w - 1], mid[w - 2]});
    }
    const int ra = qAlpha(kRim), rr = qRed(kRim), rg = qGreen(kRim), rb = qBlue(kRim);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(layer.scanLine(area.top() + y)) + area.left();
        const uchar *g = &across[size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            const int own = qAlpha(row[x]);
            if (g[x] <= own)
                continue;
            // Rim behind the figure: what the figure leaves uncovered, premultiplied.
            const int under = g[x] * ra / 255 * (255 - own) / 255;
            const QRgb c = row[x];
            row[x] = qRgba(qRed(c) + rr * under / 255, qGreen(c) + rg * under / 255, qBlue(c) + rb * under / 255,
                           own + under);
        }
    }
}

} // namespace

void GenieRenderer::paint(QPainter &painter, const Pose &pose, const QSizeF &frame, const Skeleton &skeleton)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform base = painter.worldTransform();
    const QPointF anchor(frame.width() / 2 + pose[Channel::BodyX],
                         frame.height() / 2 + kAnchorBelowCentre + pose[Channel::BodyY]);
    const qreal scale = std::max(0.0, qreal(pose[Channel::Scale]));
    // The figure fades under the closing smoke, so that no outline of it shows between the puffs
    // before they meet.
    const qreal smoke = pose[Channel::Smoke];
    const qreal veiled = smoke > 0.0 && smoke <= 1.0 ? 1.0 - smooth((smoke - 0.35) / 0.25) : 1.0;
    const qreal opacity = clamp01(pose[Channel::Opacity]) * veiled;

    // Effects stay upright round the figure whichever way it leans or spins. Smoke keeps its own
    // size while the genie shrinks away into it or grows out of it.
    painter.translate(anchor);
    const QTransform unscaled = painter.worldTransform();
    if (std::fabs(scale - 1.0) > 1e-4)
        painter.scale(scale, scale);
    drawTrail(painter, pose[Channel::TrailX], pose[Channel::TrailY]);
    drawCloud(painter, pose[Channel::Cloud], false);

    if (opacity > 0.002 && scale > 0.001) {
        const QTransform effects = painter.worldTransform();
        turn(painter, pose[Channel::BodyRotation]);
        squash(painter, std::clamp(qreal(pose[Channel::ScaleX]), -2.0, 2.0));
        // The figure goes to a layer the size of the frame, as sharp as the device: its rim is
        // grown from that picture, and it fades as one piece, so that overlapping parts do not
        // show through each other.
        const QPaintDevice *device = painter.device();
        const qreal zoom = std::sqrt(std::fabs(base.determinant()));
        const qreal density = (device ? device->devicePixelRatioF() : 1.0) * std::max(1.0, zoom);
        thread_local QImage layer;
        const QSize layerSize = (frame * density).toSize();
        if (layer.size() != layerSize)
            layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(1.0);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.scale(density, density);
            lp.setWorldTransform(painter.worldTransform() * base.inverted(), true);
            drawFigure(lp, pose, skeleton);
        }
        addRim(layer, density);
        layer.setDevicePixelRatio(density);
        painter.save();
        painter.setWorldTransform(base);
        painter.setOpacity(painter.opacity() * opacity);
        painter.drawImage(QRectF(QPointF(0, 0), frame), layer);
        painter.restore();
        painter.setWorldTransform(effects);
    }

    drawCloud(painter, pose[Channel::Cloud], true);
    {
        const QTransform scaled = painter.worldTransform();
        painter.setWorldTransform(unscaled);
        drawSmoke(painter, pose[Channel::Smoke]);
        painter.setWorldTransform(scaled);
    }
    const Rig rig = makeRig(pose, skeleton);
    drawLightbulb(painter, rig, pose[Channel::Lightbulb]);
    drawSleep(painter, rig, pose[Channel::Sleep]);
    drawSparkles(painter, pose[Channel::Sparkles]);
    painter.restore();
}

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

// A transparent premultiplied pixel is all zero bits, so a row is clear when its words or together
// to zero: a loop the compiler widens, where a test per pixel is not.
bool rowClear(const QRgb *row, int from, int to)
{
    QRgb any = 0;
    for (int x = from; x < to; ++x)
        any |= row[x];
    return any == 0;
}

// The smallest rectangle holding every pixel with any coverage.
QRect coveredRect(const QImage &image)
{
    const int width = image.width();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); };
    int top = 0;
    int bottom = image.height() - 1;
    while (top <= bottom && rowClear(row(top), 0, width))
        ++top;
    while (bottom > top && rowClear(row(bottom), 0, width))
        --bottom;
    if (top > bottom)
        return {};
    // Columns by blocks of eight first, then the pixel within the block.
    constexpr int kBlock = 8;
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb *r = row(y);
        int x = 0;
        while (x + kBlock <= left && rowClear(r, x, x + kBlock))
            x += kBlock;
        while (x < left && r[x] == 0)
            ++x;
        left = std::min(left, x);
        int end = width;
        while (end - kBlock > right + 1 && rowClear(r, end - kBlock, end))
            end -= kBlock;
        int last = end - 1;
        while (last > right && r[last] == 0)
            --last;
        right = std::max(right, last);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Puts the rim under the figure in its own layer, so that both fade together: the figure's
// coverage grown by the rim's width, filled with the rim colour wherever the figure leaves room.
// The growing is a max filter over an octagon (a square, one pass each way, then a plus), round
// enough not to square off the tips of the ears and the topknot. The passes run over plain bytes of
// coverage, which the compiler widens to many pixels at a time.
void addRim(QImage &layer, qreal density)
{
    const int r = std::max(1, int(std::lround(kRimWidth * density)));
    const int square = r - 1;
    const QRect area = coveredRect(layer).adjusted(-r, -r, r, r).intersected(layer.rect());
    if (area.isEmpty())
        return;
    const int w = area.width();
    const int h = area.height();
    const size_t n = size_t(w) * size_t(h);
    // Kept between frames: a fresh buffer every frame costs more in page faults than the filter.
    thread_local std::vector<uchar> alpha;
    thread_local std::vector<uchar> across;
    thread_local std::vector<uchar> grown;
    alpha.resize(n);
    across.resize(n);
    grown.resize(n);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(layer.constScanLine(area.top() + y)) + area.left();
        uchar *a = &alpha[size_t(y) * w];
        for (int x = 0; x < w; ++x)
            a[x] = uchar(row[x] >> 24);
    }
    for (int y = 0; y < h; ++y) {
        const uchar *a = &alpha[size_t(y) * w];
        uchar *out = &across[size_t(y) * w];
        std::copy(a, a + w, out);
        for (int d = 1; d <= square && d < w; ++d) {
            for (int x = 0; x < w - d; ++x)
                out[x] = std::max(out[x], a[x + d]);
            for (int x = d; x < w; ++x)
                out[x] = std::max(out[x], a[x - d]);
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar *out = &grown[size_t(y) * w];
        const int first = std::max(0, y - square);
        const int last = std::min(h - 1, y + square);
        std::copy_n(&across[size_t(first) * w], w, out);
        for (int k = first + 1; k <= last; ++k) {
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
        for (int x = 0; x < w; ++x)
            out[x] = std::max(mid[x], std::max(up[x], down[x]));
        for (int x = 1; x < w; ++x)
            out[x] = std::max(out[x], mid[x - 1]);
        for (int x = 0; x < w - 1; ++x)
            out[x] = std::max(out[x], mid[x + 1]);
    }
    const int ra = qAlpha(kRim), rr = qRed(kRim), rg = qGreen(kRim), rb = qBlue(kRim);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(layer.scanLine(area.top() + y)) + area.left();
        const uchar *g = &across[size_t(y) * w];
        const uchar *a = &alpha[size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            const int own = a[x];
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

// SPDX-License-Identifier: GPL-3.0-or-later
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

// Effects round the whole figure: the magic cloud, the smoke puff, the speed streaks.

namespace genie {

// A cloud bank round the tail and hips, its top under the hands at the waist, so that the chest,
// the arms and the hands working it stay in sight. It rises ring by ring from below and, past 1,
// swirls once round the figure. Only the back of its top ring goes behind the figure; all the rest
// is in front, hiding the tail, so the bank has one outline round it and a line only where its
// front crosses the figure or the puffs behind.
void drawCloud(QPainter &p, qreal amount, bool front)
{
    if (amount <= 0.001)
        return;
    const qreal a = clamp01(amount);
    const qreal spin = 2.0 * kPi * cyclePhase(amount);
    struct Ring
    {
        qreal y, rx, r;
        int count;
    };
    // Bottom to top: a round bank, widest a little below the hips.
    static constexpr std::array<Ring, 4> kRings = {{{47, 13, 11, 5}, {34, 25, 13, 7}, {20, 31, 13, 8}, {7, 28, 11, 8}}};
    // Seen a little from above: the front of a ring lies lower than its back.
    constexpr qreal kTilt = 5.0;
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    QPainterPath rim;
    rim.setFillRule(Qt::WindingFill);
    const qreal line = 1.3 * (0.35 + 0.65 * smooth(a / 0.45));
    for (int ring = 0; ring < int(kRings.size()); ++ring) {
        const Ring &rg = kRings[ring];
        const qreal level = ring / 3.0;
        const qreal rise = smooth((a - level * 0.55) / 0.45);
        if (rise <= 0.001)
            continue;
        for (int i = 0; i < rg.count; ++i) {
            const qreal ang = 2.0 * kPi * (i + 0.5 * ring) / rg.count + spin;
            const qreal depth = std::cos(ang);
            // A puff of the top ring comes over the figure while still well round the side, where it
            // lies clear of the hips, so the change does not show.
            const bool behind = ring == int(kRings.size()) - 1 && depth <= -0.45;
            if (behind == front)
                continue;
            // The puffs swell and shrink in turn as the bank churns, whole cycles to a turn.
            const qreal churn = 1.0 + 0.07 * std::sin(2.0 * spin + i * 2.1 + ring);
            const qreal r = rg.r * (0.2 + 0.8 * rise) * churn * (0.9 + 0.1 * std::fabs(depth)) *
                            (1.0 + 0.06 * ((i * 5 + ring) % 3));
            const QPointF c(std::sin(ang) * rg.rx * (0.85 + 0.15 * rise),
                            rg.y + depth * kTilt * (behind ? 1.6 : 1.0) + (1.0 - rise) * 10.0);
            cloud.addEllipse(c, r, r * 0.85);
            rim.addEllipse(c, r + line / 2, r * 0.85 + line / 2);
        }
    }
    if (cloud.isEmpty())
        return;
    const qreal alpha = smooth(a / 0.08);
    // The outline as a larger fill under the puffs, opaque: only a rim round the union of them is
    // left, without the cost of stroking or uniting two dozen ellipses every frame.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x68, 0xa8, int(220 * alpha)));
    p.drawPath(rim);
    QLinearGradient g(0, -12, 0, 60);
    g.setColorAt(0, QColor(255, 255, 255, int(255 * alpha)));
    g.setColorAt(0.45, QColor(0xe8, 0xee, 0xfc, int(255 * alpha)));
    g.setColorAt(1, QColor(0xa8, 0xb6, 0xe4, int(255 * alpha)));
    p.setBrush(g);
    p.drawPath(cloud);
    if (!front)
        return;
    // Wisps across the front of the bank show which way it swirls.
    const qreal wisp = alpha * smooth((a - 0.6) / 0.4);
    if (wisp <= 0.01)
        return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8c, 0x9a, 0xd6, int(200 * wisp)), 1.7, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 4; ++k) {
        const Ring &rg = kRings[1 + k % 2];
        const qreal from = spin + kPi * (k / 2) + (k % 2) * 1.1 - 0.8;
        QPolygonF arc;
        for (int j = 0; j <= 8; ++j) {
            const qreal ang = from + 1.2 * j / 8.0;
            if (std::cos(ang) < 0.25)
                continue;
            arc << QPointF(std::sin(ang) * rg.rx * 0.72, rg.y - 4.0 + std::cos(ang) * kTilt * 1.2);
        }
        if (arc.size() > 1)
            p.drawPolyline(arc);
    }
}

// The smallest convex polygon round the points (Andrew's monotone chain).
static QPolygonF convexHull(const QPointF *points, int count)
{
    std::vector<QPointF> p(points, points + count);
    std::sort(p.begin(), p.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto cross = [](const QPointF &o, const QPointF &a, const QPointF &b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    return QPolygonF(QList<QPointF>(hull.begin(), hull.begin() + std::max<size_t>(k, 1) - 1));
}

// Smoke for appearing and vanishing: 0 .. 0.6 bursts out, opaque from the first puff, and covers
// the whole figure by 0.6, as the figure fades out under it; up to 1 it billows, the puffs
// rolling and swelling in turn and the bank drifting up and over; 1 .. 2 parts and thins away. Each
// puff is shaded as a ball, so that it billows rather than standing as one cut-out; a soft light
// rim keeps it bright on a dark desktop. The dark outline goes first as it parts so that no edge
// lies across the figure.
void drawSmoke(QPainter &p, qreal amount)
{
    if (amount <= 0.001 || amount >= 1.999)
        return;
    constexpr qreal kCovered = 0.6;
    const qreal burst = std::min(amount / kCovered, 1.0);
    const qreal drift = amount > 1.0 ? smooth(amount - 1.0) : 0.0;
    // Solid from the start, so that nothing of the figure shows through it; parting, the puffs fly
    // apart and shrink away while still solid, and thin out only at the end: a thin veil of white
    // over a dark desktop would look a dull grey.
    const qreal alpha = amount <= 1.0 ? smooth(amount / 0.06) : 1.0 - smooth((drift - 0.8) / 0.2);
    // The whole bank drifts up and sways while it stands, so that it is never a still cluster.
    const qreal up = std::min(amount, 1.0);
    const QPointF sway = QPointF(2.0 * std::sin(kPi * 1.6 * up), -4.0 * smooth((up - kCovered) / (1.0 - kCovered))) *
                         (1.0 - drift);
    const qreal swayed = std::hypot(sway.x(), sway.y());
    // Laid out over the figure with its arms raised, topknot to tail.
    struct SmokePuff
    {
        qreal x, y, r;
    };
    static const std::array<SmokePuff, 19> kPuffs = {{{0, -8, 26},
                                                      {-22, -30, 20},
                                                      {22, -30, 20},
                                                      {-37, -50, 15},
                                                      {37, -50, 15},
                                                      {0, -44, 22},
                                                      {-12, -70, 16},
                                                      {12, -72, 16},
                                                      {-18, 12, 18},
                                                      {18, 8, 18},
                                                      {1, -86, 11},
                                                      {0, 32, 16},
                                                      {-25, -8, 16},
                                                      {12, 46, 15},
                                                      {25, -12, 16},
                                                      {-40, -30, 12},
                                                      {40, -30, 12},
                                                      {-27, -60, 12},
                                                      {27, -60, 12}}};
    struct Placed
    {
        QPointF c;
        qreal r;
    };
    std::array<Placed, kPuffs.size()> placed{};
    QPainterPath smoke;
    for (int i = 0; i < int(kPuffs.size()); ++i) {
        const SmokePuff &puff = kPuffs[i];
        // The middle bursts first, the outer puffs follow and those low round the tail come last;
        // all are full at kCovered, so that the figure is covered whole there.
        const qreal lag = 0.25 * std::min(1.0, std::hypot(puff.x, puff.y + 20.0) / 60.0) +
                          (puff.y > 25.0 ? 0.38 : 0.0);
        const qreal grow = smooth((burst - lag) / (1.0 - lag));
        const qreal spread = 0.35 + 0.65 * grow;
        // Each puff rolls round its place as the smoke billows, each on its own phase and the outer
        // ones further, and swells in turn.
        const qreal roll = 2.0 * kPi * (1.3 * amount + i * 0.37) * (i % 2 ? 1.0 : -1.0);
        const qreal outer = std::min(1.0, std::hypot(puff.x, puff.y + 20.0) / 40.0);
        const qreal roam = (2.0 + 2.0 * outer) * grow * (1.0 - drift);
        const qreal churn = roam + 2.5 * drift;
        const QPointF c(puff.x * spread * (1.0 + 1.0 * drift) + churn * std::cos(roll) + sway.x(),
                        puff.y * spread * (1.0 + 0.2 * drift) - 10.0 * drift + churn * std::sin(roll) + sway.y());
        const qreal swell = 1.0 + 0.09 * grow * (0.5 + 0.5 * std::sin(2.0 * kPi * 1.7 * amount + i * 2.3));
        // They shrink at different rates, so that it comes apart in pieces.
        const qreal shrink = 0.85 + 0.15 * ((i * 7) % 5) / 4.0;
        // Grown by as far as it roams and sways, so that it covers all it would standing still.
        const qreal r = puff.r * (0.2 + 0.8 * grow) * swell * (1.0 - shrink * drift) + roam + swayed * grow;
        placed[i] = {c, r};
        smoke.addEllipse(c, r, r);
    }
    // While it gathers and stands, nothing may show through the gaps between the puffs: they are
    // filled with the shape spanning the puffs' centres, which lies inside them at its edges. As it
    // parts that shape draws in to the middle, so that the gaps open over a few frames, not in one.
    const qreal fill = 1.0 - drift / 0.25;
    if (fill > 0.0) {
        QPointF mid;
        for (const Placed &puff : placed)
            mid += puff.c / qreal(placed.size());
        std::array<QPointF, kPuffs.size()> centres{};
        for (size_t i = 0; i < placed.size(); ++i)
            centres[i] = mid + (placed[i].c - mid) * fill;
        smoke.addPolygon(convexHull(centres.data(), int(centres.size())));
    }
    smoke.setFillRule(Qt::WindingFill);
    smoke = smoke.simplified();
    const QRectF box = smoke.boundingRect();
    // Light, with a glow round it: it must show on a dark desktop as well as on a light one.
    const qreal glow = alpha * (0.5 + 0.5 * drift);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf4, 0xf0, 0xff, int(90 * glow)), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(smoke);
    const qreal light = 0.5 * drift; // paler as it thins, not greyer
    const auto mix = [&](int a, int b) { return int(a + (b - a) * light); };
    QRadialGradient g(box.center() + QPointF(-box.width() * 0.2, -box.height() * 0.25),
                      std::max(box.width(), box.height()) * 0.75);
    g.setColorAt(0, QColor(0xfc, 0xfa, 0xff, int(255 * alpha)));
    g.setColorAt(0.6, QColor(mix(0xe2, 0xf4), mix(0xda, 0xf0), mix(0xf4, 0xff), int(255 * alpha)));
    g.setColorAt(1, QColor(mix(0xbc, 0xe6), mix(0xb0, 0xe0), mix(0xe0, 0xfa), int(255 * alpha)));
    const qreal edge = alpha * (1.0 - smooth(drift * 3.0));
    if (edge > 0.01)
        p.setPen(QPen(QColor(0x6e, 0x60, 0xa0, int(230 * edge)), 1.4));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(smoke);
    // Each puff shaded as a ball inside the one outline: a shadow toward the lower right, a light
    // toward the upper left.
    p.save();
    p.setClipPath(smoke);
    p.setPen(Qt::NoPen);
    for (const Placed &puff : placed) {
        if (puff.r < 1.0)
            continue;
        QRadialGradient ball(puff.c + QPointF(-0.35, -0.4) * puff.r, puff.r * 1.25);
        ball.setColorAt(0, QColor(255, 255, 255, int(150 * alpha)));
        ball.setColorAt(0.55, QColor(255, 255, 255, 0));
        ball.setColorAt(0.8, QColor(0x8c, 0x7c, 0xc0, 0));
        ball.setColorAt(1, QColor(0x8c, 0x7c, 0xc0, int(70 * alpha * (1.0 - drift))));
        p.setBrush(ball);
        p.drawEllipse(puff.c, puff.r, puff.r);
    }
    p.restore();
}

// Speed streaks and little puffs behind a flying figure.
void drawTrail(QPainter &p, qreal tx, qreal ty)
{
    const qreal speed = std::min(1.0, std::hypot(tx, ty));
    if (speed <= 0.01)
        return;
    const QPointF dir(tx / std::hypot(tx, ty), ty / std::hypot(tx, ty));
    const QPointF across(-dir.y(), dir.x());
    const qreal len = 34.0 * speed;
    // Streaks start at the edge of the figure's silhouette, seen as an upright ellipse.
    const QPointF centre(0, -15);
    const qreal reach = 1.0 / std::hypot(dir.x() / 26.0, dir.y() / 66.0);
    for (int i = 0; i < 5; ++i) {
        const qreal off = (i - 2) * 9.0;
        const QPointF start = centre + across * off - dir * (reach - 6.0 + std::fabs(off) * 0.3);
        const QPointF end = start - dir * (len * (0.7 + 0.3 * ((i * 7) % 3) / 2.0));
        // A dark edge under a light core, so the streaks show on light and dark desktops alike.
        QLinearGradient edge(start, end);
        edge.setColorAt(0, QColor(0x2a, 0x5a, 0xa8, int(150 * speed)));
        edge.setColorAt(1, QColor(0x2a, 0x5a, 0xa8, 0));
        p.setPen(QPen(QBrush(edge), 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(start, end);
        QLinearGradient core(start, end);
        core.setColorAt(0, QColor(0xe8, 0xf4, 0xff, int(240 * speed)));
        core.setColorAt(1, QColor(0xb8, 0xd8, 0xff, 0));
        p.setPen(QPen(QBrush(core), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(start, end);
    }
}

} // namespace genie

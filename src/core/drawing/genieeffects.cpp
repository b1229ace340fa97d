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

struct Puff
{
    qreal angle; // round the figure
    qreal height;
    qreal radius;
};

// A cloud bank that rises round the figure and, past 1, spins once round it. Puffs behind the
// figure are drawn first, those in front after it.
void drawCloud(QPainter &p, qreal amount, bool front)
{
    if (amount <= 0.001)
        return;
    const qreal a = clamp01(amount);
    const qreal spin = 2.0 * kPi * cyclePhase(amount);
    // Four rings of puffs from the tail's tip up to the chest; the higher rings come in last.
    static const std::array<Puff, 26> kPuffs = [] {
        std::array<Puff, 26> puffs{};
        const qreal heights[4] = {44, 26, 8, -10};
        const int counts[4] = {7, 7, 6, 6};
        const qreal radii[4] = {13, 14, 13, 12};
        int k = 0;
        for (int ring = 0; ring < 4; ++ring) {
            for (int i = 0; i < counts[ring]; ++i)
                puffs[k++] = Puff{2.0 * kPi * (i + 0.5 * ring) / counts[ring], heights[ring],
                                  radii[ring] * (0.9 + 0.2 * ((i * 5 + ring) % 3) / 2.0)};
        }
        return puffs;
    }();
    QVector<std::pair<qreal, int>> order;
    for (int i = 0; i < int(kPuffs.size()); ++i) {
        const qreal ang = kPuffs[i].angle + spin;
        order.append({std::cos(ang), i});
    }
    std::sort(order.begin(), order.end());
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    for (const auto &[depth, i] : order) {
        // A puff coming round to the front grows in from nothing while its copy behind stays, so
        // that nothing pops from one side of the figure to the other.
        constexpr qreal kOverlap = 0.35;
        const qreal frontShare = smooth(depth / kOverlap);
        if (front ? frontShare <= 0.0 : depth >= kOverlap)
            continue;
        const Puff &puff = kPuffs[i];
        const qreal ang = puff.angle + spin;
        // Each ring rises in after the one below it.
        const qreal level = (44.0 - puff.height) / 54.0; // 0 lowest ring .. 1 highest
        const qreal rise = smooth((a - level * 0.6) / 0.4);
        if (rise <= 0.001)
            continue;
        const qreal rx = 24.0 + 4.0 * std::sin(puff.angle * 3.0) - level * 4.0;
        const QPointF c(std::sin(ang) * rx, puff.height + (1.0 - rise) * 14.0 + depth * 3.0);
        const qreal r =
            puff.radius * (0.15 + 0.85 * rise) * (1.0 + 0.12 * depth) * (front ? frontShare : 1.0);
        if (r > 0.05)
            cloud.addEllipse(c, r, r * 0.82);
    }
    if (cloud.isEmpty())
        return;
    const QRectF box = cloud.boundingRect();
    QLinearGradient g(0, box.top(), 0, box.bottom());
    // The bank sinks and its puffs shrink away to nothing; thinned to glass instead it would show as
    // a flat grey film on a dark desktop, so it keeps its shading and outline to the last.
    const qreal alpha = smooth(a / 0.08);
    g.setColorAt(0, QColor(255, 255, 255, int(250 * alpha)));
    g.setColorAt(0.55, QColor(0xe6, 0xec, 0xfc, int(245 * alpha)));
    g.setColorAt(1, QColor(0xa4, 0xb2, 0xe2, int(240 * alpha)));
    // Outlines under fills rather than a united path: the cloud changes every frame, and uniting
    // two dozen puffs each time costs more than the whole rest of the genie.
    // The last small puffs would be all outline: it thins with them.
    p.setPen(QPen(QColor(0x5a, 0x68, 0xa8, int(210 * alpha)), 2.4 * (0.35 + 0.65 * smooth(a / 0.45))));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cloud);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(cloud);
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

// Smoke for appearing and vanishing: 0 .. 1 bursts out over the whole figure, opaque at its full
// size so that the figure can come or go unseen under it; 1 .. 2 parts and thins away. Its puffs
// grow out one after another and churn, each shaded as a ball, so that it billows rather than
// standing as one cut-out; a soft light rim keeps it bright on a dark desktop. The dark outline
// goes first as it parts so that no edge lies across the figure.
void drawSmoke(QPainter &p, qreal amount)
{
    if (amount <= 0.001 || amount >= 1.999)
        return;
    const qreal burst = std::min(amount, 1.0);
    const qreal drift = amount > 1.0 ? smooth(amount - 1.0) : 0.0;
    // Parting, the puffs fly apart and shrink away while still solid, and thin out only at the end:
    // a thin veil of white over a dark desktop would look a dull grey.
    const qreal alpha = amount <= 1.0 ? std::min(1.0, amount * 2.5) : 1.0 - smooth((drift - 0.8) / 0.2);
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
        // The middle bursts first, the outer puffs follow; all are full at 1, so that the figure is
        // covered whole there.
        const qreal lag = 0.25 * std::min(1.0, std::hypot(puff.x, puff.y + 20.0) / 60.0);
        const qreal grow = smooth((burst - lag) / (1.0 - lag));
        const qreal spread = 0.35 + 0.65 * grow;
        // Each puff rolls round its place as the smoke billows, less so once it is full.
        const qreal roll = 2.0 * kPi * (0.6 * amount + i * 0.37);
        const qreal churn = 3.0 * (1.0 - burst) + 2.5 * drift;
        const QPointF c(puff.x * spread * (1.0 + 1.0 * drift) + churn * std::cos(roll),
                        puff.y * spread * (1.0 + 0.2 * drift) - 10.0 * drift + churn * std::sin(roll));
        // They shrink at different rates, so that it comes apart in pieces.
        const qreal shrink = 0.85 + 0.15 * ((i * 7) % 5) / 4.0;
        const qreal r = puff.r * (0.2 + 0.8 * grow) * (1.0 - shrink * drift);
        placed[i] = {c, r};
        smoke.addEllipse(c, r, r);
    }
    if (drift <= 0.0) {
        // While it gathers, nothing may show through the gaps between the puffs: they are filled
        // with the shape spanning the puffs' centres, which lies inside them at its edges.
        std::array<QPointF, kPuffs.size()> centres{};
        for (size_t i = 0; i < placed.size(); ++i)
            centres[i] = placed[i].c;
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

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

// Props and small effects tied to the figure: scroll, quill, lightbulb, sparkles, sleep.

namespace genie {

// ---- props ------------------------------------------------------------------------------------

void drawScroll(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    // Below kClosed the scroll is rolled up: a tube in the left hand that fades as it is tucked
    // away. Above it, it unrolls toward the right; the left roller stays in the left hand.
    constexpr qreal kClosed = 0.1;
    const qreal open = smooth((amount - kClosed) / (1.0 - kClosed));
    const qreal half = 2.6 + 17.4 * open;
    const QPointF palm = rig.wrist[0] + rig.handDir[0] * 5.0;
    const qreal cx = palm.x() + half;
    const qreal top = palm.y() - 14.0;
    const qreal bottom = top + 25.0;
    p.save();
    p.setOpacity(p.opacity() * clamp01(amount / kClosed));
    if (open > 0.001) {
        QPainterPath sheet;
        sheet.addRect(QRectF(cx - half, top + 1, 2 * half, bottom - top - 2));
        fillOutlined(p, sheet, verticalGradient(top, bottom, kParchment, QColor(0xe8, 0xd2, 0x9a)), 1.1);
        // Lines of writing, broken into words and dark enough to read as writing at 1x; they run
        // from roller to roller however far it is open, the last one short.
        p.save();
        p.setClipPath(sheet);
        p.setPen(QPen(QColor(0x5a, 0x3a, 0x1c, 215), 1.1, Qt::SolidLine, Qt::RoundCap));
        const qreal left = cx - half + 4.0;
        const qreal width = std::max(0.0, 2 * half - 8.0);
        static constexpr std::array<std::array<qreal, 4>, 4> kWords{
            {{0.0, 0.34, 0.44, 1.0}, {0.0, 0.58, 0.68, 0.9}, {0.0, 0.22, 0.32, 1.0}, {0.0, 0.46, 0.0, 0.0}}};
        for (int i = 0; i < 4; ++i) {
            const qreal y = top + 5.5 + i * 4.6;
            for (int w = 0; w < 4; w += 2) {
                const auto &word = kWords[size_t(i)];
                if (word[size_t(w + 1)] > word[size_t(w)])
                    p.drawLine(QPointF(left + width * word[size_t(w)], y),
                               QPointF(left + width * word[size_t(w + 1)], y));
            }
        }
        p.restore();
    }
    // The rollers stand out past the sheet at both ends, so that they show above and below the
    // fists holding them, each with a wooden knob.
    for (int s = 0; s < 2; ++s) {
        const qreal x = cx + sideSign(s) * half;
        QPainterPath roll;
        roll.addRoundedRect(QRectF(x - 2.8, top - 2.5, 5.6, bottom - top + 5), 2.6, 2.6);
        fillOutlined(p, roll, verticalGradient(top, bottom, kParchment, kParchmentDark), 1.1);
        if (open > 0.001) {
            // The turn of the sheet round the roller, on the side it comes off.
            p.setPen(QPen(kParchmentDark, 0.9));
            p.drawLine(QPointF(x - sideSign(s) * 1.2, top), QPointF(x - sideSign(s) * 1.2, bottom));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(kSashDark);
        p.drawEllipse(QPointF(x, top - 3.4), 1.9, 1.4);
        p.drawEllipse(QPointF(x, bottom + 3.4), 1.9, 1.4);
    }
    // Rolled up it is tied with a red ribbon above the fist, so that it reads as a scroll and not a
    // pale stick; the ribbon is gone by the time it has opened a little.
    const qreal tied = 1.0 - clamp01(open * 5.0);
    if (tied > 0.001) {
        p.save();
        p.setOpacity(p.opacity() * tied);
        QPainterPath ribbon;
        ribbon.addRoundedRect(QRectF(cx - half - 3.0, top + 2.5, 2 * half + 6.0, 3.4), 1.2, 1.2);
        fillOutlined(p, ribbon, QBrush(kSash), 0.8);
        p.restore();
    }
    p.restore();
}

void drawQuill(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    const QPointF nib = rig.wrist[1] + rig.handDir[1] * 8.0;
    p.save();
    // It fades in the hand rather than shrinking to a dot.
    p.setOpacity(p.opacity() * clamp01(amount * 2.5));
    p.translate(nib);
    // Leaning away from the face, feather up and out to the side.
    p.rotate(48.0);
    const qreal size = 0.85 * (0.7 + 0.3 * smooth(amount));
    p.scale(size, size);
    // Pointing down at the page; the feather rises behind the hand. Red, so that it shows on the
    // parchment.
    QPainterPath feather;
    feather.moveTo(0, -4);
    feather.cubicTo(-6, -12, -5, -24, 1, -30);
    feather.cubicTo(5, -24, 5, -12, 0, -4);
    feather.closeSubpath();
    fillOutlined(p, feather, verticalGradient(-30, -4, QColor(0xf0, 0x6a, 0x74), kSash), 1.0);
    p.setPen(QPen(kSashDark, 0.8));
    for (int i = 0; i < 5; ++i) {
        const qreal y = -9.0 - i * 4.0;
        p.drawLine(QPointF(0.2, y), QPointF(-3.2, y + 2.6));
        p.drawLine(QPointF(0.2, y), QPointF(3.0, y + 2.4));
    }
    p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 2), QPointF(0.6, -27));
    p.setPen(QPen(kGoldDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 2.5), QPointF(0, -3));
    p.restore();
}

void drawLightbulb(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = std::max(0.0, amount);
    // Above and to the right, clear of the topknot's curl.
    const QPointF c(16.0, rig.neck.y() - 64.0);
    p.save();
    p.translate(c);
    p.scale(a, a);
    p.setOpacity(p.opacity() * clamp01(amount * 2.0));
    QRadialGradient glow(QPointF(0, 0), 20);
    glow.setColorAt(0, QColor(0xff, 0xf3, 0x8a, 190));
    glow.setColorAt(1, QColor(0xff, 0xf3, 0x8a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(0, 0), 20, 20);
    p.setPen(QPen(QColor(0xff, 0xc8, 0x2a), 1.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        const qreal ang = rad(-180.0 + 30.0 * i);
        const QPointF d(std::cos(ang), std::sin(ang));
        p.drawLine(d * 12.5, d * (15.5 + 1.5 * (i % 2)));
    }
    QPainterPath bulb;
    bulb.moveTo(-3.2, 8);
    bulb.cubicTo(-4, 4, -9, 1, -9, -4);
    bulb.cubicTo(-9, -10, -4.5, -12, 0, -12);
    bulb.cubicTo(4.5, -12, 9, -10, 9, -4);
    bulb.cubicTo(9, 1, 4, 4, 3.2, 8);
    bulb.closeSubpath();
    QRadialGradient glass(QPointF(-2.5, -6), 13);
    glass.setColorAt(0, QColor(0xff, 0xff, 0xee));
    glass.setColorAt(0.6, QColor(0xff, 0xf0, 0x7a));
    glass.setColorAt(1, QColor(0xf5, 0xb8, 0x20));
    fillOutlined(p, bulb, glass, 1.2);
    p.setPen(QPen(QColor(0xc0, 0x70, 0x10), 0.9));
    p.setBrush(Qt::NoBrush);
    QPainterPath filament;
    filament.moveTo(-2.2, 7);
    filament.lineTo(-2.2, 0);
    filament.quadTo(-1, -3, 0, 0);
    filament.quadTo(1, -3, 2.2, 0);
    filament.lineTo(2.2, 7);
    p.drawPath(filament);
    QPainterPath base;
    base.addRoundedRect(QRectF(-3.6, 8, 7.2, 5.5), 1.2, 1.2);
    fillOutlined(p, base, verticalGradient(8, 13.5, QColor(0xd8, 0xd8, 0xe0), QColor(0x80, 0x80, 0x90)), 1.0);
    p.setPen(QPen(QColor(0x60, 0x60, 0x70), 0.8));
    p.drawLine(QPointF(-3.4, 10), QPointF(3.4, 10));
    p.drawLine(QPointF(-3.4, 12), QPointF(3.4, 12));
    p.restore();
}

void drawStar(QPainter &p, const QPointF &c, qreal r, const QColor &color)
{
    QPainterPath star;
    star.moveTo(c + QPointF(0, -r));
    star.quadTo(c, c + QPointF(r, 0));
    star.quadTo(c, c + QPointF(0, r));
    star.quadTo(c, c + QPointF(-r, 0));
    star.quadTo(c, c + QPointF(0, -r));
    star.closeSubpath();
    p.setPen(QPen(QColor(0xb0, 0x80, 0x10, color.alpha()), 0.7));
    p.setBrush(color);
    p.drawPath(star);
}

void drawSparkles(QPainter &p, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = clamp01(amount);
    const qreal phase = cyclePhase(amount);
    constexpr int kCount = 7;
    for (int i = 0; i < kCount; ++i) {
        // One full turn per cycle, so that the end of a cycle is its beginning.
        const qreal ang = 2.0 * kPi * (qreal(i) / kCount + phase) + 0.4;
        const qreal ring = (44.0 + 8.0 * std::sin(i * 2.3)) * (0.55 + 0.45 * a);
        const QPointF c(std::cos(ang) * ring, -26.0 + std::sin(ang) * ring * 0.85);
        const qreal twinkle = 0.6 + 0.4 * std::sin(2.0 * kPi * phase * 2.0 + i * 1.7);
        const qreal r = (3.0 + 2.5 * ((i * 37) % 5) / 4.0) * a * twinkle;
        QColor color = (i % 3 == 0) ? QColor(0xff, 0xff, 0xff) : QColor(0xff, 0xe4, 0x5c);
        color.setAlphaF(float(0.95 * a));
        drawStar(p, c, r, color);
    }
}

void drawSleep(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = clamp01(amount);
    const qreal phase = cyclePhase(amount);
    QFont font;
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    for (int i = 0; i < 3; ++i) {
        // Each "z" rises, grows and fades; they follow one another a third of a cycle apart.
        const qreal u = std::fmod(phase + i / 3.0, 1.0);
        const QPointF at(16.0 + u * 22.0 + std::sin(u * kPi * 2) * 3.0, rig.neck.y() - 24.0 - u * 40.0);
        const qreal size = 9.0 + 9.0 * u;
        const qreal alpha = a * std::min(1.0, u * 5.0) * (1.0 - std::max(0.0, u - 0.7) / 0.3);
        QPainterPath z;
        font.setPixelSize(std::max(1, int(std::lround(size * 2.0))));
        z.addText(QPointF(0, 0), font, QStringLiteral("z"));
        p.save();
        p.translate(at);
        p.scale(0.5, 0.5);
        p.setPen(QPen(QColor(0x17, 0x23, 0x52, int(220 * alpha)), 2.0));
        p.setBrush(QColor(0xff, 0xff, 0xff, int(255 * alpha)));
        p.drawPath(z);
        p.restore();
    }
}

} // namespace genie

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

// The body: the smoky tail, the torso with its vest and sash, the arms and hands.

namespace genie {

// ---- tail -------------------------------------------------------------------------------------

QPointF tailSpine(qreal u, qreal swing)
{
    // A gentle S that ends in a curl to the viewer's right; the swing sways it and sends a ripple
    // down its length.
    const qreal sway = swing * 15.0 * std::pow(u, 1.4);
    const qreal ripple = 3.5 * u * std::sin(2.0 * kPi * u * 1.2 - swing * 2.6);
    const qreal x = -7.0 * std::sin(kPi * u) + 9.0 * u * u + sway + ripple;
    const qreal y = 48.0 * u;
    return QPointF(x, y);
}

void drawTail(QPainter &p, const Pose &pose)
{
    const qreal swing = pose[Channel::TailSwing];
    constexpr int kSteps = 26;
    QVector<QPointF> left, right;
    for (int i = 0; i <= kSteps; ++i) {
        const qreal u = qreal(i) / kSteps;
        const QPointF c = tailSpine(u, swing);
        const QPointF ahead =
            tailSpine(std::min(1.0, u + 0.02), swing) - tailSpine(std::max(0.0, u - 0.02), swing);
        const qreal len = std::hypot(ahead.x(), ahead.y());
        const QPointF n = len > 0 ? QPointF(-ahead.y() / len, ahead.x() / len) : QPointF(1, 0);
        // Full at the waist, a soft bulge, then a wisp; the wobble makes the edge read as smoke.
        const qreal bulge = 1.0 + 0.25 * std::sin(kPi * std::min(1.0, u * 1.8));
        const qreal w =
            13.0 * std::pow(1.0 - u, 0.85) * bulge * (1.0 + 0.07 * std::sin(u * 23.0 + swing * 3.0)) + 0.6;
        left.append(c - n * w);
        right.append(c + n * w);
    }
    QPainterPath path;
    path.moveTo(QPointF(-13.5, -1));
    for (int i = 1; i < left.size(); ++i)
        path.lineTo(left[i]);
    // The wisp ends in a little curl.
    const QPointF tip = tailSpine(1.0, swing);
    path.cubicTo(tip + QPointF(5, 3), tip + QPointF(8, -4), tip + QPointF(3, -6));
    path.cubicTo(tip + QPointF(1, -5), tip + QPointF(1.5, -2), tip);
    for (int i = int(right.size()) - 2; i >= 1; --i)
        path.lineTo(right[i]);
    path.lineTo(QPointF(13.5, -1));
    path.closeSubpath();

    QLinearGradient g(0, 0, 0, 52);
    g.setColorAt(0.0, kSkin);
    g.setColorAt(0.55, kSkinLight);
    QColor end = kSkinLight;
    end.setAlpha(150);
    g.setColorAt(1.0, end);
    QLinearGradient outline(0, 0, 0, 52);
    outline.setColorAt(0.0, kOutline);
    QColor faded = kOutline;
    faded.setAlpha(120);
    outline.setColorAt(1.0, faded);
    QPen pen(QBrush(outline), kOutlineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(g);
    p.drawPath(path);

    // Swirls inside the smoke.
    QPen swirl(QColor(255, 255, 255, 110), 1.3);
    swirl.setCapStyle(Qt::RoundCap);
    p.setPen(swirl);
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        QPainterPath s;
        const qreal off = k == 0 ? -4.0 : 4.5;
        const qreal u0 = k == 0 ? 0.18 : 0.42;
        const qreal u1 = k == 0 ? 0.45 : 0.72;
        for (int i = 0; i <= 10; ++i) {
            const qreal u = u0 + (u1 - u0) * i / 10.0;
            const QPointF c = tailSpine(u, swing) + QPointF(off * (1.0 - u), 0);
            if (i == 0)
                s.moveTo(c);
            else
                s.lineTo(c);
        }
        p.drawPath(s);
    }
}

// ---- torso ------------------------------------------------------------------------------------

QPainterPath torsoPath(qreal k)
{
    QVector<QPointF> half = {{-13.0, 2}, {-13.5, -6}, {-18.5, -17}, {-21, -24}, {-20, -30}, {-7, -33}};
    QVector<QPointF> pts;
    for (const QPointF &q : half)
        pts.append(QPointF(q.x(), q.y() * k));
    for (int i = int(half.size()) - 1; i >= 0; --i)
        pts.append(QPointF(-half[i].x(), half[i].y() * k));
    QPainterPath path;
    path.moveTo(pts[0]);
    for (int i = 1; i + 1 < pts.size(); i += 1) {
        const QPointF mid = (pts[i] + pts[i + 1]) / 2;
        path.quadTo(pts[i], mid);
    }
    path.lineTo(pts.constLast());
    path.closeSubpath();
    return path;
}

void drawTorso(QPainter &p, const Rig &rig)
{
    const qreal k = rig.bowK;
    const QPainterPath torso = torsoPath(k);
    QRadialGradient skin(QPointF(-6, -24 * k), 30);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.5, kSkin);
    skin.setColorAt(1, kSkinDark);
    fillOutlined(p, torso, skin);

    // Chest and belly, softly.
    p.setPen(QPen(QColor(kSkinDark.red(), kSkinDark.green(), kSkinDark.blue(), 140), 1.0, Qt::SolidLine,
                  Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath chest;
    chest.moveTo(-7, -20 * k);
    chest.quadTo(-3.5, -17 * k, 0, -19 * k);
    chest.moveTo(7, -20 * k);
    chest.quadTo(3.5, -17 * k, 0, -19 * k);
    chest.moveTo(-1, -9 * k);
    chest.quadTo(0, -8 * k, 1, -9 * k);
    p.drawPath(chest);

    // An open vest: two panels clipped to the torso, gold along the front edges.
    p.save();
    p.setClipPath(torso);
    for (int s = 0; s < 2; ++s) {
        const qreal m = sideSign(s);
        QPainterPath vest;
        vest.moveTo(m * 40, -40 * k);
        vest.lineTo(m * 8, -40 * k);
        vest.lineTo(m * 8, -33 * k);
        vest.cubicTo(QPointF(m * 9.5, -22 * k), QPointF(m * 5, -10 * k), QPointF(m * 7.5, 3));
        vest.lineTo(m * 40, 3);
        vest.closeSubpath();
        QLinearGradient g(m * 6, 0, m * 22, 0);
        g.setColorAt(0, kVest);
        g.setColorAt(1, kVestDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(vest);
        QPainterPath trim;
        trim.moveTo(m * 8, -34 * k);
        trim.cubicTo(QPointF(m * 9.5, -22 * k), QPointF(m * 5, -10 * k), QPointF(m * 7.5, 3));
        p.setPen(QPen(kGold, 2.2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trim);
        // A little embroidered dot on each panel.
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawEllipse(QPointF(m * 14, -16 * k), 1.4, 1.4);
    }
    p.restore();
    p.setPen(outlinePen());
    p.setBrush(Qt::NoBrush);
    p.drawPath(torso);
}

void drawSash(QPainter &p)
{
    QPainterPath band;
    band.moveTo(-15, -4);
    band.quadTo(0, -1, 15, -4);
    band.lineTo(15.5, 4);
    band.quadTo(0, 7.5, -15.5, 4);
    band.closeSubpath();
    fillOutlined(p, band, verticalGradient(-4, 6, kSash, kSashDark));
    p.setPen(QPen(kGold, 1.1));
    p.setBrush(Qt::NoBrush);
    QPainterPath stripe;
    stripe.moveTo(-15, 0.2);
    stripe.quadTo(0, 3.4, 15, 0.2);
    p.drawPath(stripe);

    // The knot and its two loose ends, hanging at the figure's left hip.
    QPainterPath ends;
    ends.moveTo(7, 4);
    ends.cubicTo(8, 9, 6, 13, 8, 17);
    ends.lineTo(11.5, 15.5);
    ends.cubicTo(10, 11, 12, 8, 10, 4);
    ends.closeSubpath();
    ends.moveTo(10, 4);
    ends.cubicTo(13, 8, 13, 11, 16, 14);
    ends.lineTo(18, 11);
    ends.cubicTo(15, 9, 15, 6, 12.5, 3);
    ends.closeSubpath();
    fillOutlined(p, ends, verticalGradient(3, 17, kSash, kSashDark), 1.2);
    QPainterPath knot;
    knot.addEllipse(QPointF(10, 2.5), 3.6, 3.2);
    fillOutlined(p, knot, kGold, 1.2);
}

// ---- arms and hands ---------------------------------------------------------------------------

// A hand as simple parts: a palm, fingers as round-ended bars, and for the cupped hand a curved
// shape. Kept as parts so each is outlined by drawing it a little larger in the outline colour,
// which is far cheaper than stroking the outline of their union.
struct HandParts
{
    struct Finger
    {
        QPointF a, b;
        qreal width;
    };
    QPointF palm;
    qreal palmRx = 0, palmRy = 0;
    QVarLengthArray<Finger, 5> fingers;
    QPainterPath cup;
};

HandParts handParts(Hand shape)
{
    // Local frame: x runs out of the wrist along the hand, +y is the thumb's side.
    HandParts h;
    auto finger = [&](QPointF a, QPointF b, qreal w) { h.fingers.append({a, b, w}); };
    auto palm = [&](QPointF c, qreal rx, qreal ry) {
        h.palm = c;
        h.palmRx = rx;
        h.palmRy = ry;
    };
    switch (shape) {
    case Hand::Open:
        palm(QPointF(5, 0), 5.2, 4.6);
        finger({8, -3.0}, {12.8, -4.4}, 2.6);
        finger({9, -1.0}, {14.2, -1.3}, 2.7);
        finger({9, 1.1}, {13.8, 1.5}, 2.6);
        finger({8, 3.0}, {11.8, 4.0}, 2.3);
        finger({3.5, 3.5}, {7.5, 7.0}, 2.7);
        break;
    case Hand::Fist:
        palm(QPointF(5.5, 0), 5.6, 5.0);
        finger({4, 3.8}, {8.5, 3.6}, 2.6);
        break;
    case Hand::Pointing:
        palm(QPointF(5.0, 0.5), 5.2, 4.8);
        finger({8, -1.8}, {16.5, -2.4}, 2.7);
        finger({4, 3.6}, {8, 4.2}, 2.6);
        break;
    case Hand::ThumbUp:
        // Upright, seen from the side: the curled fingers stacked toward +x, the thumb straight up.
        palm(QPointF(0, 0), 5.0, 5.6);
        for (int i = 0; i < 4; ++i) {
            const qreal y = -3.6 + i * 2.45;
            finger({1.0, y}, {5.4 - 0.25 * std::abs(i - 1.5), y}, 2.7);
        }
        finger({-2.2, -3.0}, {-1.6, -11.0}, 3.6);
        break;
    case Hand::Cupped: {
        // Fingers held together and curved round, as when catching a sound.
        h.cup.moveTo(1, -4.5);
        h.cup.cubicTo(8, -7.5, 15, -5, 14, 1.5);
        h.cup.cubicTo(13, 5.5, 9, 6, 8, 3.5);
        h.cup.cubicTo(9.5, 0.5, 6, -1, 2, 3.5);
        h.cup.closeSubpath();
        palm(QPointF(4, -0.5), 4.0, 4.2);
        finger({3, 3.5}, {6, 7.0}, 2.5);
        break;
    }
    case Hand::Loose:
        // Half-curled, the fingers short of their length and bent under, the thumb half out.
        palm(QPointF(5, 0.2), 5.4, 4.8);
        finger({8.2, -2.8}, {11.4, -2.3}, 2.6);
        finger({9.0, -0.7}, {12.0, 0.2}, 2.7);
        finger({8.6, 1.4}, {11.0, 2.6}, 2.5);
        finger({3.6, 3.6}, {7.0, 6.0}, 2.6);
        break;
    case Hand::PalmUp:
        // Seen from the side, -y up: a flat hand, fingers together and tips lifting a little, the
        // thumb along the top.
        palm(QPointF(5, 0.6), 5.4, 3.3);
        finger({8, 0.8}, {13.5, 0.2}, 3.6);
        finger({13.0, 0.4}, {15.2, -1.2}, 2.4);
        finger({3.5, -2.2}, {8.5, -3.6}, 2.3);
        break;
    }
    return h;
}

QPen barPen(const QBrush &brush, qreal width)
{
    QPen pen(brush, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The parts drawn as one shape: every part grown by the outline width in the outline colour,
// then every part in its fill, which leaves the outline only round the outside.
void drawHand(QPainter &p, const HandParts &h, const QBrush &fill, qreal outline)
{
    // A pale edge outside the outline first: a hand in front of the body, blue on blue, would
    // otherwise be lost at 1x.
    static const QBrush kHalo(QColor(0xe6, 0xef, 0xff, 150));
    for (int pass = 0; pass < 3; ++pass) {
        const bool halo = pass == 0;
        const bool edge = pass < 2;
        const QBrush brush = halo ? kHalo : edge ? QBrush(kOutline) : fill;
        const qreal grow = halo ? outline + 0.6 : edge ? outline : 0.0;
        if (!h.cup.isEmpty()) {
            QPen pen = edge ? outlinePen(2.0 * grow) : QPen(Qt::NoPen);
            if (halo)
                pen.setBrush(kHalo);
            p.setPen(pen);
            p.setBrush(brush);
            p.drawPath(h.cup);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawEllipse(h.palm, h.palmRx + grow, h.palmRy + grow);
        for (const HandParts::Finger &f : h.fingers) {
            p.setPen(barPen(brush, f.width + 2.0 * grow));
            p.drawLine(f.a, f.b);
        }
    }
}

void drawArm(QPainter &p, const Rig &rig, int side)
{
    const QPointF s = rig.shoulder[side];
    const QPointF e = rig.elbow[side];
    const QPointF w = rig.wrist[side];
    const QPointF d = rig.foreDir[side];

    // The limb as a thick bent line with a rounded shoulder, so the arm grows out of the body
    // rather than hanging off a corner; outlined by drawing it wider first.
    constexpr qreal kLimb = 8.5;
    const QPointF limb[] = {s, e, w};
    const QPointF shoulder = s + (e - s) * 0.1;
    QRadialGradient g(s + QPointF(-4, -4), 34);
    g.setColorAt(0, kSkinLight);
    g.setColorAt(0.45, kSkin);
    g.setColorAt(1, kSkinDark);
    for (int pass = 0; pass < 2; ++pass) {
        const QBrush brush = pass == 0 ? QBrush(kOutline) : QBrush(g);
        const qreal grow = pass == 0 ? kOutlineWidth : 0.0;
        p.setPen(barPen(brush, kLimb + 2.0 * grow));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(limb, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawEllipse(shoulder, 5.2 + grow, 5.2 + grow);
    }

    // A gold band round the upper arm and a broad cuff at the wrist.
    const QPointF ud = e - s;
    const qreal ul = std::hypot(ud.x(), ud.y());
    if (ul > 0) {
        const QPointF un = ud / ul;
        fillOutlined(p, capsule(s + un * 7.0, s + un * 9.5, 9.5, Qt::FlatCap), kGold, 1.1);
    }
    // A forearm pointing at the viewer is seen short, its cuff end-on as a wider ring, the hand
    // nearer and so a little larger, its fingers foreshortened with the forearm.
    const qreal forward = rig.forward[side];
    const qreal cuff = 6.0 * (1.0 - 0.55 * forward);
    QLinearGradient cuffShade(w - d * cuff, w);
    cuffShade.setColorAt(0, kGoldLight);
    cuffShade.setColorAt(1, kGoldDark);
    fillOutlined(p, capsule(w - d * cuff, w - d * 0.5, 11.0 + 2.0 * forward, Qt::FlatCap), cuffShade, 1.2);

    // The hand, in a frame along the bent wrist, mirrored so the thumb is on the inner side.
    const Hand shape = rig.hand[side];
    const QPointF hd = rig.handDir[side];
    const qreal flip = sideSign(side);
    p.save();
    p.translate(w);
    if (shape == Hand::ThumbUp) {
        // Level whatever the forearm does, knuckles toward the arm's own side, and larger: pushed
        // toward the viewer.
        p.translate(hd * 5.5);
        p.scale(1.3 * flip, 1.3);
    } else {
        const qreal angle = std::atan2(hd.y(), hd.x()) * 180.0 / kPi;
        p.rotate(angle);
        // A palm turned up keeps its face up whichever way the hand points.
        const qreal up = std::cos(rad(angle)) >= 0.0 ? 1.0 : -1.0;
        const qreal near = 1.0 + 0.12 * forward;
        p.scale(near * (1.0 - 0.35 * forward), near * (shape == Hand::PalmUp ? up : flip));
    }
    QRadialGradient hg(QPointF(3, -3), 14);
    hg.setColorAt(0, kSkinLight);
    hg.setColorAt(1, kSkin);
    drawHand(p, handParts(shape), hg, 1.3);
    p.setPen(QPen(kSkinDark, 0.9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (shape) {
    case Hand::Fist:
    case Hand::Pointing:
        p.drawLine(QPointF(9.0, -2.5), QPointF(9.6, 0));
        p.drawLine(QPointF(9.0, 1.8), QPointF(9.6, 0.5));
        break;
    case Hand::ThumbUp:
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(1.5, -2.4 + i * 2.45), QPointF(4.6, -2.4 + i * 2.45));
        p.drawLine(QPointF(-3.0, -9.6), QPointF(-0.8, -9.8));
        break;
    case Hand::Open: {
        QPainterPath crease;
        crease.moveTo(3.0, 2.6);
        crease.quadTo(5.5, 0.5, 8.0, -2.2);
        p.drawPath(crease);
        break;
    }
    case Hand::PalmUp:
        p.setPen(Qt::NoPen);
        p.setBrush(kSkinLight);
        p.drawEllipse(QPointF(6.5, -0.9), 4.2, 1.2);
        break;
    case Hand::Loose:
        p.drawLine(QPointF(8.6, -1.6), QPointF(9.2, 0.4));
        break;
    case Hand::Cupped:
        break;
    }
    p.restore();
}

} // namespace genie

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

// The rig: where the shoulders, elbows and wrists stand in a pose; and the painting helpers.

namespace genie {

// Turns a pose into joint positions and directions, and supplies the easing, angle and path
// helpers that the drawing code shares. makeRig works outward from the shoulder, each joint placed
// from the one before, with armDirection converting angles to vectors. The helpers keep no state
// of their own, but those taking a painter change its transform, pen or brush, so callers save and
// restore around them.
qreal rad(qreal deg)
{
    return deg * kPi / 180.0;
}

qreal clamp01(qreal v)
{
    return std::clamp(v, 0.0, 1.0);
}

// An effect's amount carries two things: up to 1 it is strength and the phase stays at 0; above 1
// the fraction is the place in the cycle, so 2.25 gives 0.25.
qreal cyclePhase(qreal v)
{
    return v > 1.0 ? v - std::floor(v) : 0.0;
}

// Clamping first lets callers pass a raw ratio from outside 0 to 1; 0.25 eases to about 0.156.
qreal smooth(qreal t)
{
    t = clamp01(t);
    return t * t * (3.0 - 2.0 * t);
}

void turn(QPainter &p, qreal degrees)
{
    if (std::fabs(degrees) > 1e-3)
        p.rotate(degrees);
}

void squash(QPainter &p, qreal sx)
{
    if (std::fabs(sx - 1.0) > 1e-4)
        p.scale(sx, 1.0);
}

QPen outlinePen(qreal width)
{
    QPen pen(kOutline, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &brush, qreal width)
{
    p.setPen(outlinePen(width));
    p.setBrush(brush);
    p.drawPath(path);
}

QPainterPath capsule(const QPointF &a, const QPointF &b, qreal width, Qt::PenCapStyle cap)
{
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QLinearGradient verticalGradient(qreal top, qreal bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

qreal sideSign(int side)
{
    return side == 0 ? -1.0 : 1.0;
}

// Zero degrees hangs straight down and positive angles swing outward on either side, so 90 on side
// 0 gives (-1, 0).
QPointF armDirection(int side, qreal degrees)
{
    return QPointF(sideSign(side) * std::sin(rad(degrees)), std::cos(rad(degrees)));
}

Rig makeRig(const Pose &pose, const Skeleton &skeleton)
{
    Rig r;
    const qreal bow = std::clamp(qreal(pose[Channel::Bow]), -30.0, 90.0);
    r.bowSin = std::sin(rad(bow));
    // Leaning either way shortens the upper body: a bow of 90 gives 0.68, one of -30 gives 0.95.
    r.bowK = 1.0 - 0.32 * std::max(0.0, r.bowSin) + 0.1 * std::min(0.0, r.bowSin);
    r.neck = QPointF(0, kNeckY * r.bowK);

    const Channel shoulders[2] = {Channel::LeftShoulder, Channel::RightShoulder};
    const Channel elbows[2] = {Channel::LeftElbow, Channel::RightElbow};
    const Channel hands[2] = {Channel::LeftHand, Channel::RightHand};
    const Channel wrists[2] = {Channel::LeftWrist, Channel::RightWrist};
    for (int s = 0; s < 2; ++s) {
        r.shoulder[s] = QPointF(sideSign(s) * skeleton.shoulderX, skeleton.shoulderY * r.bowK);
        const qreal a = pose[shoulders[s]] + skeleton.restShoulder;
        // Bending the elbow subtracts from the upper arm's angle: 90 at the shoulder less 90
        // leaves the forearm hanging straight down.
        const qreal f = a - (pose[elbows[s]] + skeleton.restElbow);
        r.elbow[s] = r.shoulder[s] + armDirection(s, a) * skeleton.upperArm;
        r.foreDir[s] = armDirection(s, f);
        r.wrist[s] = r.elbow[s] + r.foreDir[s] * skeleton.forearmSeen(pose, s);
        r.forward[s] = std::clamp(qreal(pose[Skeleton::forwardChannel(s)]), 0.0, 1.0);
        r.handDir[s] = armDirection(s, f - pose[wrists[s]]);
        // Hand shapes are stored as numbers, so round to the nearest and clamp before the cast to
        // stay within the enum's range.
        r.hand[s] = Hand(std::clamp(int(std::lround(pose[hands[s]])), 0, int(Hand::Loose)));
    }
    return r;
}

} // namespace genie

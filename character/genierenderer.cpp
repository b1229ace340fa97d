#include "genierenderer.h"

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

namespace {

constexpr qreal kPi = 3.14159265358979323846;

qreal rad(qreal deg)
{
    return deg * kPi / 180.0;
}

qreal clamp01(qreal v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Effects cycle past 1 (see Pose): the fraction of 1 .. 2 is where they stand in their cycle.
qreal cyclePhase(qreal v)
{
    return v > 1.0 ? v - std::floor(v) : 0.0;
}

qreal smooth(qreal t)
{
    t = clamp01(t);
    return t * t * (3.0 - 2.0 * t);
}

const QColor kOutline(0x17, 0x23, 0x52);
const QColor kSkin(0x4c, 0x96, 0xe6);
const QColor kSkinLight(0x9a, 0xd0, 0xff);
const QColor kSkinDark(0x27, 0x5f, 0xb8);
const QColor kVest(0x86, 0x2c, 0xa8);
const QColor kVestDark(0x52, 0x15, 0x74);
const QColor kGold(0xf6, 0xc8, 0x3c);
const QColor kGoldLight(0xff, 0xee, 0xa0);
const QColor kGoldDark(0xa8, 0x72, 0x0c);
const QColor kSash(0xdd, 0x3f, 0x4c);
const QColor kSashDark(0x92, 0x1e, 0x33);
const QColor kHair(0x1c, 0x17, 0x30);
const QColor kMouth(0x5a, 0x12, 0x2a);
const QColor kTongue(0xe0, 0x6a, 0x84);
const QColor kParchment(0xf5, 0xe6, 0xbf);
const QColor kParchmentDark(0xc9, 0xa8, 0x6a);

// The figure in logical px at scale 1, origin at the waist, y down. Arms hang from the shoulders;
// the head turns about the neck.
constexpr qreal kShoulderX = 19.0;
constexpr qreal kShoulderY = -26.0;
constexpr qreal kUpperArm = 17.0;
constexpr qreal kForearm = 15.0;
// At rest (both arm channels 0) the arms hang relaxed: a little out, hands in by the hips.
constexpr qreal kRestShoulder = 12.0;
constexpr qreal kRestElbow = 28.0;
constexpr qreal kNeckY = -31.0;
constexpr qreal kHeadAboveNeck = 16.0;
constexpr qreal kHeadRx = 16.5;
constexpr qreal kHeadRy = 17.0;
constexpr qreal kOutlineWidth = 1.5;
// The waist sits a little below the frame's centre: raised arms, the lightbulb and the "z"s need
// more room above than the tail needs below.
constexpr qreal kAnchorBelowCentre = 10.0;

enum class Hand : int
{
    Open,
    Fist,
    Pointing,
    ThumbUp,
    Cupped
};

// Rotations and squashes too small to see are left out: a thousandth of a degree left over from
// blending would otherwise move the painter off its axis-aligned path and shift every edge a little.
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

QPen outlinePen(qreal width = kOutlineWidth)
{
    QPen pen(kOutline, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &brush, qreal width = kOutlineWidth)
{
    p.setPen(outlinePen(width));
    p.setBrush(brush);
    p.drawPath(path);
}

QPainterPath capsule(const QPointF &a, const QPointF &b, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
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

// Everything about the pose that more than one part of the drawing needs.
struct Rig
{
    qreal bowK = 1.0;   // how much of the torso's height is left after bowing
    qreal bowSin = 0.0; // how far forward the bow leans
    QPointF neck;
    QPointF shoulder[2];
    QPointF elbow[2];
    QPointF wrist[2];
    QPointF foreDir[2];
    Hand hand[2];
};

// side: 0 is the viewer's left arm, 1 the right.
qreal sideSign(int side)
{
    return side == 0 ? -1.0 : 1.0;
}

QPointF armDirection(int side, qreal degrees)
{
    return QPointF(sideSign(side) * std::sin(rad(degrees)), std::cos(rad(degrees)));
}

Rig makeRig(const Pose &pose)
{
    Rig r;
    const qreal bow = std::clamp(qreal(pose[Channel::Bow]), -30.0, 90.0);
    r.bowSin = std::sin(rad(bow));
    r.bowK = 1.0 - 0.45 * std::max(0.0, r.bowSin) + 0.1 * std::min(0.0, r.bowSin);
    r.neck = QPointF(0, kNeckY * r.bowK);
    const Channel shoulders[2] = {Channel::LeftShoulder, Channel::RightShoulder};
    const Channel elbows[2] = {Channel::LeftElbow, Channel::RightElbow};
    const Channel hands[2] = {Channel::LeftHand, Channel::RightHand};
    for (int s = 0; s < 2; ++s) {
        r.shoulder[s] = QPointF(sideSign(s) * kShoulderX, kShoulderY * r.bowK);
        const qreal a = pose[shoulders[s]] + kRestShoulder;
        const qreal f = a - (pose[elbows[s]] + kRestElbow);
        r.elbow[s] = r.shoulder[s] + armDirection(s, a) * kUpperArm;
        r.foreDir[s] = armDirection(s, f);
        r.wrist[s] = r.elbow[s] + r.foreDir[s] * kForearm;
        r.hand[s] = Hand(std::clamp(int(std::lround(pose[hands[s]])), 0, 4));
    }
    return r;
}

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

HandParts handParts(Hand shape, qreal sideFlip, const QPointF &localUp)
{
    // Local frame: x runs out of the wrist along the forearm, +y is the thumb's side.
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
    case Hand::ThumbUp: {
        palm(QPointF(5.0, 0), 5.0, 5.4);
        const QPointF up(localUp.x(), localUp.y() * sideFlip);
        const QPointF base(5.0 + up.x() * 3.0, up.y() * 3.0);
        finger(base, base + up * 6.5, 3.0);
        break;
    }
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
    for (int pass = 0; pass < 2; ++pass) {
        const bool edge = pass == 0;
        const QBrush brush = edge ? QBrush(kOutline) : fill;
        const qreal grow = edge ? outline : 0.0;
        if (!h.cup.isEmpty()) {
            p.setPen(edge ? outlinePen(2.0 * outline) : QPen(Qt::NoPen));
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
    QLinearGradient cuffShade(w - d * 6, w);
    cuffShade.setColorAt(0, kGoldLight);
    cuffShade.setColorAt(1, kGoldDark);
    fillOutlined(p, capsule(w - d * 6.0, w - d * 0.5, 11.0, Qt::FlatCap), cuffShade, 1.2);

    // The hand, in a frame along the forearm, mirrored so the thumb is on the inner side.
    const qreal angle = std::atan2(d.y(), d.x()) * 180.0 / kPi;
    const qreal flip = sideSign(side);
    p.save();
    p.translate(w);
    p.rotate(angle);
    p.scale(1.0, flip);
    // Screen "up" seen in the rotated frame, before the mirroring.
    const QPointF upLocal(-std::sin(rad(angle)), -std::cos(rad(angle)));
    QRadialGradient hg(QPointF(3, -3), 14);
    hg.setColorAt(0, kSkinLight);
    hg.setColorAt(1, kSkin);
    drawHand(p, handParts(rig.hand[side], flip, upLocal), hg, 1.3);
    if (rig.hand[side] == Hand::Fist || rig.hand[side] == Hand::Pointing || rig.hand[side] == Hand::ThumbUp) {
        // Knuckles.
        p.setPen(QPen(kSkinDark, 0.9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.0, -2.5), QPointF(9.6, 0));
        p.drawLine(QPointF(9.0, 1.8), QPointF(9.6, 0.5));
    }
    p.restore();
}

// ---- head -------------------------------------------------------------------------------------

struct Face
{
    qreal turn = 0;
    qreal nod = 0;
    qreal fx = 0; // where the features sit, following the turn and the nod
    qreal fy = 0;
};

void drawEar(QPainter &p, int side, const Face &face, qreal ears)
{
    const qreal m = sideSign(side);
    // Turning away tucks an ear behind the head; the other one comes round a little.
    const qreal away = std::max(0.0, m * face.turn);
    const qreal widthK = 1.0 - 0.75 * away;
    const QPointF base(m * (kHeadRx - 2.0) - face.turn * 2.0, 0.5 + face.fy * 0.3);
    const qreal reach = (8.0 + 9.0 * ears) * widthK;
    const qreal lift = 6.0 + 7.0 * ears;
    QPainterPath ear;
    ear.moveTo(base + QPointF(0, -5.5));
    ear.cubicTo(base + QPointF(m * reach * 0.5, -7), base + QPointF(m * reach * 0.85, -lift + 0.5),
                base + QPointF(m * reach, -lift));
    ear.cubicTo(base + QPointF(m * reach * 0.8, -lift * 0.3), base + QPointF(m * reach * 0.5, 6),
                base + QPointF(0, 6.0));
    ear.closeSubpath();
    QLinearGradient g(base, base + QPointF(m * reach, -lift));
    g.setColorAt(0, kSkin);
    g.setColorAt(1, kSkinLight);
    fillOutlined(p, ear, g, 1.3);
    QPainterPath inner;
    inner.moveTo(base + QPointF(m * 1.5, -2));
    inner.quadTo(base + QPointF(m * reach * 0.5, -3), base + QPointF(m * reach * 0.8, -lift * 0.8));
    p.setPen(QPen(kSkinDark, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(inner);
    if (side == 0) {
        // A small gold hoop on the lobe.
        p.setPen(QPen(kGoldDark, 2.0));
        p.drawEllipse(base + QPointF(m * 2.2 * widthK, 7.2), 2.2, 2.6);
        p.setPen(QPen(kGold, 1.2));
        p.drawEllipse(base + QPointF(m * 2.2 * widthK, 7.2), 2.2, 2.6);
    }
}

void drawTopknot(QPainter &p, const Face &face)
{
    const QPointF base(-face.turn * 3.0, -kHeadRy + 1.5 + face.nod * 2.5);
    // The tuft sweeps up and curls over to the viewer's right.
    QPainterPath hair;
    hair.moveTo(base + QPointF(-3.5, -2));
    hair.cubicTo(base + QPointF(-6, -12), base + QPointF(-2, -21), base + QPointF(6, -20));
    hair.cubicTo(base + QPointF(12, -19), base + QPointF(13, -12), base + QPointF(9, -10));
    hair.cubicTo(base + QPointF(10, -14), base + QPointF(6, -16), base + QPointF(3, -13));
    hair.cubicTo(base + QPointF(1, -10), base + QPointF(2.5, -5), base + QPointF(3.5, -2));
    hair.closeSubpath();
    QLinearGradient g(base + QPointF(-4, -20), base + QPointF(8, 0));
    g.setColorAt(0, QColor(0x4a, 0x3f, 0x78));
    g.setColorAt(1, kHair);
    fillOutlined(p, hair, g, 1.2);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shine;
    shine.moveTo(base + QPointF(-2.5, -6));
    shine.cubicTo(base + QPointF(-3.5, -13), base + QPointF(0, -18), base + QPointF(5, -18));
    p.drawPath(shine);
    // The gold band holding it.
    QPainterPath band;
    band.addRoundedRect(QRectF(base + QPointF(-4.5, -4), QSizeF(9, 4.5)), 1.6, 1.6);
    fillOutlined(p, band, verticalGradient(base.y() - 4, base.y() + 0.5, kGoldLight, kGoldDark), 1.1);
}

void drawEyes(QPainter &p, const Pose &pose, const Face &face)
{
    const qreal gx = std::clamp(qreal(pose[Channel::GazeX]), -1.0, 1.0);
    const qreal gy = std::clamp(qreal(pose[Channel::GazeY]), -1.0, 1.0);
    const qreal lids[2] = {clamp01(pose[Channel::LidLeft]), clamp01(pose[Channel::LidRight])};
    for (int s = 0; s < 2; ++s) {
        const qreal m = sideSign(s);
        // The eye on the far side of a turn narrows and draws in.
        const qreal far = std::max(0.0, -m * face.turn);
        const qreal near = std::max(0.0, m * face.turn);
        const qreal rx = 3.7 * (1.0 - 0.35 * far + 0.08 * near);
        const qreal ry = 4.7;
        const QPointF c(face.fx + m * (6.2 - 1.6 * far + 0.4 * near), -2.0 + face.fy);
        QPainterPath eye;
        eye.addEllipse(c, rx, ry);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(eye);

        p.save();
        p.setClipPath(eye);
        const QPointF pupil = c + QPointF(gx * rx * 0.5 + face.turn * 0.6, gy * ry * 0.45);
        p.setBrush(kHair);
        p.drawEllipse(pupil, 2.6, 3.0);
        p.setBrush(Qt::white);
        p.drawEllipse(pupil + QPointF(-0.8, -1.0), 0.8, 0.8);
        // The upper lid comes down over the eye; skin above its lash line.
        const qreal lid = lids[s];
        if (lid > 0.001) {
            const qreal edge = c.y() - ry + 2.0 * ry * lid * 1.05;
            QPainterPath cover;
            cover.addRect(QRectF(c.x() - rx - 1, c.y() - ry - 1, 2 * rx + 2, edge - (c.y() - ry - 1)));
            p.setBrush(kSkin);
            p.drawPath(cover);
            p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(c.x() - rx, edge), QPointF(c.x() + rx, edge));
        }
        p.restore();
        // Nearly shut, the outline gives way to a lash curve that smiles along with the mouth.
        const qreal shut = smooth((lid - 0.75) / 0.25);
        p.setBrush(Qt::NoBrush);
        if (shut < 1.0) {
            QPen pen = outlinePen(1.2);
            QColor fading = pen.color();
            fading.setAlphaF(float(1.0 - shut));
            pen.setColor(fading);
            p.setPen(pen);
            p.drawPath(eye);
        }
        if (shut > 0.0) {
            const qreal smile = pose[Channel::Smile];
            const qreal edge = c.y() - ry + 2.0 * ry * std::min(1.0, lid * 1.05);
            QPainterPath curve;
            curve.moveTo(QPointF(c.x() - rx, edge - 0.3 * ry * shut));
            curve.quadTo(QPointF(c.x(), edge + shut * (1.5 - std::max(0.0, smile) * 4.5)),
                         QPointF(c.x() + rx, edge - 0.3 * ry * shut));
            QColor ink = kOutline;
            ink.setAlphaF(float(shut));
            p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(curve);
        }
    }
}

void drawBrows(QPainter &p, const Pose &pose, const Face &face)
{
    const qreal brows[2] = {pose[Channel::BrowLeft], pose[Channel::BrowRight]};
    const qreal worry = clamp01(pose[Channel::Worry]);
    for (int s = 0; s < 2; ++s) {
        const qreal m = sideSign(s);
        const qreal far = std::max(0.0, -m * face.turn);
        const qreal b = std::clamp(brows[s], -1.0, 1.5);
        const qreal baseY = -9.5 + face.fy - std::max(0.0, b) * 3.5;
        const qreal cx = face.fx + m * (6.2 - 1.6 * far);
        const qreal half = 4.2 * (1.0 - 0.3 * far);
        // A frown pulls the inner end down; worry lifts it.
        const qreal inner = baseY + std::max(0.0, -b) * 3.0 - worry * 3.2;
        const qreal outer = baseY - std::max(0.0, -b) * 0.8 + worry * 1.2;
        const qreal arch = 1.6 + std::max(0.0, b) * 1.0 - worry * 1.0;
        QPainterPath brow;
        brow.moveTo(cx - m * half, inner);
        brow.quadTo(QPointF(cx, (inner + outer) / 2 - arch), QPointF(cx + m * half, outer));
        p.setPen(QPen(kHair, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(brow);
    }
}

void drawMouth(QPainter &p, const Pose &pose, const Face &face)
{
    const qreal open = clamp01(pose[Channel::MouthOpen]);
    const qreal width = std::clamp(qreal(pose[Channel::MouthWidth]), -1.0, 1.0);
    // A genie at ease wears a faint smile.
    const qreal smile = std::clamp(qreal(pose[Channel::Smile]) + 0.25, -1.0, 1.25);
    const qreal teeth = clamp01(pose[Channel::Teeth]);
    const QPointF c(face.fx * 1.05, 8.5 + face.fy);
    const qreal half = 4.6 * (1.0 + 0.45 * width) * (1.0 - 0.2 * std::fabs(face.turn));
    const qreal lift = smile * 2.6;
    const qreal h = 0.6 + 7.5 * open;
    const QPointF l = c + QPointF(-half, -lift);
    const QPointF r = c + QPointF(half, -lift);

    if (open < 0.04) {
        QPainterPath line;
        line.moveTo(l);
        line.quadTo(c + QPointF(0, smile * 2.2), r);
        p.setPen(QPen(kOutline, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        if (smile > 0.3) {
            // Dimples at the corners.
            p.setPen(QPen(kSkinDark, 1.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(l + QPointF(-0.8, -0.9), l + QPointF(-0.2, 0.6));
            p.drawLine(r + QPointF(0.8, -0.9), r + QPointF(0.2, 0.6));
        }
        return;
    }
    // A round mouth is as tall as it is wide; a wide one is a flatter oval.
    const qreal roundness = std::max(0.0, -width);
    QPainterPath mouth;
    mouth.moveTo(l);
    mouth.cubicTo(l + QPointF(half * 0.3, -h * 0.35 * (0.4 + roundness) + smile * 0.8),
                  r + QPointF(-half * 0.3, -h * 0.35 * (0.4 + roundness) + smile * 0.8), r);
    mouth.cubicTo(r + QPointF(0, h * 0.7 + smile * 0.5), l + QPointF(0, h * 0.7 + smile * 0.5), l);
    mouth.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kMouth);
    p.drawPath(mouth);
    p.save();
    p.setClipPath(mouth);
    const QRectF box = mouth.boundingRect();
    if (open > 0.25) {
        p.setBrush(kTongue);
        p.drawEllipse(QPointF(c.x(), box.bottom()), half * 0.7, h * 0.35);
    }
    if (teeth > 0.01) {
        QColor white(255, 255, 255, int(255 * teeth));
        p.setBrush(white);
        p.drawRect(QRectF(box.left(), box.top() - 1, box.width(), 1.0 + std::min(2.6, h * 0.45)));
    }
    p.restore();
    p.setPen(outlinePen(1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

void drawGoatee(QPainter &p, const Pose &pose, const Face &face)
{
    const qreal open = clamp01(pose[Channel::MouthOpen]);
    const QPointF c(face.fx * 0.85, kHeadRy - 1.5 + open * 1.5 + face.fy * 0.3);
    QPainterPath beard;
    beard.moveTo(c + QPointF(-2.4, -1.2));
    beard.quadTo(c + QPointF(0, -0.2), c + QPointF(2.4, -1.2));
    beard.quadTo(c + QPointF(1.6, 2.5), c + QPointF(1.6, 5.5));
    beard.quadTo(c + QPointF(0.2, 4.0), c + QPointF(-0.8, 3.6));
    beard.quadTo(c + QPointF(-1.6, 1.5), c + QPointF(-2.4, -1.2));
    beard.closeSubpath();
    fillOutlined(p, beard, kHair, 1.0);
}

void drawBinoculars(QPainter &p, const Face &face, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = smooth(amount);
    p.save();
    p.setOpacity(p.opacity() * clamp01(amount * 2.5));
    // They rise from the chest to the eyes as they are revealed.
    p.translate(face.fx, -2.0 + face.fy + (1.0 - a) * 26.0);
    p.scale(0.6 + 0.4 * a, 0.6 + 0.4 * a);
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    body.addRoundedRect(QRectF(-12.5, -6, 10.5, 12), 3, 3);
    body.addRoundedRect(QRectF(2, -6, 10.5, 12), 3, 3);
    body.addRect(QRectF(-3, -2.5, 6, 4));
    fillOutlined(p, body.simplified(),
                 verticalGradient(-6, 6, QColor(0x4a, 0x4a, 0x58), QColor(0x1c, 0x1c, 0x26)), 1.2);
    for (int s = 0; s < 2; ++s) {
        const QPointF lc(sideSign(s) * 7.2, 0);
        QRadialGradient glass(lc + QPointF(-1.2, -1.2), 5);
        glass.setColorAt(0, QColor(0xc8, 0xf0, 0xff));
        glass.setColorAt(0.5, QColor(0x3b, 0x86, 0xc4));
        glass.setColorAt(1, QColor(0x10, 0x2a, 0x4a));
        p.setPen(QPen(kGold, 1.2));
        p.setBrush(glass);
        p.drawEllipse(lc, 4.0, 4.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(lc + QPointF(-1.4, -1.5), 1.0, 1.0);
    }
    p.restore();
}

void drawHead(QPainter &p, const Pose &pose, const Rig &rig)
{
    Face face;
    face.turn = std::clamp(qreal(pose[Channel::HeadTurn]), -1.0, 1.0);
    face.nod = std::clamp(qreal(pose[Channel::HeadNod]) + 0.9 * std::max(0.0, rig.bowSin), -1.0, 1.5);
    face.fx = face.turn * 6.5;
    face.fy = face.nod * 4.5;

    p.save();
    p.translate(rig.neck);
    turn(p, pose[Channel::HeadTilt]);
    // Bowing brings the head forward and down, so it looks a touch larger.
    const qreal forward = std::max(0.0, rig.bowSin);
    p.translate(face.turn * 1.5, -kHeadAboveNeck + forward * 5.0 + face.nod * 1.0);
    p.scale(1.0 + 0.06 * forward, 1.0 + 0.06 * forward);

    // Neck, behind the head.
    QPainterPath neck;
    neck.addRoundedRect(QRectF(-5.0, 10, 10, 10), 3, 3);
    fillOutlined(p, neck, kSkin);

    const qreal ears = clamp01(pose[Channel::Ears]);
    drawEar(p, 0, face, ears);
    drawEar(p, 1, face, ears);
    drawTopknot(p, face);

    QPainterPath head;
    // Round crown, full cheeks, a softly pointed chin.
    head.moveTo(0, -kHeadRy);
    head.cubicTo(9, -kHeadRy, kHeadRx, -9, kHeadRx, -1);
    head.cubicTo(kHeadRx, 7, 9, kHeadRy, 0, kHeadRy);
    head.cubicTo(-9, kHeadRy, -kHeadRx, 7, -kHeadRx, -1);
    head.cubicTo(-kHeadRx, -9, -9, -kHeadRy, 0, -kHeadRy);
    head.closeSubpath();
    QRadialGradient skin(QPointF(-5 + face.fx * 0.4, -7), 24);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.5, kSkin);
    skin.setColorAt(1, kSkinDark);
    fillOutlined(p, head, skin);

    p.save();
    p.setClipPath(head);
    const qreal blush = clamp01(pose[Channel::Blush]);
    if (blush > 0.01) {
        for (int s = 0; s < 2; ++s) {
            const QPointF cc(face.fx + sideSign(s) * 9.0, 5.0 + face.fy);
            QRadialGradient g(cc, 4.5);
            g.setColorAt(0, QColor(0xff, 0x6f, 0xa8, int(200 * blush)));
            g.setColorAt(1, QColor(0xff, 0x6f, 0xa8, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(cc, 4.5, 3.2);
        }
    }
    drawEyes(p, pose, face);
    drawBrows(p, pose, face);
    // Nose: a small hook that shows which way the head faces.
    QPainterPath nose;
    const QPointF nc(face.fx * 1.25, 3.0 + face.fy);
    nose.moveTo(nc + QPointF(-0.6, -3));
    nose.quadTo(nc + QPointF(1.8 + face.turn * 1.5, 0.5), nc + QPointF(-1.0, 1.2));
    p.setPen(QPen(kSkinDark, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    drawMouth(p, pose, face);
    p.restore();
    drawGoatee(p, pose, face);
    drawBinoculars(p, face, pose[Channel::Binoculars]);
    p.restore();
}

// ---- props ------------------------------------------------------------------------------------

void drawScroll(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = smooth(amount);
    const qreal half = 3.0 + 17.0 * a;
    const qreal top = -23.0 * rig.bowK;
    const qreal bottom = top + 25.0;
    p.save();
    p.setOpacity(p.opacity() * clamp01(amount * 3.0));
    QPainterPath sheet;
    sheet.addRect(QRectF(-half, top + 1, 2 * half, bottom - top - 2));
    fillOutlined(p, sheet, verticalGradient(top, bottom, kParchment, QColor(0xe8, 0xd2, 0x9a)), 1.1);
    // Lines of writing show once there is room for them.
    p.save();
    p.setClipPath(sheet);
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x2a, 170), 0.9, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const qreal y = top + 5.0 + i * 3.8;
        const qreal len = 26.0 - (i % 2) * 6.0 - (i == 4 ? 10.0 : 0.0);
        p.drawLine(QPointF(-13.0, y), QPointF(-13.0 + len, y));
    }
    p.restore();
    for (int s = 0; s < 2; ++s) {
        const qreal x = sideSign(s) * half;
        QPainterPath roll;
        roll.addRoundedRect(QRectF(x - 2.6, top - 1.5, 5.2, bottom - top + 3), 2.4, 2.4);
        fillOutlined(p, roll, verticalGradient(top, bottom, kParchment, kParchmentDark), 1.1);
        p.setPen(Qt::NoPen);
        p.setBrush(kSashDark);
        p.drawEllipse(QPointF(x, top - 2.2), 1.6, 1.2);
        p.drawEllipse(QPointF(x, bottom + 2.2), 1.6, 1.2);
    }
    p.restore();
}

void drawQuill(QPainter &p, const Rig &rig, qreal amount)
{
    if (amount <= 0.001)
        return;
    const qreal a = smooth(amount);
    const QPointF nib = rig.wrist[1] + rig.foreDir[1] * 8.0;
    p.save();
    p.setOpacity(p.opacity() * clamp01(amount * 3.0));
    p.translate(nib);
    // Leaning away from the face, feather up and out to the side.
    p.rotate(48.0);
    p.scale(a * 0.85, a * 0.85);
    // Pointing down at the page; the feather rises behind the hand.
    QPainterPath feather;
    feather.moveTo(0, -4);
    feather.cubicTo(-6, -12, -5, -24, 1, -30);
    feather.cubicTo(5, -24, 5, -12, 0, -4);
    feather.closeSubpath();
    fillOutlined(p, feather, verticalGradient(-30, -4, Qt::white, QColor(0xd8, 0xe4, 0xf4)), 1.0);
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xc0), 0.8));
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
    const QPointF c(11.0, rig.neck.y() - 58.0);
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
        const qreal r = puff.radius * (0.4 + 0.6 * rise) * (1.0 + 0.12 * depth) * (front ? frontShare : 1.0);
        if (r > 0.05)
            cloud.addEllipse(c, r, r * 0.82);
    }
    if (cloud.isEmpty())
        return;
    const QRectF box = cloud.boundingRect();
    QLinearGradient g(0, box.top(), 0, box.bottom());
    const qreal alpha = smooth(a / 0.5);
    g.setColorAt(0, QColor(255, 255, 255, int(250 * alpha)));
    g.setColorAt(0.55, QColor(0xe6, 0xec, 0xfc, int(245 * alpha)));
    g.setColorAt(1, QColor(0xa4, 0xb2, 0xe2, int(240 * alpha)));
    // Outlines under fills rather than a united path: the cloud changes every frame, and uniting
    // two dozen puffs each time costs more than the whole rest of the genie.
    p.setPen(QPen(QColor(0x5a, 0x68, 0xa8, int(210 * alpha)), 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cloud);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(cloud);
}

// Smoke for appearing and vanishing: 0 .. 1 billows up over the figure, 1 .. 2 drifts apart.
void drawSmoke(QPainter &p, qreal amount, bool front)
{
    if (amount <= 0.001 || amount >= 1.999)
        return;
    const qreal grow = smooth(std::min(amount, 1.0));
    const qreal drift = amount > 1.0 ? smooth(amount - 1.0) : 0.0;
    const qreal alpha = (amount <= 1.0 ? std::min(1.0, amount * 1.6) : 1.0 - drift);
    static const std::array<Puff, 13> kPuffs = {{{0.0, -2, 20},
                                                 {0.8, -30, 16},
                                                 {1.6, 10, 18},
                                                 {2.4, -48, 14},
                                                 {3.2, 28, 17},
                                                 {4.0, -16, 19},
                                                 {4.8, 2, 17},
                                                 {5.6, -38, 15},
                                                 {0.4, 34, 14},
                                                 {2.0, -62, 12},
                                                 {3.6, 44, 12},
                                                 {5.2, -56, 12},
                                                 {2.8, 16, 15}}};
    QPainterPath smoke;
    for (int i = 0; i < int(kPuffs.size()); ++i) {
        const Puff &puff = kPuffs[i];
        const bool isFront = i % 2 == 0;
        if (isFront != front)
            continue;
        const qreal spread = 12.0 + 20.0 * grow + 26.0 * drift;
        const QPointF c(std::sin(puff.angle) * spread, puff.height * (0.5 + 0.5 * grow) - 22.0 * drift);
        const qreal r = puff.radius * (0.25 + 0.75 * grow) * (1.0 + 0.35 * drift);
        smoke.addEllipse(c, r, r);
    }
    // One billowing outline rather than a heap of bubbles.
    smoke.setFillRule(Qt::WindingFill);
    smoke = smoke.simplified();
    const QRectF box = smoke.boundingRect();
    QRadialGradient g(box.center() + QPointF(-box.width() * 0.2, -box.height() * 0.25),
                      std::max(box.width(), box.height()) * 0.75);
    g.setColorAt(0, QColor(0xfa, 0xf6, 0xff, int(240 * alpha)));
    g.setColorAt(0.6, QColor(0xcf, 0xc4, 0xe8, int(230 * alpha)));
    g.setColorAt(1, QColor(0x9a, 0x8c, 0xc4, int(220 * alpha)));
    // Only the front puffs are outlined: rings inside the puff would read as bubbles.
    if (front)
        p.setPen(QPen(QColor(0x6e, 0x60, 0xa0, int(200 * alpha)), 1.2));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(smoke);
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

void drawFigure(QPainter &p, const Pose &pose)
{
    const Rig rig = makeRig(pose);
    drawTail(p, pose);
    drawTorso(p, rig);
    drawSash(p);
    drawHead(p, pose, rig);
    drawScroll(p, rig, pose[Channel::Scroll]);
    drawArm(p, rig, 0);
    drawArm(p, rig, 1);
    drawQuill(p, rig, pose[Channel::Quill]);
}

} // namespace

void GenieRenderer::paint(QPainter &painter, const Pose &pose, const QSizeF &frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform base = painter.worldTransform();
    const QPointF anchor(frame.width() / 2 + pose[Channel::BodyX],
                         frame.height() / 2 + kAnchorBelowCentre + pose[Channel::BodyY]);
    const qreal scale = std::max(0.0, qreal(pose[Channel::Scale]));
    const qreal opacity = clamp01(pose[Channel::Opacity]);

    // Effects stay upright round the figure whichever way it leans or spins. Smoke keeps its own
    // size while the genie shrinks away into it or grows out of it.
    painter.translate(anchor);
    const QTransform unscaled = painter.worldTransform();
    drawSmoke(painter, pose[Channel::Smoke], false);
    if (std::fabs(scale - 1.0) > 1e-4)
        painter.scale(scale, scale);
    drawTrail(painter, pose[Channel::TrailX], pose[Channel::TrailY]);
    drawCloud(painter, pose[Channel::Cloud], false);

    if (opacity > 0.002 && scale > 0.001) {
        const QTransform effects = painter.worldTransform();
        turn(painter, pose[Channel::BodyRotation]);
        squash(painter, std::clamp(qreal(pose[Channel::ScaleX]), -2.0, 2.0));
        if (opacity >= 0.998) {
            drawFigure(painter, pose);
        } else {
            // Fading as one piece, so that overlapping parts do not show through each other: the
            // figure goes to a layer the size of the frame, as sharp as the device.
            const QPaintDevice *device = painter.device();
            const qreal zoom = std::sqrt(std::fabs(base.determinant()));
            const qreal density = (device ? device->devicePixelRatioF() : 1.0) * std::max(1.0, zoom);
            QImage layer((frame * density).toSize(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(density);
            layer.fill(Qt::transparent);
            {
                QPainter lp(&layer);
                lp.setRenderHint(QPainter::Antialiasing);
                lp.setWorldTransform(painter.worldTransform() * base.inverted());
                drawFigure(lp, pose);
            }
            painter.save();
            painter.setWorldTransform(base);
            painter.setOpacity(painter.opacity() * opacity);
            painter.drawImage(QRectF(QPointF(0, 0), frame), layer);
            painter.restore();
        }
        painter.setWorldTransform(effects);
    }

    drawCloud(painter, pose[Channel::Cloud], true);
    {
        const QTransform scaled = painter.worldTransform();
        painter.setWorldTransform(unscaled);
        drawSmoke(painter, pose[Channel::Smoke], true);
        painter.setWorldTransform(scaled);
    }
    const Rig rig = makeRig(pose);
    drawLightbulb(painter, rig, pose[Channel::Lightbulb]);
    drawSleep(painter, rig, pose[Channel::Sleep]);
    drawSparkles(painter, pose[Channel::Sparkles]);
    painter.restore();
}

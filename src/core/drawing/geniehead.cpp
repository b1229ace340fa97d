// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/genieparts.h"

#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

// The head: ears, topknot, eyes, brows, mouth, goatee, and the binoculars held to the eyes.

namespace genie {

// ---- head -------------------------------------------------------------------------------------

// How far the face turns round the head at a full headTurn: a three-quarter view, no further.
constexpr qreal kMaxYaw = 35.0 * kPi / 180.0;
// A brow raised past this opens the eye wide, as in surprise.
constexpr qreal kBrowPops = 1.0;

struct Face
{
    qreal turn = 0;
    qreal nod = 0;
    qreal yaw = 0; // radians the face has turned round the head, to the viewer's right positive
    qreal fy = 0;  // how far the features drop with the nod
    qreal tip = 0; // 0 .. 1: deep in a bow the crown turns toward the viewer

    // Features lie on the head's curve: one `at` radians round from the middle of the face, on a
    // circle of radius r seen from above, lands here across the head...
    qreal across(qreal at, qreal r) const { return r * std::sin(at + yaw); }
    // ...and shows this share of its width, so the features crowd and narrow toward the far side.
    qreal facing(qreal at) const { return std::cos(at + yaw); }
};

// The eyes and brows sit this far round the face, on a circle of this radius.
constexpr qreal kEyeRadius = 13.5;
constexpr qreal kChinRadius = 9.0;
// From this sine of the bow on the crown turns toward the viewer, fully by kDeepBowFull.
constexpr qreal kDeepBowFrom = 0.25;
constexpr qreal kDeepBowFull = 0.85;
const qreal kEyeAt = std::asin(6.2 / kEyeRadius);

// An eye's width for a feature seen at a slant: never thinner than a third.
qreal eyeWidthFactor(const Face &face, qreal at)
{
    return (0.3 + 0.7 * face.facing(at)) / (0.3 + 0.7 * std::cos(at));
}

QPointF earBaseInHead(int side, const Face &face)
{
    return QPointF(sideSign(side) * (kHeadRx - 2.0) - face.turn * 2.0, 0.5 + face.fy * 0.3);
}

void drawEar(QPainter &p, int side, const Face &face, qreal ears)
{
    const qreal m = sideSign(side);
    // Turning away tucks an ear behind the head; the other one comes round a little.
    const qreal away = std::max(0.0, m * face.turn);
    const qreal widthK = 1.0 - 0.75 * away;
    const QPointF base = earBaseInHead(side, face);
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
    const QPointF base(-face.turn * 3.0, -kHeadRy + 1.5 + face.nod * 2.5 + face.tip * 4.0);
    // With the crown toward the viewer the tuft points at them too, and is seen short.
    p.save();
    if (face.tip > 0.0) {
        p.translate(base);
        p.scale(1.0, 1.0 - 0.25 * face.tip);
        p.translate(-base);
    }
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
    p.restore();
}

void drawEyes(QPainter &p, const Pose &pose, const Face &face)
{
    const qreal gx = std::clamp(qreal(pose[Channel::GazeX]), -1.0, 1.0);
    const qreal gy = std::clamp(qreal(pose[Channel::GazeY]), -1.0, 1.0);
    const qreal lids[2] = {clamp01(pose[Channel::LidLeft]), clamp01(pose[Channel::LidRight])};
    const qreal brows[2] = {pose[Channel::BrowLeft], pose[Channel::BrowRight]};
    for (int s = 0; s < 2; ++s) {
        const qreal m = sideSign(s);
        const qreal at = m * kEyeAt;
        const qreal widthK = eyeWidthFactor(face, at);
        // A brow raised high opens its eye: more white round a smaller pupil.
        const qreal pop = smooth((brows[s] - kBrowPops) / 0.3);
        const qreal rx = 3.7 * widthK * (1.0 + 0.15 * pop);
        const qreal ry = 4.7 * (1.0 + 0.18 * pop);
        const QPointF c(face.across(at, kEyeRadius), -2.0 + face.fy - 0.6 * pop);
        QPainterPath eye;
        eye.addEllipse(c, rx, ry);
        // The upper lid comes down over the eye: only what lies below its lash line is drawn, so
        // the head's own skin stands for the lid and a shut eye leaves no trace of its white.
        const qreal lid = lids[s];
        const qreal edge = c.y() - ry + 2.0 * ry * lid * 1.05;
        // Nearly shut, the outline gives way to a lash curve that smiles along with the mouth. It
        // has taken over while a sliver of the eye still shows under the lid, so a closing eye
        // is never an outline round nothing.
        const qreal shut = smooth((lid - 0.6) / 0.2);
        if (edge < c.y() + ry) {
            p.save();
            if (lid > 0.001)
                p.setClipRect(QRectF(c.x() - rx - 1, edge, 2 * rx + 2, c.y() + ry + 1 - edge), Qt::IntersectClip);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPath(eye);
            p.setClipPath(eye, Qt::IntersectClip);
            const qreal pupilK = 1.0 - 0.3 * pop;
            const qreal pupilRy = 3.0 * pupilK;
            QPointF pupil = c + QPointF(gx * rx * 0.5 + face.turn * rx * 0.25, gy * ry * 0.45);
            // The lid pushes the pupil down ahead of it: some of it shows under the lash line
            // however high the eye looks.
            pupil.setY(std::min(std::max(pupil.y(), edge + 2.6 - pupilRy), c.y() + ry));
            p.setBrush(kHair);
            p.drawEllipse(pupil, 2.6 * pupilK * std::min(1.0, widthK * 1.15), pupilRy);
            p.setBrush(Qt::white);
            p.drawEllipse(pupil + QPointF(-0.8, -1.0) * pupilK, 0.8, 0.8);
            p.restore();
        }
        if (lid > 0.001) {
            p.save();
            p.setClipPath(eye, Qt::IntersectClip);
            p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(c.x() - rx, edge), QPointF(c.x() + rx, edge));
            p.restore();
        }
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
            curve.quadTo(QPointF(c.x(), edge + shut * (1.5 - std::max(0.0, smile) * 5.5)),
                         QPointF(c.x() + rx, edge - 0.3 * ry * shut));
            QColor ink = kOutline;
            ink.setAlphaF(float(shut));
            // Happy closed eyes read at 1x only with a firm line.
            p.setPen(QPen(ink, 1.4 + 0.4 * std::max(0.0, smile), Qt::SolidLine, Qt::RoundCap));
            p.drawPath(curve);
        }
    }
}

// The top of the head's outline above x, in the head's frame; far above it off the head.
qreal crownAbove(const QPolygonF &outline, qreal x)
{
    qreal top = 1e6;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        const QPointF a = outline[i];
        const QPointF b = outline[i + 1];
        if ((a.x() <= x) != (b.x() <= x))
            top = std::min(top, a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y()));
    }
    return top > 1e5 ? -1e6 : top;
}

// v, eased to a stop at cap instead of running past it.
qreal softCap(qreal v, qreal cap, qreal knee)
{
    if (cap <= 0.0)
        return cap;
    const qreal k = std::min(knee, cap);
    return v <= cap - k ? v : cap - k * std::exp(-(v - (cap - k)) / k);
}

// head: the head's outline as drawn this frame, which the brows keep under.
void drawBrows(QPainter &p, const Pose &pose, const Face &face, const QPainterPath &head)
{
    const qreal brows[2] = {pose[Channel::BrowLeft], pose[Channel::BrowRight]};
    const qreal worry = clamp01(pose[Channel::Worry]);
    const QPolygonF outline = head.toFillPolygon();
    for (int s = 0; s < 2; ++s) {
        const qreal m = sideSign(s);
        const qreal at = m * kEyeAt;
        const qreal b = std::clamp(brows[s], -1.0, 1.5);
        const qreal cx = face.across(at, kEyeRadius);
        const qreal half = 4.2 * eyeWidthFactor(face, at);
        // A frown pulls the inner end down; worry lifts it.
        const qreal low = -9.5 + face.fy;
        const qreal inner0 = low + std::max(0.0, -b) * 3.0 - worry * 3.2;
        const qreal outer0 = low - std::max(0.0, -b) * 0.8 + worry * 1.2;
        const qreal arch = 2.1 + std::max(0.0, b) * 1.0 - worry * 1.0;
        // Raised, the brow climbs the forehead only as far as the crown lets it: with the chin up
        // the features already sit high, and a brow above the outline would be cut away. Its
        // inner half keeps clear of the outline; the outer end may meet it at the temple, as it
        // does on a level head turned away.
        const qreal xi = cx - m * half;
        const qreal xo = cx + m * half;
        // Three quarters along, toward the temple.
        const qreal xm = cx + m * half * 0.5;
        const qreal ym = 0.0625 * inner0 + 0.375 * ((inner0 + outer0) / 2 - arch) + 0.5625 * outer0;
        const qreal room = std::min({inner0 - crownAbove(outline, xi) - 2.2,
                                     (inner0 + outer0) / 2 - arch / 2 - crownAbove(outline, cx) - 2.2,
                                     ym - crownAbove(outline, xm) - 1.0});
        const qreal raise = softCap(std::max(0.0, b) * 3.5, room, 0.5);
        const qreal inner = inner0 - raise;
        const qreal outer = outer0 - raise;
        QPainterPath brow;
        brow.moveTo(xi, inner);
        brow.quadTo(QPointF(cx, (inner + outer) / 2 - arch), QPointF(xo, outer));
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
    const qreal smile = std::clamp(qreal(pose[Channel::Smile]) + 0.4, -1.0, 1.25);
    const qreal teeth = clamp01(pose[Channel::Teeth]);
    const QPointF c(face.across(0, 13.0), 8.5 + face.fy);
    // Open mouths must read at 1x: a wide open one takes about a third of the face.
    const qreal half = 4.6 * (1.0 + (width > 0 ? 0.45 : 0.3) * width) * (1.0 + 0.2 * open);
    // Seen at a slant, the half on the far side is the shorter.
    const qreal halfL = half * (0.6 + 0.4 * face.facing(-0.5) / std::cos(0.5));
    const qreal halfR = half * (0.6 + 0.4 * face.facing(0.5) / std::cos(0.5));
    const qreal lift = smile * 2.6;
    const qreal h = 0.6 + 15.0 * open;
    const QPointF l = c + QPointF(-halfL, -lift);
    const QPointF r = c + QPointF(halfR, -lift);

    if (open < 0.04) {
        QPainterPath line;
        line.moveTo(l);
        line.quadTo(c + QPointF(0, smile * 2.2), r);
        p.setPen(QPen(kOutline, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
        if (smile > 0.55) {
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
    mouth.cubicTo(l + QPointF(halfL * 0.3, -h * 0.35 * (0.4 + roundness) + smile * 0.8),
                  r + QPointF(-halfR * 0.3, -h * 0.35 * (0.4 + roundness) + smile * 0.8), r);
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
        p.drawEllipse(QPointF(c.x(), box.bottom()), (halfL + halfR) * 0.35, h * 0.35);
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
    const QPointF c(face.across(0, kChinRadius), kHeadRy - 1.5 + open * 2.5 + face.fy * 0.3);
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
    p.translate(face.across(0, 12.0), -2.0 + face.fy + (1.0 - a) * 26.0);
    const qreal size = 1.35 * (0.6 + 0.4 * a);
    p.scale(size, size);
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

Face faceOf(const Pose &pose, const Rig &rig)
{
    Face face;
    face.turn = std::clamp(qreal(pose[Channel::HeadTurn]), -1.0, 1.0);
    face.nod = std::clamp(qreal(pose[Channel::HeadNod]) + 0.9 * std::max(0.0, rig.bowSin), -1.0, 1.5);
    face.yaw = face.turn * kMaxYaw;
    face.tip = std::clamp((rig.bowSin - kDeepBowFrom) / (kDeepBowFull - kDeepBowFrom), 0.0, 1.0);
    face.fy = face.nod * 4.5 + face.tip * 5.0;
    return face;
}

// From the head's own frame (its centre, tilted, nodded, bowed) to the figure's.
QTransform headTransform(const Pose &pose, const Rig &rig, const Face &face)
{
    QTransform t;
    t.translate(rig.neck.x(), rig.neck.y());
    const qreal tilt = pose[Channel::HeadTilt];
    if (std::fabs(tilt) > 1e-3)
        t.rotate(tilt);
    // Bowing brings the head forward and down, so it looks a touch larger. A nod carries the
    // whole head down (or up) a little and squashes it, not only the face.
    const qreal forward = std::max(0.0, rig.bowSin);
    // Seen from the front, a bow reads from the crown: the head comes down over the chest and is
    // foreshortened as its top turns toward the viewer, the face sinking toward the chin.
    t.translate(face.turn * 1.5,
                -kHeadAboveNeck + forward * 5.0 + face.tip * 3.0 + face.nod * (face.nod > 0 ? 2.5 : 3.0));
    const qreal squashK = 0.06 * std::min(1.0, std::fabs(face.nod));
    const qreal grow = 1.0 + 0.06 * forward;
    const qreal sx = grow * (1.0 + 0.3 * squashK);
    const qreal sy = grow * (1.0 - squashK) * (1.0 - 0.08 * face.tip);
    // As with turn(): a leftover too small to see must not move the painter off its plain path.
    if (std::fabs(sx - 1.0) > 1e-4 || std::fabs(sy - 1.0) > 1e-4)
        t.scale(sx, sy);
    return t;
}

// The outline seen at a slant: the chin swings toward the turn and the cheek on that side bulges
// past the round of the skull, under a flatter temple.
QPainterPath headOutline(const Face &face)
{
    const qreal chinX = face.across(0, kChinRadius);
    const qreal crownX = -face.turn * 1.0;
    const qreal right = std::max(0.0, face.turn);
    const qreal left = std::max(0.0, -face.turn);
    const qreal templeR = kHeadRx - 0.5 * right;
    const qreal templeL = -(kHeadRx - 0.5 * left);
    QPainterPath head;
    head.moveTo(crownX, -kHeadRy);
    head.cubicTo(crownX + 9, -kHeadRy, templeR, -9, templeR, -1);
    head.cubicTo(kHeadRx + 2.2 * right, 5, chinX + 9 - 2.0 * right, kHeadRy, chinX, kHeadRy);
    head.cubicTo(chinX - 9 + 2.0 * left, kHeadRy, -kHeadRx - 2.2 * left, 5, templeL, -1);
    head.cubicTo(templeL, -9, crownX - 9, -kHeadRy, crownX, -kHeadRy);
    head.closeSubpath();
    return head;
}

void drawHead(QPainter &p, const Pose &pose, const Rig &rig)
{
    const Face face = faceOf(pose, rig);

    p.save();
    p.setTransform(headTransform(pose, rig, face), true);

    // Neck, behind the head.
    QPainterPath neck;
    neck.addRoundedRect(QRectF(-5.0, 10, 10, 10), 3, 3);
    fillOutlined(p, neck, kSkin);

    const qreal ears = clamp01(pose[Channel::Ears]);
    drawEar(p, 0, face, ears);
    drawEar(p, 1, face, ears);
    drawTopknot(p, face);

    const QPainterPath head = headOutline(face);
    QRadialGradient skin(QPointF(-5 + face.across(0, 6.0), -7), 24);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.5, kSkin);
    skin.setColorAt(1, kSkinDark);
    fillOutlined(p, head, skin);

    p.save();
    p.setClipPath(head);
    const qreal blush = clamp01(pose[Channel::Blush]);
    if (blush > 0.01) {
        for (int s = 0; s < 2; ++s) {
            const qreal at = sideSign(s) * 0.64;
            const QPointF cc(face.across(at, 15.0), 5.0 + face.fy);
            QRadialGradient g(cc, 4.5);
            g.setColorAt(0, QColor(0xff, 0x6f, 0xa8, int(200 * blush)));
            g.setColorAt(1, QColor(0xff, 0x6f, 0xa8, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(cc, 4.5 * std::max(0.3, face.facing(at)), 3.2);
        }
    }
    drawEyes(p, pose, face);
    drawBrows(p, pose, face, head);
    // Nose: a small hook that shows which way the head faces; it stands out further at a slant.
    QPainterPath nose;
    const QPointF nc(face.across(0, 17.0), 3.0 + face.fy);
    nose.moveTo(nc + QPointF(-0.6 + face.turn * 0.4, -3));
    nose.quadTo(nc + QPointF(1.8 + face.turn * 3.5, 0.5), nc + QPointF(-1.0 + face.turn * 0.6, 1.2));
    p.setPen(QPen(kSkinDark, 1.3 + 0.3 * std::fabs(face.turn), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    drawMouth(p, pose, face);
    p.restore();
    drawGoatee(p, pose, face);
    // Deep in a bow the tuft points at the viewer, so it comes round in front of the crown.
    const qreal front = std::clamp((face.tip - 0.4) / 0.4, 0.0, 1.0);
    if (front > 0.0) {
        p.save();
        p.setOpacity(p.opacity() * front);
        drawTopknot(p, face);
        p.restore();
    }
    drawBinoculars(p, face, pose[Channel::Binoculars]);
    p.restore();
}

QPointF earBase(const Pose &pose, const Rig &rig, int side)
{
    const Face face = faceOf(pose, rig);
    return headTransform(pose, rig, face).map(earBaseInHead(side, face));
}

void drawEarsOverCups(QPainter &p, const Pose &pose, const Rig &rig)
{
    const qreal ears = clamp01(pose[Channel::Ears]);
    for (int s = 0; s < 2; ++s) {
        // A hand cupped behind an ear leaves the ear in front of it.
        if (rig.hand[s] != Hand::Cupped || QLineF(rig.wrist[s], earBase(pose, rig, s)).length() > 16.0)
            continue;
        const Face face = faceOf(pose, rig);
        p.save();
        p.setTransform(headTransform(pose, rig, face), true);
        drawEar(p, s, face, ears);
        p.restore();
    }
}

} // namespace genie

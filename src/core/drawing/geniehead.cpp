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

// The head: ears, topknot, eyes, brows, mouth, goatee, and the binoculars held to the eyes.

namespace genie {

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

} // namespace genie

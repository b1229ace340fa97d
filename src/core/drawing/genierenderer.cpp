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

using namespace genie;

namespace {

void drawFigure(QPainter &p, const Pose &pose, const Skeleton &skeleton)
{
    const Rig rig = makeRig(pose, skeleton);
    drawTail(p, pose);
    drawTorso(p, rig);
    drawSash(p);
    // A hand cupped behind an ear goes behind the head, so that the ear shows in front of it.
    bool behindHead[2];
    for (int s = 0; s < 2; ++s) {
        behindHead[s] = rig.hand[s] == Hand::Cupped && rig.wrist[s].y() < rig.neck.y();
        if (behindHead[s])
            drawArm(p, rig, s);
    }
    drawHead(p, pose, rig);
    drawScroll(p, rig, pose[Channel::Scroll]);
    for (int s = 0; s < 2; ++s) {
        if (!behindHead[s])
            drawArm(p, rig, s);
    }
    drawQuill(p, rig, pose[Channel::Quill]);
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
    const qreal opacity = clamp01(pose[Channel::Opacity]);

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
        if (opacity >= 0.998) {
            drawFigure(painter, pose, skeleton);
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
                drawFigure(lp, pose, skeleton);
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
        drawSmoke(painter, pose[Channel::Smoke]);
        painter.setWorldTransform(scaled);
    }
    const Rig rig = makeRig(pose, skeleton);
    drawLightbulb(painter, rig, pose[Channel::Lightbulb]);
    drawSleep(painter, rig, pose[Channel::Sleep]);
    drawSparkles(painter, pose[Channel::Sparkles]);
    painter.restore();
}

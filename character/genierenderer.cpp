#include "genierenderer.h"

#include <QPainter>
#include <QPainterPath>

void GenieRenderer::paint(QPainter &painter, const Pose &pose, const QSizeF &frame)
{
    // Placeholder figure until the real genie lands.
    painter.save();
    painter.setOpacity(pose[Channel::Opacity]);
    painter.translate(frame.width() / 2 + pose[Channel::BodyX], frame.height() / 2 + pose[Channel::BodyY]);
    painter.rotate(pose[Channel::BodyRotation] + pose[Channel::Bow] * 0.5);
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    painter.setPen(QPen(QColor(0x12, 0x2e, 0x6b), 2));
    painter.drawEllipse(QPointF(0, -30), 22, 22);
    painter.drawEllipse(QPointF(0, 20), 28, 36);
    painter.restore();
}

/*
 * Draws one pose of the figure in a small frameless window and lets the user drag it. setPose()
 * stores a new pose and schedules a repaint, and paintEvent() puts it on the screen. Without
 * translucency, updateMask() first renders the pose into m_frame and cuts the window to its
 * outline, so that picture and mask come from the same drawing. With translucency there is no mask
 * and each paint renders the pose afresh.
 */
#include "stage.h"

#include "genierenderer.h"
#include "logging.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

Stage::Stage(const QSize &frame, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_pose(Pose::rest()), m_translucent(translucent)
{
    setObjectName(QStringLiteral("Stage"));
    setWindowTitle(QStringLiteral("Genie"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_NoSystemBackground, m_translucent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(frame);
    // The mask is made at the window's size, so this has to follow setFixedSize().
    if (!m_translucent)
        updateMask();
}

void Stage::setPose(const Pose &pose)
{
    // An unchanged pose costs neither a new mask nor a repaint.
    if (pose == m_pose)
        return;
    m_pose = pose;
    if (!m_translucent)
        updateMask();
    update();
}

void Stage::updateMask()
{
    // Shape the window to the figure so no box shows where nothing blends.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read for the mask and moved away.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        GenieRenderer::paint(p, m_pose, QSizeF(size()));
    }
    const QBitmap mask = QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither));
    setMask(mask.isNull() ? QRegion(0, 0, 1, 1) : QRegion(mask));
    // The figure is drawn once a pose: the paint puts up this same picture.
    m_frame = std::move(image);
}

void Stage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_translucent) {
        // Source mode overwrites pixels instead of blending, so nothing of the previous pose shows
        // through.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!m_translucent && !m_frame.isNull()) {
        p.drawImage(0, 0, m_frame);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        GenieRenderer::paint(p, m_pose, QSizeF(size()));
    }
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        qCDebug(lcTiming) << "genie first frame";
    }
    Q_EMIT framePainted();
}

void Stage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A Wayland client cannot place its own windows; the compositor moves the genie instead.
        if (QGuiApplication::platformName().startsWith(u"wayland") && windowHandle() &&
            windowHandle()->startSystemMove())
            return;
        m_dragging = true;
        // Pressed at (510, 320) on a window at (500, 300), the offset is (10, 20); a move to (530,
        // 330) then puts the window at (520, 310).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void Stage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        Q_EMIT moved(pos());
    }
}

void Stage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        Q_EMIT dropped();
    }
}

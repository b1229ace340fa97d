// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stage.h"

#include "core/drawing/figureframe.h"
#include "core/character/logging.h"
#include "ui/inputshape.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Stage::Stage(const QSize &frame, const Skeleton &skeleton, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_pose(Pose::rest()), m_skeleton(skeleton), m_translucent(translucent)
{
    setObjectName(QStringLiteral("Stage"));
    setWindowTitle(QStringLiteral("Genie"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAttribute(Qt::WA_NoSystemBackground, m_translucent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(frame);
    // Drawn when first shown or painted: at start-up the greeting sets the first pose before the
    // window goes up, and a rest frame drawn here would only hold up the main window.
}

void Stage::setPose(const Pose &pose, bool repeats)
{
    if (pose == m_pose)
        return;
    m_pose = pose;
    drawFrame(repeats);
    update();
}

void Stage::forgetLoop()
{
    if (m_kept.empty())
        return;
    m_kept.clear();
    m_kept.shrink_to_fit();
#ifdef __GLIBC__
    // The kept frames come in pieces of many sizes that the heap would otherwise hold on to for
    // as long as the genie stands idle, which may be hours.
    malloc_trim(0);
#endif
}

void Stage::drawFrame(bool keep)
{
    const qreal dpr = devicePixelRatioF();
    if (keep) {
        for (const Kept &k : m_kept) {
            if (k.pose == m_pose && qFuzzyCompare(k.frame.image.devicePixelRatio(), dpr)) {
                present(k.frame);
                return;
            }
        }
    }
    // The shape cuts the window to the figure where nothing blends, and keeps the mouse to his
    // outline where something does.
    FigureFrame frame = FigureFrame::draw(m_pose, m_skeleton, size(), dpr, true);
    if (keep) {
        // Another loop, or another screen density: the frames kept so far will not come again.
        if (int(m_kept.size()) >= kMaxKeptFrames ||
            (!m_kept.empty() && !qFuzzyCompare(m_kept.front().frame.image.devicePixelRatio(), dpr)))
            m_kept.clear();
        frame = frame.cropped();
        m_kept.push_back({m_pose, frame});
    }
    present(std::move(frame));
}

void Stage::present(FigureFrame frame)
{
    if (!m_translucent)
        setMask(frame.shape.isEmpty() ? QRegion(0, 0, 1, 1) : frame.shape);
    m_shape = std::move(frame.shape);
    m_frame = std::move(frame.image);
    m_frameOffset = frame.offset;
    updateInputShape();
}

void Stage::updateInputShape()
{
    // A window cut by its mask takes the mouse only inside it already.
    if (!m_translucent || !windowHandle() || !windowHandle()->handle())
        return;
    const Applied now{windowHandle()->winId(), windowHandle()->devicePixelRatio(), m_shape};
    if (m_inputShape && m_inputShape->window == now.window && m_inputShape->dpr == now.dpr &&
        m_inputShape->shape == now.shape)
        return;
    if (InputShape::set(windowHandle(), m_shape))
        m_inputShape = now;
}

bool Stage::event(QEvent *event)
{
    // Sent before the window is mapped, so that it goes up cut to the figure.
    if (event->type() == QEvent::Show && m_frame.isNull())
        drawFrame();
    const bool handled = QWidget::event(event);
    // A new native window starts taking the mouse everywhere again.
    if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
        updateInputShape();
    return handled;
}

void Stage::paintEvent(QPaintEvent *)
{
    // Not drawn yet, or moved to a screen of another density since the pose was drawn.
    if (m_frame.isNull() || !qFuzzyCompare(m_frame.devicePixelRatio(), devicePixelRatioF()))
        drawFrame();
    QPainter p(this);
    // Blended by a compositor, the frame's clear pixels must clear the window too.
    if (m_translucent) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (m_frameOffset != QPoint() || m_frame.deviceIndependentSize() != QSizeF(size()))
            p.fillRect(rect(), Qt::transparent);
    }
    p.drawImage(m_frameOffset, m_frame);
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

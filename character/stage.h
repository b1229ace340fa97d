#pragma once

#include "pose.h"

#include <QImage>
#include <QWidget>

// The genie's own window: frameless, on top, transparent around the figure, never taking the
// keyboard focus. It paints whatever pose it is given; the performer decides the pose.
class Stage : public QWidget
{
    Q_OBJECT

public:
    Stage(const QSize &frame, bool translucent);

    void setPose(const Pose &pose);
    const Pose &pose() const { return m_pose; }

Q_SIGNALS:
    // The user dragged the genie to a new place.
    void moved(const QPoint &topLeft);
    // A frame has been drawn on the screen.
    void framePainted();
    // The user let go of the genie after dragging him.
    void dropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawFrame();

    Pose m_pose;
    bool m_translucent;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_paintedOnce = false;
    QImage m_frame; // the figure in m_pose, drawn once a pose and put up by every paint
};

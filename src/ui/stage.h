// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/drawing/figureframe.h"
#include "core/character/pose.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

// The genie's own window: frameless, on top, transparent around the figure, never taking the
// keyboard focus. It paints whatever pose it is given; the performer decides the pose.
class Stage : public QWidget
{
    Q_OBJECT

public:
    Stage(const QSize &frame, const Skeleton &skeleton, bool translucent);

    // repeats: the pose comes round again (a loop's frame), so its picture is worth keeping.
    void setPose(const Pose &pose, bool repeats = false);
    // Lets the kept pictures of a loop go, once nothing loops any more.
    void forgetLoop();
    int keptFrames() const { return int(m_kept.size()); }
    // Enough for the longest loop at the stage's frame rate.
    static constexpr int kMaxKeptFrames = 128;
    const Pose &pose() const { return m_pose; }

Q_SIGNALS:
    // The user dragged the genie to a new place.
    void moved(const QPoint &topLeft);
    // A frame has been drawn on the screen.
    void framePainted();
    // The user let go of the genie after dragging him.
    void dropped();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawFrame(bool keep = false);
    // Makes frame the one painted, with its shape when nothing blends.
    void present(FigureFrame frame);
    // Lets clicks beside the figure through to what lies below, sending the shape only when it changed.
    void updateInputShape();

    Pose m_pose;
    Skeleton m_skeleton;
    bool m_translucent;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_paintedOnce = false;
    QImage m_frame; // the figure in m_pose, drawn once a pose and put up by every paint
    QPoint m_frameOffset; // where m_frame sits, in logical pixels
    QRegion m_shape; // the figure's outline in m_frame, in logical pixels
    struct Applied
    {
        WId window;
        qreal dpr;
        QRegion shape;
    };
    std::optional<Applied> m_inputShape; // what the X server was last told
    struct Kept
    {
        Pose pose;
        FigureFrame frame;
    };
    std::vector<Kept> m_kept; // a loop's frames, drawn once each
};

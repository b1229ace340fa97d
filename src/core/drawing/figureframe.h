// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/pose.h"
#include "core/character/skeleton.h"

#include <QImage>
#include <QRegion>
#include <QSize>

// One drawn frame of the genie: the picture at the screen's density and, for a window that no
// compositor blends, the shape to cut that window to. Plain images and regions, so any thread may
// make one; showing it is the stage's business.
struct FigureFrame
{
    QImage image; // premultiplied, devicePixelRatio set
    QRegion shape; // logical pixels where the figure is at least half opaque; empty unless asked for
    QPoint offset; // where image's top left sits in the frame, in logical pixels

    // Draws pose into a frame of the given logical size. Blocks until done.
    static FigureFrame draw(const Pose &pose, const Skeleton &skeleton, const QSize &frame, qreal dpr,
                            bool withShape);
    // The same frame with its clear margins cut off, for keeping: a third of the memory or less.
    // Left whole at a fractional density, where a cut could not fall on whole logical pixels.
    FigureFrame cropped() const;
    // The logical pixels of image whose alpha is at least half, as few rectangles as rows allow.
    static QRegion shapeOf(const QImage &image);
};

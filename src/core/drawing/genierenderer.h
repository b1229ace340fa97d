// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/pose.h"
#include "core/character/skeleton.h"

#include <QSizeF>

class QPainter;

// Draws the genie in a given pose with vector paths. Knows nothing of animations or time: the
// same pose always gives the same picture, at any device pixel ratio.
namespace GenieRenderer {

// Paints into the rectangle (0, 0, frame) of the painter's logical coordinates; the painter
// is expected to have antialiasing on and a transparent background. The arms are drawn with
// the character's bones, the same ones its poses were blended with.
void paint(QPainter &painter, const Pose &pose, const QSizeF &frame, const Skeleton &skeleton);

} // namespace GenieRenderer

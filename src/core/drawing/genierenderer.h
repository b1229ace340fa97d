#pragma once

#include "core/character/pose.h"

#include <QSizeF>

class QPainter;

// Draws the genie in a given pose with vector paths. Knows nothing of animations or time: the
// same pose always gives the same picture, at any device pixel ratio.
namespace GenieRenderer {

// Paints into the rectangle (0, 0, frame) of the painter's logical coordinates; the painter
// is expected to have antialiasing on and a transparent background.
void paint(QPainter &painter, const Pose &pose, const QSizeF &frame);

} // namespace GenieRenderer

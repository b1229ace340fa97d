// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/pose.h"

// How far the drawn genie moves between two poses, in logical pixels at scale 1: an upper bound
// per channel from the figure's proportions, the largest over all channels. Lets slow idle motion
// be drawn only when a change would show, instead of on every frame.
namespace PoseMotion {

// Pixels the farthest point of the figure moves per unit of the channel (per degree for angles).
float pixelsPerUnit(Channel c);
// Largest movement from a to b; a change of hand shape counts as a whole new picture.
float pixels(const Pose &a, const Pose &b);

} // namespace PoseMotion

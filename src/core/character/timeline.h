#pragma once

#include "core/character/characterfile.h"

// Where an animation stands at a given time: picks the two keyframes around t and eases between
// them. Looping animations wrap back to their loop point.
namespace Timeline {

Pose sample(const Animation &animation, qint64 t);
float ease(Easing easing, float t);
// Time within the animation after wrapping loops; t itself for one that does not loop.
qint64 localTime(const Animation &animation, qint64 t);

} // namespace Timeline

#pragma once

#include "core/character/characterfile.h"

// Where an animation stands at a given time: picks the two keyframes around t and eases between
// them. Looping animations wrap back to their loop point.
class Timeline
{
public:
    static Pose sample(const Animation &animation, qint64 t);
    static float ease(Easing easing, float t);
    // Time within the animation after wrapping loops; t itself for one that does not loop.
    static qint64 localTime(const Animation &animation, qint64 t);
};

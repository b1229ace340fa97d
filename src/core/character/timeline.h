#pragma once

#include "core/character/characterfile.h"

// Where an animation stands at a given time: picks the two keyframes around t and eases between
// them. Looping animations wrap back to their loop point. On top of the keys it adds the life a
// still drawing lacks: the head leads a move, the arms follow it a little later and the tail
// later still, and the whole figure floats and breathes. Keyed poses that start or end an
// animation come out exactly, and a loop's every turn is the same.
namespace Timeline {

Pose sample(const Animation &animation, qint64 t);
// The keys alone, eased, without the life added on top.
Pose keyed(const Animation &animation, qint64 t);
float ease(Easing easing, float t);
// Time within the animation after wrapping loops; t itself for one that does not loop.
qint64 localTime(const Animation &animation, qint64 t);

// How much later than the body the arms and the tail move, and how much earlier the head (ms).
inline constexpr qint64 kArmsLagMs = 60;
inline constexpr qint64 kTailLagMs = 130;
inline constexpr qint64 kHeadLeadMs = 40;
// The float: its height (px), its breath (share of the figure's size) and about how long one lasts.
inline constexpr float kFloatPx = 1.2f;
inline constexpr float kBreath = 0.006f;
inline constexpr qint64 kFloatMs = 2400;

} // namespace Timeline

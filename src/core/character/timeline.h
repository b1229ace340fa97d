// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/characterfile.h"

// Where an animation stands at a given time: picks the two keyframes around t and eases between
// them. Looping animations wrap back to their loop point. On top of the keys it adds the life a
// still drawing lacks: the head leads a move, the arms follow it a little later and the tail
// later still, and the whole figure floats. Keyed poses that start or end an
// animation come out exactly, and a loop's every turn is the same.
namespace Timeline {

// Idle moments of the genie's own get the overlapping action but not the float: while nothing is
// asked of it, it should cost next to nothing to show.
enum class Life
{
    Performing,
    Idling
};

Pose sample(const Animation &animation, qint64 t, Life life = Life::Performing);
// The keys alone, eased, without the life added on top.
Pose keyed(const Animation &animation, qint64 t);
float ease(Easing easing, float t);
// Time within the animation after wrapping loops; t itself for one that does not loop.
qint64 localTime(const Animation &animation, qint64 t);
// From this running time on, a loop's every turn is the same: the parts that lag have come round
// too, and the float has grown in.
qint64 repeatsFrom(const Animation &animation);

// How much later than the body the arms and the tail move, and how much earlier the head (ms).
inline constexpr qint64 kArmsLagMs = 60;
inline constexpr qint64 kTailLagMs = 130;
inline constexpr qint64 kHeadLeadMs = 40;
// The float, a slow breath of a rise and fall: its height (px) and about how long one lasts.
inline constexpr float kFloatPx = 1.2f;
inline constexpr qint64 kFloatMs = 2400;
// How far the figure floats up (px) at t into a one-off that lasts durationMs: grown in from
// its start and died away before its end. Speech floats this way too.
float floatRise(qint64 t, qint64 durationMs);
// Talking, the head is never quite still: it bobs on the beat of the words and leans a little
// from side to side. Added to the held pose t into a line that lasts durationMs, grown in and
// died away like the float, so the line starts and ends on the pose it was given.
struct TalkingHead
{
    float nod = 0.0f;  // headNod
    float tilt = 0.0f; // headTilt, degrees
};
TalkingHead talkingHead(qint64 t, qint64 durationMs);

} // namespace Timeline

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The lags and leads grow in over this long after the start and die away before the end, so
// that the first and last frames are the keyed ones and time never runs backwards for a part.
constexpr qint64 kEaseInMs = 200;
// The float swells in and out over this long.
constexpr qint64 kFloatEaseMs = 400;

// Every part of an arm lags alike: a wrist or a turn toward the viewer taken on time would run
// ahead of the arm it belongs to.
constexpr Channel kArms[] = {Channel::LeftShoulder, Channel::LeftElbow,  Channel::LeftWrist,
                             Channel::LeftForward,  Channel::LeftHand,   Channel::RightShoulder,
                             Channel::RightElbow,   Channel::RightWrist, Channel::RightForward,
                             Channel::RightHand,    Channel::Scroll,     Channel::Quill,
                             Channel::Binoculars};
constexpr Channel kHead[] = {Channel::HeadTilt, Channel::HeadTurn, Channel::HeadNod, Channel::GazeX,
                             Channel::GazeY};
constexpr Channel kTail[] = {Channel::TailSwing};

float ramp(qint64 t, qint64 over)
{
    return std::clamp(float(t) / float(over), 0.0f, 1.0f);
}

// How far into the animation's life it is: 0 at its first and (unless it loops) last moment.
float presence(const Animation &a, qint64 t, qint64 over)
{
    const float in = ramp(t, over);
    return a.loops ? in : std::min(in, ramp(a.durationMs() - t, over));
}

// Returns the time the channels were taken at.
template <size_t N>
qint64 takeLate(Pose &pose, const Animation &a, qint64 t, qint64 lateMs, const Channel (&channels)[N])
{
    qint64 at = t - qint64(std::lround(lateMs * presence(a, t, kEaseInMs)));
    if (at == t)
        return at;
    // A step ("hold") is taken by every part at once: a pop out of the smoke must not leave the
    // arms behind, nor let the head step early.
    const qint64 local = Timeline::localTime(a, t);
    for (const Keyframe &k : a.keyframes) {
        if (k.ease != Easing::Hold)
            continue;
        if (at < t && k.atMs <= local && k.atMs > local - (t - at))
            at = t - (local - k.atMs);
        else if (at > t && k.atMs > local && k.atMs <= local + (at - t))
            at = t + (k.atMs - local) - 1;
    }
    const Pose other = Timeline::keyed(a, at);
    for (const Channel c : channels)
        pose[c] = other[c];
    return at;
}

// Within this long of a change of shape a hand is drawn loose: two frames or so at the stage's rate.
constexpr qint64 kLooseMs = 30;

// A step changes everything at once on purpose (a pop out of the smoke): no loose hand round it.
bool stepNear(const Animation &a, qint64 at)
{
    const qint64 from = Timeline::localTime(a, at - kLooseMs);
    const qint64 to = Timeline::localTime(a, at + kLooseMs);
    for (const Keyframe &k : a.keyframes) {
        if (k.ease != Easing::Hold)
            continue;
        // A loop's window may wrap round its join.
        if (from <= to ? (k.atMs > from && k.atMs <= to) : (k.atMs > from || k.atMs <= to))
            return true;
    }
    return false;
}

void loosenChangingHands(Pose &pose, const Animation &a, qint64 at)
{
    const qint64 end = a.loops ? std::numeric_limits<qint64>::max() : a.durationMs();
    // The first and last frames are the keyed ones.
    if (at - kLooseMs < 0 || at + kLooseMs > end)
        return;
    const Pose before = Timeline::keyed(a, at - kLooseMs);
    const Pose after = Timeline::keyed(a, at + kLooseMs);
    for (const Channel hand : {Channel::LeftHand, Channel::RightHand}) {
        if (before[hand] != after[hand] && !stepNear(a, at))
            pose[hand] = kLooseHand;
    }
}

} // namespace

float Timeline::ease(Easing easing, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::In:
        return t * t * t;
    case Easing::Out: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Easing::InOut:
        // Smootherstep: no jolt at either end.
        return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    case Easing::Back: {
        // Overshoots about 5 % and settles: lively arrivals. It sets off as gently as inOut: a
        // move that left at full speed would jump its first frame.
        // Smootherstep is 1 - u^3 (1 + 3t + 6t^2); the last term pulls it past 1 near the end.
        const float u = 1.0f - t;
        return 1.0f - u * u * u * (1.0f + t * (3.0f + t * (6.0f - 22.0f * t)));
    }
    case Easing::Hold:
        return t < 1.0f ? 0.0f : 1.0f;
    }
    return t;
}

qint64 Timeline::localTime(const Animation &animation, qint64 t)
{
    const qint64 duration = animation.durationMs();
    if (t <= duration || !animation.loops)
        return std::max<qint64>(0, t);
    const qint64 cycle = duration - animation.loopFromMs;
    if (cycle <= 0)
        return duration;
    return animation.loopFromMs + (t - animation.loopFromMs) % cycle;
}

qint64 Timeline::repeatsFrom(const Animation &animation)
{
    return std::max({animation.loopFromMs + kTailLagMs, kEaseInMs, kFloatEaseMs});
}

Pose Timeline::sample(const Animation &animation, qint64 t, Life life)
{
    t = std::max<qint64>(0, t);
    Pose pose = keyed(animation, t);
    if (animation.keyframes.size() < 2 || (!animation.loops && t >= animation.durationMs()))
        return pose;
    loosenChangingHands(pose, animation, takeLate(pose, animation, t, kArmsLagMs, kArms));
    takeLate(pose, animation, t, kTailLagMs, kTail);
    takeLate(pose, animation, t, -kHeadLeadMs, kHead);
    if (life == Life::Idling)
        return pose;

    // A loop floats a whole number of times a turn, so that every turn is the same. The float is
    // nothing at a turn's end, where a loop that is stopped rests. It breathes by rising alone:
    // a scale this close to 1 crosses the renderer's cut-off and flickers the outline.
    if (!animation.loops) {
        pose[Channel::BodyY] -= floatRise(t, animation.durationMs());
        return pose;
    }
    const qint64 cycle = animation.durationMs() - animation.loopFromMs;
    const double period = double(cycle) / double(std::max<qint64>(1, (cycle + kFloatMs / 2) / kFloatMs));
    const float phase = float(2.0 * M_PI * double(localTime(animation, t) - animation.loopFromMs) / period);
    pose[Channel::BodyY] -= kFloatPx * presence(animation, t, kFloatEaseMs) * std::sin(phase);
    return pose;
}

float Timeline::floatRise(qint64 t, qint64 durationMs)
{
    const float amount = std::min(ramp(t, kFloatEaseMs), ramp(durationMs - t, kFloatEaseMs));
    if (amount <= 0.0f)
        return 0.0f;
    return kFloatPx * amount * std::sin(float(2.0 * M_PI * double(t) / double(kFloatMs)));
}

Timeline::TalkingHead Timeline::talkingHead(qint64 t, qint64 durationMs)
{
    const float amount = std::min(ramp(t, kFloatEaseMs), ramp(durationMs - t, kFloatEaseMs));
    if (amount <= 0.0f)
        return {};
    // Periods that never line up, so the bob does not read as a metronome.
    const double s = double(t) / 1000.0;
    const double nod = 0.1 * std::sin(2.0 * M_PI * s / 0.74) + 0.04 * std::sin(2.0 * M_PI * s / 0.31 + 1.3);
    const double tilt = 2.2 * std::sin(2.0 * M_PI * s / 2.9 + 0.6);
    return {float(amount * nod), float(amount * tilt)};
}

Pose Timeline::keyed(const Animation &animation, qint64 t)
{
    const auto &frames = animation.keyframes;
    if (frames.isEmpty())
        return Pose::rest();
    t = localTime(animation, std::max<qint64>(0, t));
    if (t <= frames.constFirst().atMs)
        return frames.constFirst().pose;
    if (t >= frames.constLast().atMs)
        return frames.constLast().pose;
    auto next = std::upper_bound(frames.cbegin(), frames.cend(), t,
                                 [](qint64 v, const Keyframe &k) { return v < k.atMs; });
    auto prev = std::prev(next);
    const qint64 span = next->atMs - prev->atMs;
    const float u = span > 0 ? float(t - prev->atMs) / float(span) : 1.0f;
    return Pose::blend(prev->pose, next->pose, ease(next->ease, u), animation.skeleton);
}

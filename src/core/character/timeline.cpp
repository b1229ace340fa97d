#include "core/character/timeline.h"

#include <algorithm>
#include <cmath>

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
        // Overshoots a little and settles: lively arrivals.
        const float c1 = 1.70158f;
        const float c3 = c1 + 1.0f;
        const float u = t - 1.0f;
        return 1.0f + c3 * u * u * u + c1 * u * u;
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

Pose Timeline::sample(const Animation &animation, qint64 t)
{
    const auto &frames = animation.keyframes;
    if (frames.isEmpty())
        return Pose::rest();
    t = localTime(animation, t);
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

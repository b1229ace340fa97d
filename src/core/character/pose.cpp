// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/pose.h"

#include "core/character/skeleton.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Names used in the character file; order follows the Channel enum.
constexpr const char *kNames[ChannelCount] = {
    "bodyX",       "bodyY",        "bodyRotation",  "scale",      "scaleX",    "opacity",   "bow",
    "headTilt",    "headTurn",     "headNod",       "gazeX",      "gazeY",     "lidLeft",   "lidRight",
    "browLeft",    "browRight",    "mouthOpen",     "mouthWidth", "smile",     "teeth",     "leftShoulder",
    "leftElbow",   "leftHand",     "rightShoulder", "rightElbow", "rightHand", "ears",      "tailSwing",
    "scroll",      "quill",        "binoculars",    "lightbulb",  "cloud",     "smoke",     "sparkles",
    "sleep",       "worry",        "blush",         "trailX",     "trailY",    "leftWrist", "rightWrist",
    "leftForward", "rightForward",
};

} // namespace

// Maps channels to their names in the character file and back, and mixes and compares poses
// channel by channel. A channel's enum value is its index into both m_values and kNames, so the
// three must keep the same order. Discrete channels switch over in a blend, where the others move
// evenly.
bool isDiscrete(Channel c)
{
    return c == Channel::LeftHand || c == Channel::RightHand;
}

Pose::Pose()
{
    m_values.fill(0.0f);
}

// Scale and opacity rest at 1; left at zero like the others, they would give a genie with no size
// that can't be seen.
Pose Pose::rest()
{
    Pose p;
    p[Channel::Scale] = 1.0f;
    p[Channel::ScaleX] = 1.0f;
    p[Channel::Opacity] = 1.0f;
    return p;
}

Pose Pose::blend(const Pose &a, const Pose &b, float t, const Skeleton &skeleton)
{
    // The ends return the exact pose, with no rounding and no arm blending.
    if (t == 0.0f)
        return a;
    if (t == 1.0f)
        return b;
    Pose out;
    for (int i = 0; i < ChannelCount; ++i) {
        const auto c = static_cast<Channel>(i);
        if (isDiscrete(c))
            out.m_values[i] = t < 0.5f ? a.m_values[i] : b.m_values[i];
        else
            out.m_values[i] = a.m_values[i] + (b.m_values[i] - a.m_values[i]) * t;
    }
    // Comes after the loop, which has by then filled every channel of out.
    skeleton.blendArms(a, b, t, out);
    return out;
}

// The largest difference in any one channel, not a sum; 0 means equal.
float Pose::distance(const Pose &other) const
{
    float d = 0.0f;
    for (int i = 0; i < ChannelCount; ++i)
        d = std::max(d, std::fabs(m_values[i] - other.m_values[i]));
    return d;
}

QString Pose::channelName(Channel c)
{
    return QString::fromLatin1(kNames[static_cast<int>(c)]);
}

std::optional<Channel> Pose::channelFromName(std::string_view name)
{
    // Asked for every value in a character file: a table made once, not a walk through the names.
    static const std::unordered_map<std::string_view, Channel> byName = [] {
        // The keys are views of string literals, which last as long as the program.
        std::unordered_map<std::string_view, Channel> table;
        for (int i = 0; i < ChannelCount; ++i)
            table.emplace(kNames[i], static_cast<Channel>(i));
        return table;
    }();
    const auto it = byName.find(name);
    if (it == byName.cend())
        return std::nullopt;
    return it->second;
}

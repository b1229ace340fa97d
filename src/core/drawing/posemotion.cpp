// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/posemotion.h"

#include <cmath>
#include <limits>

namespace PoseMotion {

float pixelsPerUnit(Channel c)
{
    // Generous on purpose: over-estimating only draws a frame more, under-estimating holds a
    // visible change back.
    switch (c) {
    case Channel::BodyX:
    case Channel::BodyY:
        return 1.0f;
    case Channel::BodyRotation:
        return 2.2f; // the figure reaches ~120 px from its anchor
    case Channel::Scale:
        return 130.0f;
    case Channel::ScaleX:
        return 60.0f;
    case Channel::Opacity:
        return 60.0f; // a hundredth of fading shows like a shift of half a pixel
    case Channel::Bow:
        return 1.4f;
    case Channel::HeadTilt:
        return 0.8f;
    case Channel::HeadTurn:
        return 12.0f;
    case Channel::HeadNod:
        return 10.0f;
    case Channel::GazeX:
    case Channel::GazeY:
        return 4.0f;
    case Channel::LidLeft:
    case Channel::LidRight:
        return 8.0f;
    case Channel::BrowLeft:
    case Channel::BrowRight:
    case Channel::Worry:
        return 5.0f;
    case Channel::MouthOpen:
    case Channel::MouthWidth:
    case Channel::Smile:
    case Channel::Teeth:
        return 8.0f;
    case Channel::LeftShoulder:
    case Channel::RightShoulder:
        return 1.0f; // the hand swings ~55 px from the shoulder
    case Channel::LeftElbow:
    case Channel::RightElbow:
        return 0.6f;
    case Channel::LeftWrist:
    case Channel::RightWrist:
        return 0.3f; // fingertips ~15 px out
    case Channel::LeftForward:
    case Channel::RightForward:
        return 11.0f; // the forearm's drawn length
    case Channel::Ears:
        return 16.0f;
    case Channel::TailSwing:
        return 24.0f;
    case Channel::Scroll:
    case Channel::Quill:
    case Channel::Binoculars:
    case Channel::Lightbulb:
        return 40.0f;
    case Channel::Smoke:
    case Channel::Sleep:
        return 80.0f;
    case Channel::Cloud:
        return 240.0f; // its puffs spin round the whole figure in one cycle
    case Channel::Sparkles:
        return 480.0f; // they twinkle several times a cycle
    case Channel::Blush:
        return 30.0f;
    case Channel::TrailX:
    case Channel::TrailY:
        return 40.0f;
    case Channel::LeftHand:
    case Channel::RightHand:
    case Channel::Count:
        break;
    }
    return std::numeric_limits<float>::infinity();
}

float pixels(const Pose &a, const Pose &b)
{
    float most = 0;
    for (int i = 0; i < ChannelCount; ++i) {
        const auto c = static_cast<Channel>(i);
        const float d = std::fabs(a[c] - b[c]);
        if (d == 0)
            continue;
        if (isDiscrete(c))
            return std::numeric_limits<float>::infinity();
        most = std::max(most, d * pixelsPerUnit(c));
    }
    // A larger figure moves further for the same change.
    return most * std::max({1.0f, a[Channel::Scale], b[Channel::Scale]});
}

} // namespace PoseMotion

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

// One moment of the genie: every value the renderer needs, as a flat array of channels so that
// keyframes can name any subset and the timeline can blend them all the same way. The renderer
// reads channels; it knows nothing of animations. Rest values are the defaults below.
struct Skeleton;

enum class Channel : int
{
    BodyX,         // figure offset in logical px, right positive
    BodyY,         // figure offset in logical px, down positive
    BodyRotation,  // whole-figure lean in degrees, clockwise positive
    Scale,         // whole-figure scale (1 = rest)
    ScaleX,        // horizontal squash for spins and turns: 1 faces the viewer, -1 mirrored, 0 edge-on
    Opacity,       // 0 invisible .. 1 solid
    Bow,           // upper body bend forward, degrees
    HeadTilt,      // degrees, clockwise positive (towards the figure's left shoulder)
    HeadTurn,      // -1 looks to the viewer's left .. 1 to the viewer's right
    HeadNod,       // -1 chin up .. 1 chin down
    GazeX,         // pupils, -1 viewer's left .. 1 viewer's right
    GazeY,         // pupils, -1 up .. 1 down
    LidLeft,       // 0 open .. 1 closed (the viewer's left eye)
    LidRight,      // 0 open .. 1 closed
    BrowLeft,      // -1 frown .. 0 rest .. 1 raised
    BrowRight,     // -1 frown .. 0 rest .. 1 raised
    MouthOpen,     // 0 closed .. 1 wide open
    MouthWidth,    // -1 round/pursed .. 0 rest .. 1 wide
    Smile,         // -1 frown .. 0 neutral .. 1 smile
    Teeth,         // 0 hidden .. 1 showing
    LeftShoulder,  // viewer's left arm: degrees from the relaxed hang, outward/up positive
    LeftElbow,     // degrees the forearm bends from its relaxed bend, inward/up positive, negative outward
    LeftHand,      // hand shape, discrete: 0 open, 1 fist, 2 pointing, 3 thumb up, 4 cupped (to ear),
                   // 5 open with the palm turned up, 6 loose (see kLooseHand)
    RightShoulder, // viewer's right arm, mirrored meaning of LeftShoulder
    RightElbow,    // negative bends the forearm outward/up, e.g. a hand raised beside the head
    RightHand,
    Ears,      // 0 rest .. 1 extended
    TailSwing, // -1 .. 1 sideways sway of the smoky tail
    Scroll,    // 0 hidden .. 1 fully shown (props grow/fade with their value)
    Quill,
    Binoculars,
    Lightbulb,
    // The effects below cycle past 1: 0 none .. 1 full, then the fraction of 1 .. 2 moves them
    // through one cycle (2 looks like 1), so a loop can run the value from 1 to 2 without a jump.
    Cloud,     // magic cloud around the figure; the cycle spins it once round
    Smoke,     // puff for appearing and disappearing; its 1 .. 2 drifts apart and fades (2 shows none)
    Sparkles,  // the cycle turns and twinkles them
    Sleep,     // floating "z"s; the cycle floats them up once
    Worry,     // 0 .. 1 inner ends of both brows rise: sad, pleading, unsure
    Blush,     // 0 .. 1 rosy cheeks
    TrailX,    // -1 .. 1 flight direction, left to right; streaks trail on the other side
    TrailY,    // -1 .. 1 flight direction, up to down
    LeftWrist, // degrees the hand bends from the forearm's line, the same way round as the elbow
    RightWrist,
    LeftForward, // 0 the forearm lies across the picture .. 1 it points at the viewer, drawn short
    RightForward,
    Count
};

constexpr int ChannelCount = static_cast<int>(Channel::Count);

// A hand relaxes on its way from one shape to another: the player shows this loose, half-curled
// shape for a moment round the change, so that no shape turns into another in a single frame.
inline constexpr float kLooseHand = 6.0f;

// Channels whose values are categories rather than amounts: blended by switching, not mixing.
bool isDiscrete(Channel c);

class Pose
{
public:
    Pose();

    static Pose rest();

    float operator[](Channel c) const { return m_values[static_cast<int>(c)]; }
    float &operator[](Channel c) { return m_values[static_cast<int>(c)]; }

    // t in [0, 1] (a little past 1 for an overshoot); discrete channels switch at the half-way
    // point, arms move their hands between the two poses (see Skeleton). a and b come out exactly.
    static Pose blend(const Pose &a, const Pose &b, float t, const Skeleton &skeleton);

    bool operator==(const Pose &other) const = default;
    // Largest difference over all channels; for "did anything move" tests with a tolerance.
    float distance(const Pose &other) const;

    static QString channelName(Channel c);
    static std::optional<Channel> channelFromName(std::string_view name); // UTF-8

private:
    std::array<float, ChannelCount> m_values;
};

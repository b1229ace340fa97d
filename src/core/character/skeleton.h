// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/pose.h"

#include <QPointF>

// The genie's arm bones: where the shoulders sit and how long the bones are. Turns arm angles into
// wrist positions and back, so that poses can be blended by where the hands go rather than by the
// angles that put them there. Drawing the arms is left to the renderer, which reads the same bones.
struct Skeleton
{
    // Logical px at scale 1, origin at the waist, y down; the shoulder of the viewer's right arm.
    float shoulderX = 19.0f;
    float shoulderY = -26.0f;
    float upperArm = 17.0f;
    float forearm = 15.0f;
    // The arm channels count from a relaxed hang, not from straight down (degrees).
    float restShoulder = 12.0f;
    float restElbow = 28.0f;

    // A forearm pointing straight at the viewer is drawn this much shorter: so a hand can come up
    // in front of the body instead of swinging out level on its way.
    static constexpr float kForwardShortening = 0.7f;

    bool operator==(const Skeleton &other) const = default;

    // side 0 is the viewer's left arm, 1 the right.
    static Channel shoulderChannel(int side);
    static Channel elbowChannel(int side);
    static Channel forwardChannel(int side);

    // The forearm's length as drawn, shortened by pointing toward the viewer.
    float forearmSeen(const Pose &pose, int side) const;

    // Where the wrist of one arm is, from its shoulder: x away from the body, y down.
    QPointF wrist(const Pose &pose, int side) const;
    // The same in figure coordinates (origin at the waist, x to the viewer's right), before the
    // figure's own bow, lean, scale and offset.
    QPointF wristInFigure(const Pose &pose, int side) const;

    // Sets the arm channels of out to a blend of a's and b's at t: each wrist travels between the
    // two keyed positions and the elbow follows it, so that no hand swings wider than its poses.
    void blendArms(const Pose &a, const Pose &b, float t, Pose &out) const;
};

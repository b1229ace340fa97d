// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the parts of the genie's drawing share: the figure's measures and colours, the rig worked
// out from a pose, and the painting helpers. Private to the renderer's files.

#include "core/character/pose.h"
#include "core/character/skeleton.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

namespace genie {

inline constexpr qreal kPi = 3.14159265358979323846;

inline const QColor kOutline(0x17, 0x23, 0x52);
inline const QColor kSkin(0x4c, 0x96, 0xe6);
inline const QColor kSkinLight(0x9a, 0xd0, 0xff);
inline const QColor kSkinDark(0x27, 0x5f, 0xb8);
inline const QColor kVest(0x86, 0x2c, 0xa8);
inline const QColor kVestDark(0x52, 0x15, 0x74);
inline const QColor kGold(0xf6, 0xc8, 0x3c);
inline const QColor kGoldLight(0xff, 0xee, 0xa0);
inline const QColor kGoldDark(0xa8, 0x72, 0x0c);
inline const QColor kSash(0xdd, 0x3f, 0x4c);
inline const QColor kSashDark(0x92, 0x1e, 0x33);
inline const QColor kHair(0x1c, 0x17, 0x30);
inline const QColor kMouth(0x5a, 0x12, 0x2a);
inline const QColor kTongue(0xe0, 0x6a, 0x84);
inline const QColor kParchment(0xf5, 0xe6, 0xbf);
inline const QColor kParchmentDark(0xc9, 0xa8, 0x6a);

// The figure in logical px at scale 1, origin at the waist, y down. Arms hang from the shoulders;
// the head turns about the neck.
// Where the shoulders are and how long the arms: the character file's (Skeleton).
inline constexpr qreal kNeckY = -31.0;
inline constexpr qreal kHeadAboveNeck = 16.0;
inline constexpr qreal kHeadRx = 16.5;
inline constexpr qreal kHeadRy = 17.0;
inline constexpr qreal kOutlineWidth = 1.5;
// The waist sits a little below the frame's centre: raised arms, the lightbulb and the "z"s need
// more room above than the tail needs below.
inline constexpr qreal kAnchorBelowCentre = 10.0;

enum class Hand : int
{
    Open,
    Fist,
    Pointing,
    ThumbUp,
    Cupped,
    PalmUp,
    Loose
};
static_assert(int(Hand::Loose) == int(kLooseHand));

// Everything about the pose that more than one part of the drawing needs.
struct Rig
{
    qreal bowK = 1.0;   // how much of the torso's height is left after bowing
    qreal bowSin = 0.0; // how far forward the bow leans
    QPointF neck;
    QPointF shoulder[2];
    QPointF elbow[2];
    QPointF wrist[2];
    QPointF foreDir[2];
    QPointF handDir[2]; // the forearm's direction bent by the wrist
    qreal forward[2];   // 0 .. 1: the forearm points toward the viewer
    Hand hand[2];
};

qreal rad(qreal deg);
qreal clamp01(qreal v);
// Effects cycle past 1 (see Pose): the fraction of 1 .. 2 is where they stand in their cycle.
qreal cyclePhase(qreal v);
qreal smooth(qreal t);

// Rotations and squashes too small to see are left out: a thousandth of a degree left over from
// blending would otherwise move the painter off its axis-aligned path and shift every edge a little.
void turn(QPainter &p, qreal degrees);
void squash(QPainter &p, qreal sx);
QPen outlinePen(qreal width = kOutlineWidth);
void fillOutlined(QPainter &p, const QPainterPath &path, const QBrush &brush, qreal width = kOutlineWidth);
QPainterPath capsule(const QPointF &a, const QPointF &b, qreal width, Qt::PenCapStyle cap = Qt::RoundCap);
QLinearGradient verticalGradient(qreal top, qreal bottom, const QColor &a, const QColor &b);

// side: 0 is the viewer's left arm, 1 the right.
qreal sideSign(int side);
QPointF armDirection(int side, qreal degrees);
Rig makeRig(const Pose &pose, const Skeleton &skeleton);

// body: tail, torso, sash, arms and hands (geniebody.cpp)
void drawTail(QPainter &p, const Pose &pose);
void drawTorso(QPainter &p, const Rig &rig);
void drawSash(QPainter &p);
void drawArm(QPainter &p, const Rig &rig, int side);
// head and face (geniehead.cpp)
void drawHead(QPainter &p, const Pose &pose, const Rig &rig);
// Where an ear joins the head, in the figure's frame: a cupped hand goes just behind it.
QPointF earBase(const Pose &pose, const Rig &rig, int side);
// Ears with a cupped hand behind them, drawn again over that hand.
void drawEarsOverCups(QPainter &p, const Pose &pose, const Rig &rig);
// props held or shown (genieprops.cpp)
void drawScroll(QPainter &p, const Rig &rig, qreal amount);
void drawQuill(QPainter &p, const Rig &rig, qreal amount);
void drawLightbulb(QPainter &p, const Rig &rig, qreal amount);
void drawSparkles(QPainter &p, qreal amount);
void drawSleep(QPainter &p, const Rig &rig, qreal amount);
// effects round the figure (genieeffects.cpp)
void drawCloud(QPainter &p, qreal amount, bool front);
void drawSmoke(QPainter &p, qreal amount);
void drawTrail(QPainter &p, qreal tx, qreal ty);

} // namespace genie

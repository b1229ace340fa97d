// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/skeleton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Where, between a nearly straight arm and one bent the other way, the arm passes straight.
constexpr double kStraightAt = 0.25;
// An arm within this much of its full reach (px) counts as nearly straight, and one that has to
// cross over straightens this early in its move.
constexpr double kNearlyStraight = 3.0;
constexpr double kStraightEarly = 0.15;
// ...and is back on the hand's path by this far into the move.
constexpr double kStraightBack = 0.5;
// How far out from its shoulder a hand passes when it goes by it (px).
constexpr double kRoundShoulder = 6.0;
// A forearm swinging past level out at the side turns toward the viewer: fully within this many
// degrees of level, not at all beyond the wider angle.
constexpr double kTowardWithin = 25.0;
constexpr double kTowardFrom = 50.0;
constexpr double kTowardViewer = 0.8;

double rad(double deg)
{
    return deg * kPi / 180.0;
}

double deg(double r)
{
    return r * 180.0 / kPi;
}

// Into (-180, 180]: 230 and -130 are the same angle.
double wrapped(double d)
{
    d = std::fmod(d, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// 0 at both ends, 1 at peak, smooth on either side.
double bump(double t, double peak)
{
    return t <= peak ? smooth(t / peak) : smooth((1.0 - t) / (1.0 - peak));
}

QPointF lerp(const QPointF &a, const QPointF &b, double t)
{
    return a + (b - a) * t;
}

double length(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

// The arm in its own terms: the upper arm's angle from hanging straight down, outward positive,
// and how far the forearm turns back from it (positive bends it inward, towards the body).
struct Joints
{
    double upper;
    double bend;
};

// 1 for a forearm pointing out level at the side, falling to 0 as it turns up or down from there.
double outLevel(double upper, double bend)
{
    const double fromLevel = std::fabs(wrapped(upper - bend - 90.0));
    return 1.0 - smooth((fromLevel - kTowardWithin) / (kTowardFrom - kTowardWithin));
}

} // namespace

Channel Skeleton::shoulderChannel(int side)
{
    return side == 0 ? Channel::LeftShoulder : Channel::RightShoulder;
}

Channel Skeleton::elbowChannel(int side)
{
    return side == 0 ? Channel::LeftElbow : Channel::RightElbow;
}

Channel Skeleton::forwardChannel(int side)
{
    return side == 0 ? Channel::LeftForward : Channel::RightForward;
}

float Skeleton::forearmSeen(const Pose &pose, int side) const
{
    return forearm * (1.0f - kForwardShortening * std::clamp(pose[forwardChannel(side)], 0.0f, 1.0f));
}

QPointF Skeleton::wrist(const Pose &pose, int side) const
{
    const double upper = pose[shoulderChannel(side)] + restShoulder;
    const double fore = upper - (pose[elbowChannel(side)] + restElbow);
    const double l2 = forearmSeen(pose, side);
    return QPointF(upperArm * std::sin(rad(upper)) + l2 * std::sin(rad(fore)),
                   upperArm * std::cos(rad(upper)) + l2 * std::cos(rad(fore)));
}

QPointF Skeleton::wristInFigure(const Pose &pose, int side) const
{
    const QPointF w = wrist(pose, side);
    const double sign = side == 0 ? -1.0 : 1.0;
    return QPointF(sign * (shoulderX + w.x()), shoulderY + w.y());
}

void Skeleton::blendArms(const Pose &a, const Pose &b, float t, Pose &out) const
{
    const double l1 = upperArm;
    for (int side = 0; side < 2; ++side) {
        const Channel sc = shoulderChannel(side);
        const Channel ec = elbowChannel(side);
        if (a[sc] == b[sc] && a[ec] == b[ec])
            continue;
        // A forearm passing out level on its way, where neither pose holds it so, turns toward
        // the viewer rather than flinging out flat. Only as far as it passes nearer level than
        // either keyed pose, so that the turn starts and ends at nothing and the keys come out
        // exactly; a pass keyed close to level turns toward the viewer in its own keys.
        const auto turnTowardViewer = [&] {
            const double keyed = std::max(outLevel(a[sc] + restShoulder, a[ec] + restElbow),
                                          outLevel(b[sc] + restShoulder, b[ec] + restElbow));
            if (keyed >= 1.0)
                return;
            const double passing = outLevel(out[sc] + restShoulder, out[ec] + restElbow);
            const double toward = kTowardViewer * std::max(0.0, passing - keyed);
            const Channel fc = forwardChannel(side);
            out[fc] = std::max(out[fc], float(toward));
        };
        // The forearm as seen on the way (out holds the blended forward channel already).
        const double l2 = forearmSeen(out, side);
        const double longest = l1 + l2;
        const double shortest = std::fabs(l1 - l2) + 1e-3;
        const Joints ja{a[sc] + restShoulder, wrapped(a[ec] + restElbow)};
        const Joints jb{b[sc] + restShoulder, wrapped(b[ec] + restElbow)};
        const QPointF wa = wrist(a, side);
        const QPointF wb = wrist(b, side);
        // Closest approach of the straight path to the shoulder. A hand that would pass right by
        // it goes round on the outside instead, so that the elbow points out, not across the chest.
        const QPointF d = wb - wa;
        const double dd = QPointF::dotProduct(d, d);
        const double nearest = std::clamp(dd > 1e-9 ? -QPointF::dotProduct(wa, d) / dd : 0.5,
                                          kStraightAt, 1.0 - kStraightAt);
        const QPointF close = lerp(wa, wb, nearest);
        const double widen = length(close) < kRoundShoulder ? kRoundShoulder - close.x() : 0.0;
        const QPointF at = lerp(wa, wb, t) + QPointF(widen * bump(t, nearest), 0.0);
        double reach = length(at);

        // The elbow stays on the side it is keyed on. Where the two poses bend it opposite ways
        // it can only cross over with the arm straight or folded right back, whichever is nearer
        // the path the hand takes anyway. Straight, the hand reaches out just enough on the way.
        int sa = ja.bend >= 0 ? 1 : -1;
        int sb = jb.bend >= 0 ? 1 : -1;
        if (std::fabs(ja.bend) < 1e-3)
            sa = sb;
        if (std::fabs(jb.bend) < 1e-3)
            sb = sa;
        int sign = sa;
        if (sa != sb) {
            // An arm that is nearly straight at one end (hanging at rest, say) straightens early,
            // at that end, and the elbow then leads out and up; folding it over instead sweeps
            // the forearm across the chest, which reads far worse than the hand dropping a pixel.
            // Where both ends are nearly straight, the elbow crosses at the end where it bends in,
            // so that it points out for as long as it can.
            const bool aStraight = length(wa) >= l1 + forearmSeen(a, side) - kNearlyStraight;
            const bool bStraight = length(wb) >= l1 + forearmSeen(b, side) - kNearlyStraight;
            const bool nearlyStraight = aStraight || bStraight;
            const bool crossAtA = aStraight && bStraight ? sa > 0
                                  : nearlyStraight       ? aStraight
                                                         : length(wa) >= length(wb);
            const double from = nearlyStraight ? kStraightEarly : kStraightAt;
            const double straightAt = crossAtA ? from : 1.0 - from;
            const double straighten = longest - length(lerp(wa, wb, straightAt));
            const double fold = length(close + QPointF(widen, 0.0)) - shortest;
            if (!nearlyStraight && fold < straighten) {
                // Folding over, the forearm turns the other way round through the shoulder while
                // the upper arm swings across: the hand comes in close and goes out again, and
                // nothing whips round the shoulder on the way.
                const double upper = ja.upper + wrapped(jb.upper - ja.upper) * t;
                const double bend = ja.bend + (jb.bend + sa * 360.0 - ja.bend) * t;
                out[sc] = float(upper - restShoulder);
                out[ec] = float(bend - restElbow);
                turnTowardViewer();
                continue;
            }
            // Early, the reach comes back to the hand's path as soon as the elbow has crossed,
            // so the arm never swings out wide on the way.
            const double u = crossAtA ? t : 1.0 - t;
            const double early = u < kStraightBack ? bump(u / kStraightBack, from / kStraightBack) : 0.0;
            reach += straighten * (nearlyStraight ? early : bump(t, straightAt));
            sign = t < straightAt ? sa : sb;
        }
        reach = std::clamp(reach, shortest, longest);

        // A hand passing right by its shoulder has no direction of its own: keep the keyed ones'.
        double toward;
        if (length(at) > 1e-3) {
            toward = deg(std::atan2(at.x(), at.y()));
        } else {
            const double da = deg(std::atan2(wa.x(), wa.y()));
            toward = da + wrapped(deg(std::atan2(wb.x(), wb.y())) - da) * t;
        }
        const double cosShoulder = (l1 * l1 + reach * reach - l2 * l2) / (2.0 * l1 * reach);
        const double cosElbow = (l1 * l1 + l2 * l2 - reach * reach) / (2.0 * l1 * l2);
        const double opening = deg(std::acos(std::clamp(cosShoulder, -1.0, 1.0)));
        const double bend = 180.0 - deg(std::acos(std::clamp(cosElbow, -1.0, 1.0)));
        const Joints j{toward + sign * opening, sign * bend};

        // Written back near a plain blend of the keyed values, so that channels stay continuous.
        const double upperNear = ja.upper + wrapped(jb.upper - ja.upper) * t;
        const double bendNear = ja.bend + (jb.bend - ja.bend) * t;
        out[sc] = float(upperNear + wrapped(j.upper - upperNear) - restShoulder);
        out[ec] = float(bendNear + wrapped(j.bend - bendNear) - restElbow);
        turnTowardViewer();
    }
}

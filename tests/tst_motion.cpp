// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterfile.h"
#include "core/character/timeline.h"
#include "core/drawing/posemotion.h"

#include <QTest>

#include <algorithm>
#include <cmath>

// The motion check: every animation of the shipped Genie.acs sampled at the stage's frame rate.
// Hands stay within what their own keyed poses span, nothing jumps from one frame to the next
// unless the animation steps on purpose, loops join without a seam, and whatever ends at rest
// ends exactly there.
class TestMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void handsStayWithinTheirPoses_data();
    void handsStayWithinTheirPoses();
    void handsDoNotCrossTheBody_data();
    void handsDoNotCrossTheBody();
    void armsDoNotPassOutFlat_data();
    void armsDoNotPassOutFlat();
    void nothingJumps_data();
    void nothingJumps();
    void handsChangeShapeThroughALooseHand_data();
    void handsChangeShapeThroughALooseHand();
    void loopsJoinWithoutASeam_data();
    void loopsJoinWithoutASeam();
    void endsExactlyAtRest_data();
    void endsExactlyAtRest();
    void familiesHandOverExactly_data();
    void familiesHandOverExactly();

private:
    std::optional<CharacterFile> m_file;
};

namespace {

// The stage's frame grid.
constexpr qint64 kFrameMs = 30;
// How far a hand may stray beyond the box its keyed places span (px).
constexpr double kStrayPx = 8.0;
// How much anything tracked may change its step from one frame to the next (px at scale 1). A
// quick move covers ten px a frame at its fastest, but it speeds up and slows down over several
// frames; a jump, or a move that sets off at full speed, changes its step by its whole size.
constexpr double kJumpPx = 12.0;
// How far the figure may move in a millisecond: a fast move is well under, a seam far over.
constexpr float kSeamPx = 3.0f;

// Hands allowed past what their poses span, with the reason.
const QHash<QString, QString> kSweeps = {};
// Right hands (the viewer's right) whose forearm must pass across on the way, with why.
const QHash<QString, QString> kRisesInFront = {
    {"Think", "the fist rises in front of the chest to the chin"},
    {"Thinking", "the fist rises in front of the chest to the chin"},
    {"Uncertain", "the fist rises in front of the chest to the chin"},
};
// Arms that still pass out flat between keys, with why they are let through for now. Each is an
// expected failure, so that one put right shows up here to be taken off the list.
const QHash<QString, QString> kPassesOutFlat = {};
// Animations that step on purpose, with what steps and why; everything else in them is checked.
enum class Steps
{
    Hands,
    Figure
};
struct Step
{
    Steps what;
    const char *why;
};
const QHash<QString, Step> kSteps = {
    {"MoveLeft", {Steps::Figure, "the flight leaves its wind-up at full speed"}},
    {"MoveRight", {Steps::Figure, "the flight leaves its wind-up at full speed"}},
    {"Show", {Steps::Figure, "the genie pops out of the smoke that hid the swap"}},
    {"Congratulate", {Steps::Hands, "the fists pump: each beat lands at full speed and springs back"}},
};

// The points a viewer follows: the wrists in the body's own frame (a spin that turns the body
// round is not the arms' doing), and the top of the head as it goes wherever the figure goes.
std::array<QPointF, 3> tracked(const Pose &p, const Skeleton &s)
{
    const double a = p[Channel::BodyRotation] * M_PI / 180.0;
    const double reach = 64.0 * p[Channel::Scale];
    const QPointF top = QPointF(p[Channel::BodyX], p[Channel::BodyY]) + reach * QPointF(std::sin(a), -std::cos(a));
    return {s.wristInFigure(p, 0), s.wristInFigure(p, 1), top};
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// How long to sample: a loop plays its way in and turns twice more, so its join is crossed.
qint64 sampledUntil(const Animation &a)
{
    return a.loops ? a.durationMs() + 2 * (a.durationMs() - a.loopFromMs) : a.durationMs();
}

void addEveryAnimation(const CharacterFile &file)
{
    QTest::addColumn<QString>("name");
    for (const Animation &a : file.animations())
        QTest::newRow(qPrintable(a.name)) << a.name;
}

// A channel that cycles past 1 shows the same at 1 and 2: compare where it stands in its cycle.
bool cycles(Channel c)
{
    return c == Channel::Cloud || c == Channel::Smoke || c == Channel::Sparkles || c == Channel::Sleep;
}

double difference(Channel c, float a, float b)
{
    if (cycles(c) && a >= 1.0f && b >= 1.0f) {
        const double d = std::fabs(std::fmod(double(a) - double(b), 1.0));
        return std::min(d, 1.0 - d);
    }
    return std::fabs(a - b);
}

// Where the elbow of one arm is, in the same frame as Skeleton::wristInFigure.
QPointF elbowInFigure(const Skeleton &s, const Pose &p, int side)
{
    const double out = side == 0 ? -1.0 : 1.0;
    const double upper = (p[Skeleton::shoulderChannel(side)] + s.restShoulder) * M_PI / 180.0;
    return QPointF(out * (s.shoulderX + s.upperArm * std::sin(upper)), s.shoulderY + s.upperArm * std::cos(upper));
}

// A forearm turned toward the viewer is seen short and end-on: it makes no bar whichever way it points.
bool endOn(const Skeleton &s, const Pose &p, int side)
{
    return s.forearmSeen(p, side) < 0.6f * s.forearm;
}

// Pointing inward within 35 degrees of level, the hand between the shoulder and the sash.
bool forearmAcrossChest(const Skeleton &s, const Pose &p, int side)
{
    if (endOn(s, p, side))
        return false;
    const double out = side == 0 ? -1.0 : 1.0;
    const QPointF elbow = elbowInFigure(s, p, side);
    const QPointF wrist = s.wristInFigure(p, side);
    const QPointF fore = wrist - elbow;
    const double inward = -out * fore.x();
    return inward > std::cos(35.0 * M_PI / 180.0) * std::hypot(fore.x(), fore.y()) && wrist.y() > s.shoulderY &&
           wrist.y() < s.shoulderY + 30.0;
}

// Pointing inward within 35 degrees of level from an elbow held out at the shoulder's height or
// above: the bar a hand makes folding over on its way between beside the head and the hip.
bool forearmLevelFromRaisedElbow(const Skeleton &s, const Pose &p, int side)
{
    if (endOn(s, p, side))
        return false;
    const double out = side == 0 ? -1.0 : 1.0;
    const QPointF elbow = elbowInFigure(s, p, side);
    const QPointF fore = s.wristInFigure(p, side) - elbow;
    const double inward = -out * fore.x();
    return inward > std::cos(35.0 * M_PI / 180.0) * std::hypot(fore.x(), fore.y()) &&
           elbow.y() < s.shoulderY + 6.0 && out * elbow.x() > s.shoulderX + 6.0;
}

// Out flat: the forearm pointing away from the body within 25 degrees of level, or the whole arm
// held nearly straight out within 25 degrees of level. Where a key puts it there (pointing, a
// spread) it is meant; on the way between keys it is the arm flung out by the blend.
bool armOutFlat(const Skeleton &s, const Pose &p, int side)
{
    if (endOn(s, p, side))
        return false;
    const double out = side == 0 ? -1.0 : 1.0;
    const double level = std::cos(25.0 * M_PI / 180.0);
    const QPointF shoulder(out * s.shoulderX, s.shoulderY);
    const QPointF elbow = elbowInFigure(s, p, side);
    const QPointF wrist = s.wristInFigure(p, side);
    const QPointF fore = wrist - elbow;
    const QPointF whole = wrist - shoulder;
    const double reach = std::hypot(whole.x(), whole.y());
    return out * fore.x() > level * std::hypot(fore.x(), fore.y()) ||
           (reach > 0.9 * (s.upperArm + s.forearm) && out * whole.x() > level * reach);
}

enum class Across
{
    Chest,
    FromRaisedElbow
};

} // namespace

void TestMotion::initTestCase()
{
    auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(loaded.file, qPrintable(loaded.error));
    m_file = std::move(loaded.file);
}

void TestMotion::handsStayWithinTheirPoses_data()
{
    addEveryAnimation(*m_file);
}

// In the body's own frame, so that a flight or a spin does not count as the hand's own move.
void TestMotion::handsStayWithinTheirPoses()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const Skeleton &s = m_file->skeleton();
    for (int side = 0; side < 2; ++side) {
        const QPointF first = s.wristInFigure(a.keyframes.constFirst().pose, side);
        QPointF low = first;
        QPointF high = first;
        for (const Keyframe &k : a.keyframes) {
            const QPointF w = s.wristInFigure(k.pose, side);
            low = QPointF(std::min(low.x(), w.x()), std::min(low.y(), w.y()));
            high = QPointF(std::max(high.x(), w.x()), std::max(high.y(), w.y()));
        }
        const QRectF span = QRectF(low, high).adjusted(-kStrayPx, -kStrayPx, kStrayPx, kStrayPx);
        for (qint64 t = 0; t <= sampledUntil(a); t += kFrameMs) {
            const QPointF w = s.wristInFigure(Timeline::sample(a, t), side);
            if (!span.contains(w) && !kSweeps.contains(name))
                QFAIL(qPrintable(QStringLiteral("the %1 hand strays to (%2, %3) at %4 ms, outside its poses' "
                                                "(%5, %6)-(%7, %8)")
                                     .arg(side == 0 ? "left" : "right")
                                     .arg(w.x(), 0, 'f', 1)
                                     .arg(w.y(), 0, 'f', 1)
                                     .arg(t)
                                     .arg(span.left(), 0, 'f', 1)
                                     .arg(span.top(), 0, 'f', 1)
                                     .arg(span.right(), 0, 'f', 1)
                                     .arg(span.bottom(), 0, 'f', 1)));
        }
    }
}

void TestMotion::handsDoNotCrossTheBody_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("how");
    for (const Animation &a : m_file->animations()) {
        QTest::addRow("%s across the chest", qPrintable(a.name)) << a.name << int(Across::Chest);
        QTest::addRow("%s from a raised elbow", qPrintable(a.name)) << a.name << int(Across::FromRaisedElbow);
    }
}

// The forearm lies level across the body only where a pose puts it there (arms folded, a clap, a
// hand cupped behind the ear): a hand on its way up or down goes round the outside, the elbow
// low and leading, not across the chest nor folded over at the shoulder.
void TestMotion::handsDoNotCrossTheBody()
{
    QFETCH(QString, name);
    QFETCH(int, how);
    const Animation &a = *m_file->find(name);
    const Skeleton &s = m_file->skeleton();
    for (int side = 0; side < 2; ++side) {
        auto across = [&](const Pose &p) {
            return Across(how) == Across::Chest ? forearmAcrossChest(s, p, side)
                                                : forearmLevelFromRaisedElbow(s, p, side);
        };
        // Across the chest, a keyed pose is meant; from a raised elbow, only a held one (a key
        // that the next keeps): a passing key there is the fault itself.
        const auto keyed = Across(how) == Across::Chest
                               ? std::any_of(a.keyframes.begin(), a.keyframes.end(),
                                             [&](const Keyframe &k) { return across(k.pose); })
                               : std::adjacent_find(a.keyframes.begin(), a.keyframes.end(),
                                                    [&](const Keyframe &k, const Keyframe &next) {
                                                        return across(k.pose) && across(next.pose);
                                                    }) != a.keyframes.end();
        if (keyed)
            continue;
        if (Across(how) == Across::Chest && kRisesInFront.contains(name) && side == 1)
            continue;
        int frames = 0;
        qint64 first = -1;
        for (qint64 t = 0; t <= sampledUntil(a); t += kFrameMs) {
            if (across(Timeline::sample(a, t))) {
                ++frames;
                if (first < 0)
                    first = t;
            }
        }
        // One frame in passing is a blur; more is a pose the viewer sees.
        if (frames > 1)
            QFAIL(qPrintable(QStringLiteral("the %1 forearm lies across %2 for %3 frames from %4 ms")
                                 .arg(side == 0 ? "left" : "right")
                                 .arg(Across(how) == Across::Chest ? "the chest"
                                                                   : "the body from a raised elbow")
                                 .arg(frames)
                                 .arg(first)));
    }
}

void TestMotion::armsDoNotPassOutFlat_data()
{
    addEveryAnimation(*m_file);
}

// On its way up or down a hand passes close in front of the body, the elbow leading: a blend that
// swings the forearm out level, or the arm straight out, for more than a frame reads as a flail.
void TestMotion::armsDoNotPassOutFlat()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const Skeleton &s = m_file->skeleton();
    QStringList passes;
    for (int side = 0; side < 2; ++side) {
        // A pose out flat on purpose is keyed and the arm stops there, or keeps it to the next key.
        // A key passed through at speed out flat (one arm's breakdown filled in where the other's
        // falls) is the fault itself.
        auto flat = [&](auto k) { return armOutFlat(s, k->pose, side); };
        auto held = [&](auto k) {
            const bool stops = k->ease != Easing::Linear && k->ease != Easing::In;
            return flat(k) && (stops || (k != a.keyframes.begin() && flat(std::prev(k))) ||
                               (std::next(k) != a.keyframes.end() && flat(std::next(k))));
        };
        qint64 from = -1;
        int frames = 0;
        auto ended = [&] {
            // Not even one frame: a forearm on its way past level turns toward the viewer.
            if (frames > 0)
                passes << QStringLiteral("the %1 arm %2-%3 ms")
                              .arg(side == 0 ? "left" : "right")
                              .arg(from)
                              .arg(from + (frames - 1) * kFrameMs);
            frames = 0;
        };
        for (qint64 t = 0; t <= sampledUntil(a); t += kFrameMs) {
            // Where the turn of a loop has got to, to find the keys either side.
            const qint64 at = a.loops && t > a.durationMs()
                                  ? a.loopFromMs + (t - a.durationMs()) % (a.durationMs() - a.loopFromMs)
                                  : t;
            const auto next = std::upper_bound(a.keyframes.begin(), a.keyframes.end(), at,
                                               [](qint64 when, const Keyframe &k) { return when < k.atMs; });
            const bool keyed = (next != a.keyframes.begin() && held(std::prev(next))) ||
                               (next != a.keyframes.end() && held(next));
            if (!keyed && armOutFlat(s, Timeline::sample(a, t), side)) {
                if (frames++ == 0)
                    from = t;
            } else {
                ended();
            }
        }
        ended();
    }
    const auto known = kPassesOutFlat.constFind(name);
    if (known != kPassesOutFlat.cend())
        QEXPECT_FAIL("", qPrintable(*known), Continue);
    QVERIFY2(passes.isEmpty(),
             qPrintable(QStringLiteral("passes out flat between keys: ") + passes.join(QStringLiteral(", "))));
}

void TestMotion::nothingJumps_data()
{
    addEveryAnimation(*m_file);
}

void TestMotion::nothingJumps()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const Skeleton &s = m_file->skeleton();
    const char *const what[] = {"left hand", "right hand", "top of the head"};
    // Before the start and after the end the genie stands still.
    auto before = tracked(Timeline::sample(a, 0), s);
    auto last = before;
    int seenFor = 2; // frames in a row the figure has shown, counting the two before the start
    for (qint64 t = 0; t <= sampledUntil(a) + kFrameMs; t += kFrameMs) {
        const Pose pose = Timeline::sample(a, std::min(t, sampledUntil(a)));
        const auto now = tracked(pose, s);
        // What cannot be seen may move as it likes: Hide puts the arms back once it is gone, Show
        // has them up as it appears.
        const bool seen = pose[Channel::Opacity] > 0.02f && pose[Channel::Scale] > 0.02f;
        seenFor = seen ? seenFor + 1 : 0;
        for (int i = 0; i < 3 && seenFor >= 3; ++i) {
            const auto step = kSteps.constFind(name);
            if (step != kSteps.cend() && (step->what == Steps::Figure) == (i == 2))
                continue;
            const QPointF change = (now[i] - last[i]) - (last[i] - before[i]);
            const double jolt = std::hypot(change.x(), change.y());
            if (jolt > kJumpPx)
                QFAIL(qPrintable(QStringLiteral("the %1 jumps %2 px at %3 ms (%4 px a frame after %5)")
                                     .arg(what[i])
                                     .arg(jolt, 0, 'f', 1)
                                     .arg(t)
                                     .arg(distance(now[i], last[i]), 0, 'f', 1)
                                     .arg(distance(last[i], before[i]), 0, 'f', 1)));
        }
        before = last;
        last = now;
    }
}

void TestMotion::handsChangeShapeThroughALooseHand_data()
{
    addEveryAnimation(*m_file);
}

// One shape turned into another from one frame to the next reads as a pop; a hand relaxes on the
// way. Only a step, which changes everything at once, and a frame no one sees may skip it.
void TestMotion::handsChangeShapeThroughALooseHand()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const auto stepBetween = [&a](qint64 from, qint64 to) {
        return std::any_of(a.keyframes.cbegin(), a.keyframes.cend(), [&](const Keyframe &k) {
            return k.ease == Easing::Hold && k.atMs > from - Timeline::kArmsLagMs && k.atMs <= to;
        });
    };
    Pose last = Timeline::sample(a, 0);
    for (qint64 t = kFrameMs; t <= sampledUntil(a); t += kFrameMs) {
        const Pose now = Timeline::sample(a, t);
        const bool seen = now[Channel::Opacity] > 0.02f && now[Channel::Scale] > 0.02f;
        for (const Channel hand : {Channel::LeftHand, Channel::RightHand}) {
            const float was = last[hand];
            const float is = now[hand];
            if (was == is || was == kLooseHand || is == kLooseHand || !seen)
                continue;
            if (stepBetween(Timeline::localTime(a, t - kFrameMs), Timeline::localTime(a, t)))
                continue;
            QFAIL(qPrintable(QStringLiteral("%1 turns from %2 to %3 at %4 ms")
                                 .arg(Pose::channelName(hand))
                                 .arg(was)
                                 .arg(is)
                                 .arg(t)));
        }
        last = now;
    }
}

void TestMotion::loopsJoinWithoutASeam_data()
{
    QTest::addColumn<QString>("name");
    for (const Animation &a : m_file->animations()) {
        if (a.loops)
            QTest::newRow(qPrintable(a.name)) << a.name;
    }
}

// Where the loop goes back to must look like where it leaves off: over a whole turn, taken a
// millisecond at a time, nothing moves further than a fast move does in that time. And every
// turn is the same as the one before.
void TestMotion::loopsJoinWithoutASeam()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const qint64 cycle = a.durationMs() - a.loopFromMs;
    // A turn in, so that anything lagging behind has come round too.
    const qint64 from = a.loopFromMs + cycle;
    Pose last = Timeline::sample(a, from);
    for (qint64 t = from + 1; t <= from + cycle; ++t) {
        Pose now = Timeline::sample(a, t);
        // A hand changing shape is a step by nature; its join is checked with the rest below. An
        // effect going from 2 back to 1 has come round its cycle.
        Pose continuous = now;
        continuous[Channel::LeftHand] = last[Channel::LeftHand];
        continuous[Channel::RightHand] = last[Channel::RightHand];
        for (int c = 0; c < ChannelCount; ++c) {
            if (cycles(Channel(c)))
                continuous[Channel(c)] = last[Channel(c)] + difference(Channel(c), now[Channel(c)], last[Channel(c)]);
        }
        const float moved = PoseMotion::pixels(last, continuous);
        if (moved > kSeamPx)
            QFAIL(qPrintable(QStringLiteral("moves %1 px in the millisecond to %2 ms").arg(moved).arg(t)));
        last = now;
    }
    for (qint64 t = from; t < from + cycle; t += kFrameMs) {
        const Pose now = Timeline::sample(a, t);
        const Pose next = Timeline::sample(a, t + cycle);
        for (int c = 0; c < ChannelCount; ++c) {
            const double d = difference(Channel(c), now[Channel(c)], next[Channel(c)]);
            if (d > 0.01)
                QFAIL(qPrintable(QStringLiteral("%1 is %2 at %3 ms but %4 a cycle later")
                                     .arg(Pose::channelName(Channel(c)))
                                     .arg(now[Channel(c)])
                                     .arg(t)
                                     .arg(next[Channel(c)])));
        }
    }
}

void TestMotion::endsExactlyAtRest_data()
{
    QTest::addColumn<QString>("name");
    for (const Animation &a : m_file->animations()) {
        if (!a.loops && !a.hides && a.returnsTo.isEmpty())
            QTest::newRow(qPrintable(a.name)) << a.name;
    }
}

void TestMotion::endsExactlyAtRest()
{
    QFETCH(QString, name);
    const Animation &a = *m_file->find(name);
    const Pose end = Timeline::sample(a, a.durationMs());
    for (int c = 0; c < ChannelCount; ++c) {
        if (end[Channel(c)] != Pose::rest()[Channel(c)])
            QFAIL(qPrintable(QStringLiteral("%1 ends at %2").arg(Pose::channelName(Channel(c))).arg(end[Channel(c)])));
    }
}

void TestMotion::familiesHandOverExactly_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // What an animation that hands over leaves, the next of its family takes up: its "...Return",
    // and every other member that starts from the family's pose rather than from rest (a
    // "...Continued" or "...Blink", which may follow it as well).
    // A loop is stopped wherever it stands and the player blends from there.
    for (const Animation &a : m_file->animations()) {
        if (a.returnsTo.isEmpty() || a.loops)
            continue;
        for (const Animation &b : m_file->animations()) {
            const bool picksUp = b.returnsTo == a.returnsTo && !b.keyframes.isEmpty() &&
                                 b.keyframes.constFirst().pose != Pose::rest();
            if (b.name == a.returnsTo || picksUp)
                QTest::addRow("%s to %s", qPrintable(a.name), qPrintable(b.name)) << a.name << b.name;
        }
    }
}

void TestMotion::familiesHandOverExactly()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const Animation &a = *m_file->find(from);
    const Animation &b = *m_file->find(to);
    const Pose end = Timeline::sample(a, a.durationMs());
    const Pose start = Timeline::sample(b, 0);
    for (int c = 0; c < ChannelCount; ++c) {
        // The file keeps three decimals.
        if (difference(Channel(c), end[Channel(c)], start[Channel(c)]) > 2e-3)
            QFAIL(qPrintable(QStringLiteral("%1 ends at %2, the next starts at %3")
                                 .arg(Pose::channelName(Channel(c)))
                                 .arg(end[Channel(c)])
                                 .arg(start[Channel(c)])));
    }
}

QTEST_APPLESS_MAIN(TestMotion)
#include "tst_motion.moc"

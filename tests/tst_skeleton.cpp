// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/skeleton.h"

#include <QTest>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(Pose)

// Arm blending: a hand goes from one keyed place to the next without swinging out wider than
// either, the elbow never snaps across, and the keyed poses themselves come out untouched.
class TestSkeleton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handsStayBetweenTheirPoses_data();
    void handsStayBetweenTheirPoses();
    void keyedPosesComeOutExactly();
    void forearmPassingLevelTurnsTowardTheViewer_data();
    void forearmPassingLevelTurnsTowardTheViewer();
    void sameAngleWrittenTwoWaysHoldsStill();
    void handShapeSwitchesHalfWay();
};

namespace {

constexpr int kSteps = 400;

Pose arm(float shoulder, float elbow, float forward = 0.0f)
{
    Pose p = Pose::rest();
    p[Channel::RightShoulder] = shoulder;
    p[Channel::RightElbow] = elbow;
    p[Channel::RightForward] = forward;
    return p;
}

QPointF elbowOf(const Skeleton &s, const Pose &p)
{
    const double a = (p[Channel::RightShoulder] + s.restShoulder) * M_PI / 180.0;
    return QPointF(s.upperArm * std::sin(a), s.upperArm * std::cos(a));
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

void TestSkeleton::handsStayBetweenTheirPoses_data()
{
    QTest::addColumn<Pose>("from");
    QTest::addColumn<Pose>("to");
    const Pose rest = Pose::rest();
    // Angles as the character file keys them: a hand at the chin once keyed past 180 degrees,
    // which a plain blend of angles swings over the head.
    QTest::newRow("rest to hand at chin, keyed past 180") << rest << arm(229.9f, -146.1f);
    QTest::newRow("rest to hand raised by the ear") << rest << arm(86.7f, -138.7f);
    QTest::newRow("rest to arm stretched straight up") << rest << arm(160.3f, -34.0f);
    QTest::newRow("pointing out to rest") << arm(63.0f, -64.7f) << rest;
    QTest::newRow("fist on the hip to raised palm") << arm(19.1f, 164.7f) << arm(141.2f, -62.4f);
    QTest::newRow("raised palm to hand at chin") << arm(141.2f, -62.4f) << arm(229.9f, -146.1f);
    QTest::newRow("both bent the same way") << arm(40.0f, 60.0f) << arm(100.0f, 90.0f);
    // The forearm turning toward the viewer on the way up and down: the shortened forearm must
    // carry the hand there and back without a jump where its length changes.
    QTest::newRow("rest to forearm toward the viewer") << rest << arm(24.0f, 62.0f, 1.0f);
    QTest::newRow("toward the viewer to raised by the ear") << arm(24.0f, 62.0f, 1.0f) << arm(86.7f, -138.7f);
    QTest::newRow("raised by the ear to toward the viewer")
        << arm(86.7f, -138.7f) << arm(22.0f, 100.0f, 0.8f);
}

// Within a few px of the box its two keyed wrists span, moving smoothly: at 400 steps a
// continuous blend moves a wrist or an elbow well under 2 px a step, a snap moves it far more.
void TestSkeleton::handsStayBetweenTheirPoses()
{
    QFETCH(Pose, from);
    QFETCH(Pose, to);
    const Skeleton s;
    const QPointF wa = s.wrist(from, 1);
    const QPointF wb = s.wrist(to, 1);
    // A hand passing its own shoulder goes round it a few px out, past a box as thin as a
    // straight arm's.
    const QRectF span = QRectF(wa, wb).normalized().adjusted(-5, -5, 5, 5);
    QPointF lastWrist = wa;
    QPointF lastElbow = elbowOf(s, from);
    for (int i = 1; i <= kSteps; ++i) {
        const float t = float(i) / kSteps;
        const Pose p = Pose::blend(from, to, t, s);
        const QPointF w = s.wrist(p, 1);
        const QPointF e = elbowOf(s, p);
        if (!span.contains(w))
            QFAIL(qPrintable(QStringLiteral("at t=%1 the wrist is at (%2, %3), outside (%4, %5)-(%6, %7)")
                                 .arg(t)
                                 .arg(w.x())
                                 .arg(w.y())
                                 .arg(span.left())
                                 .arg(span.top())
                                 .arg(span.right())
                                 .arg(span.bottom())));
        if (distance(w, lastWrist) > 2.0 || distance(e, lastElbow) > 2.0)
            QFAIL(qPrintable(QStringLiteral("at t=%1 the arm snaps: wrist %2 px, elbow %3 px")
                                 .arg(t)
                                 .arg(distance(w, lastWrist))
                                 .arg(distance(e, lastElbow))));
        lastWrist = w;
        lastElbow = e;
    }
    QVERIFY(distance(lastWrist, wb) < 1e-3);
}

void TestSkeleton::keyedPosesComeOutExactly()
{
    const Pose a = arm(229.9f, -146.1f);
    Pose b = arm(19.1f, 164.7f, 0.6f);
    b[Channel::Smile] = 0.7f;
    const Skeleton s;
    QCOMPARE(Pose::blend(a, b, 0.0f, s), a);
    QCOMPARE(Pose::blend(a, b, 1.0f, s), b);
    // Just off the keys the arm is next to where it was keyed, not elsewhere on another branch.
    QVERIFY(distance(elbowOf(s, Pose::blend(a, b, 1e-4f, s)), elbowOf(s, a)) < 0.1);
    QVERIFY(distance(elbowOf(s, Pose::blend(a, b, 1.0f - 1e-4f, s)), elbowOf(s, b)) < 0.1);
    QVERIFY(distance(s.wrist(Pose::blend(a, b, 1e-4f, s), 1), s.wrist(a, 1)) < 0.1);
    QVERIFY(distance(s.wrist(Pose::blend(a, b, 1.0f - 1e-4f, s), 1), s.wrist(b, 1)) < 0.1);
}

void TestSkeleton::forearmPassingLevelTurnsTowardTheViewer_data()
{
    QTest::addColumn<Pose>("from");
    QTest::addColumn<Pose>("to");
    QTest::addColumn<bool>("turns");
    const Pose rest = Pose::rest();
    QTest::newRow("hanging to raised by the ear") << rest << arm(86.7f, -138.7f) << true;
    QTest::newRow("raised by the ear to hanging") << arm(86.7f, -138.7f) << rest << true;
    // Pointing out level is keyed so: the arm shows it at full length all the way.
    QTest::newRow("hanging to pointing out") << rest << arm(63.0f, -64.7f) << false;
    QTest::newRow("pointing out to hanging") << arm(63.0f, -64.7f) << rest << false;
    // The forearm folds round past level out at the side on its way to the hip.
    QTest::newRow("hanging to fist on the hip") << rest << arm(19.1f, 164.7f) << true;
    // Never near level out at the side: nothing to hide.
    QTest::newRow("bent inward all the way") << arm(40.0f, 60.0f) << arm(100.0f, 90.0f) << false;
}

// Wherever the forearm is within 25 degrees of pointing straight out on the way, it is seen end-on
// unless a keyed pose holds it there; and the turn grows in and out without a step.
void TestSkeleton::forearmPassingLevelTurnsTowardTheViewer()
{
    QFETCH(Pose, from);
    QFETCH(Pose, to);
    QFETCH(bool, turns);
    const Skeleton s;
    float most = 0.0f;
    float last = 0.0f;
    for (int i = 0; i <= kSteps; ++i) {
        const Pose p = Pose::blend(from, to, float(i) / kSteps, s);
        const double fore =
            p[Channel::RightShoulder] + s.restShoulder - (p[Channel::RightElbow] + s.restElbow);
        const double fromLevel = std::fabs(std::remainder(fore - 90.0, 360.0));
        const float forward = p[Channel::RightForward];
        if (turns && fromLevel < 25.0 && s.forearmSeen(p, 1) > 0.6f * s.forearm)
            QFAIL(
                qPrintable(QStringLiteral("at step %1 the forearm is %2 degrees from level, seen %3 px long")
                               .arg(i)
                               .arg(fromLevel)
                               .arg(s.forearmSeen(p, 1))));
        QVERIFY2(std::fabs(forward - last) < 0.05f, qPrintable(QStringLiteral("steps at %1").arg(i)));
        most = std::max(most, forward);
        last = forward;
    }
    QCOMPARE(most > 0.0f, turns);
}

// 230 and -130 degrees are the same shoulder: nothing should move between them.
void TestSkeleton::sameAngleWrittenTwoWaysHoldsStill()
{
    const Skeleton s;
    const Pose a = arm(218.0f, -100.0f);
    const Pose b = arm(218.0f - 360.0f, -100.0f + 360.0f);
    for (int i = 0; i <= 10; ++i) {
        const Pose p = Pose::blend(a, b, i / 10.0f, s);
        QVERIFY(distance(s.wrist(p, 1), s.wrist(a, 1)) < 1e-3);
        QVERIFY(distance(elbowOf(s, p), elbowOf(s, a)) < 1e-3);
    }
}

void TestSkeleton::handShapeSwitchesHalfWay()
{
    Pose a = arm(0, 0);
    Pose b = arm(120.0f, -60.0f);
    a[Channel::RightHand] = 0;
    b[Channel::RightHand] = 2;
    QCOMPARE(Pose::blend(a, b, 0.49f, Skeleton())[Channel::RightHand], 0.0f);
    QCOMPARE(Pose::blend(a, b, 0.5f, Skeleton())[Channel::RightHand], 2.0f);
}

QTEST_APPLESS_MAIN(TestSkeleton)
#include "tst_skeleton.moc"

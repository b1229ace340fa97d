// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/posemotion.h"
#include "support/genieimages.h"

#include <QTest>

#include <limits>

Q_DECLARE_METATYPE(Pose)

// The estimate that decides whether slow motion is worth a new frame, checked against the
// pictures themselves: what it calls a third of a pixel must not visibly jump, and what it calls
// a pixel and a half must show.
class TestPoseMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estimateMatchesThePicture_data();
    void estimateMatchesThePicture();
    void combinedChanges_data();
    void combinedChanges();
};

namespace {

const QSize kFrame(180, 236);

// Where the channel visibly does something: props half grown, effects mid-cycle, eyes half shut.
Pose baseFor(Channel c)
{
    Pose p = Pose::rest();
    switch (c) {
    case Channel::Scroll:
    case Channel::Quill:
    case Channel::Binoculars:
    case Channel::Lightbulb:
    case Channel::Blush:
    case Channel::Ears:
    case Channel::MouthOpen:
    case Channel::Teeth:
        p[c] = 0.5f;
        p[Channel::MouthOpen] = std::max(p[Channel::MouthOpen], 0.5f);
        break;
    case Channel::Cloud:
    case Channel::Smoke:
    case Channel::Sparkles:
    case Channel::Sleep:
        p[c] = 1.3f;
        break;
    case Channel::LidLeft:
    case Channel::LidRight:
    case Channel::Worry:
        p[c] = 0.5f;
        break;
    case Channel::Opacity:
        p[c] = 0.7f;
        break;
    case Channel::TrailX:
    case Channel::TrailY:
        p[c] = 0.6f;
        break;
    default:
        break;
    }
    return p;
}

// Pixels whose value changes by more than a 0.43 px shift of a hard edge could change them.
int jumped(const QImage &a, const QImage &b)
{
    return GenieImages::differingPixels(a, b, 110);
}

} // namespace

void TestPoseMotion::estimateMatchesThePicture_data()
{
    QTest::addColumn<int>("channel");
    for (int i = 0; i < ChannelCount; ++i) {
        const auto c = static_cast<Channel>(i);
        if (!isDiscrete(c))
            QTest::newRow(qPrintable(Pose::channelName(c))) << i;
    }
}

void TestPoseMotion::estimateMatchesThePicture()
{
    QFETCH(int, channel);
    const auto c = static_cast<Channel>(channel);
    const Pose base = baseFor(c);
    const QImage before = GenieImages::render(base, kFrame);

    Pose small = base;
    small[c] += 0.3f / PoseMotion::pixelsPerUnit(c);
    QVERIFY(PoseMotion::pixels(base, small) < 0.31f);
    const int smallJumps = jumped(before, GenieImages::render(small, kFrame));
    // A few edge pixels may step further: the rasterizer's coverage comes in steps of its own.
    QVERIFY2(smallJumps <= 8, qPrintable(QStringLiteral("%1 pixels jumped").arg(smallJumps)));

    Pose large = base;
    large[c] += 1.5f / PoseMotion::pixelsPerUnit(c);
    QVERIFY(PoseMotion::pixels(base, large) >= 1.49f);
    QVERIFY2(GenieImages::differingPixels(before, GenieImages::render(large, kFrame), 2) > 0,
             "a change called a pixel and a half left the picture as it was");
}

void TestPoseMotion::combinedChanges_data()
{
    QTest::addColumn<Pose>("a");
    QTest::addColumn<Pose>("b");
    QTest::addColumn<float>("atLeast");
    QTest::addColumn<float>("atMost");

    const Pose rest = Pose::rest();
    QTest::newRow("same pose") << rest << rest << 0.0f << 0.0f;
    Pose moved = rest;
    moved[Channel::BodyX] = 0.25f;
    moved[Channel::GazeX] = 0.1f; // 0.4 px: the larger of the two counts
    QTest::newRow("largest channel counts") << rest << moved << 0.39f << 0.41f;
    Pose grown = moved;
    grown[Channel::Scale] = 1.5f;
    grown[Channel::BodyX] = 0;
    grown[Channel::GazeX] = 0;
    Pose grownMoved = grown;
    grownMoved[Channel::GazeX] = 0.1f;
    QTest::newRow("a larger figure moves further") << grown << grownMoved << 0.59f << 0.61f;
    Pose fist = rest;
    fist[Channel::LeftHand] = 1;
    QTest::newRow("new hand shape") << rest << fist << 1000.0f << std::numeric_limits<float>::infinity();
}

void TestPoseMotion::combinedChanges()
{
    QFETCH(Pose, a);
    QFETCH(Pose, b);
    QFETCH(float, atLeast);
    QFETCH(float, atMost);
    const float px = PoseMotion::pixels(a, b);
    QVERIFY2(px >= atLeast && px <= atMost, qPrintable(QString::number(px)));
    QCOMPARE(PoseMotion::pixels(b, a), px);
}

QTEST_MAIN(TestPoseMotion)
#include "tst_posemotion.moc"

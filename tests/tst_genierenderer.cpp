// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/skeleton.h"
#include "support/genieimages.h"

#include "core/character/characterfile.h"
#include "core/character/timeline.h"
#include "core/drawing/genieparts.h"

#include <QTest>

#include <array>

using namespace GenieImages;

Q_DECLARE_METATYPE(Pose)

namespace {

const QSize kFrame(240, 240);
// open, fist, pointing, thumb up, cupped, palm up, loose
constexpr int kHandShapes = 7;

// A value far enough from rest that the channel must show, and any other channel it needs in
// order to show at all (teeth show only in an open mouth).
struct Departure
{
    float value;
    std::optional<Channel> needs = std::nullopt;
    float needsValue = 0.0f;
};

Departure departure(Channel c)
{
    switch (c) {
    case Channel::BodyX:
    case Channel::BodyY:
        return {12.0f};
    case Channel::BodyRotation:
    case Channel::Bow:
    case Channel::HeadTilt:
    case Channel::LeftShoulder:
    case Channel::LeftElbow:
    case Channel::RightShoulder:
    case Channel::RightElbow:
    case Channel::LeftWrist:
    case Channel::RightWrist:
        return {35.0f};
    case Channel::Scale:
        return {1.2f};
    case Channel::ScaleX:
        return {0.5f};
    case Channel::Opacity:
        return {0.4f};
    case Channel::LeftHand:
    case Channel::RightHand:
        return {2.0f};
    case Channel::Teeth:
        return {1.0f, Channel::MouthOpen, 0.6f};
    case Channel::BrowLeft:
    case Channel::BrowRight:
        return {-1.0f};
    case Channel::HeadTurn:
    case Channel::HeadNod:
    case Channel::GazeX:
    case Channel::GazeY:
    case Channel::LidLeft:
    case Channel::LidRight:
    case Channel::MouthOpen:
    case Channel::MouthWidth:
    case Channel::Smile:
    case Channel::Ears:
    case Channel::TailSwing:
    case Channel::Scroll:
    case Channel::Quill:
    case Channel::Binoculars:
    case Channel::Lightbulb:
    case Channel::Cloud:
    case Channel::Smoke:
    case Channel::Sparkles:
    case Channel::Sleep:
    case Channel::Worry:
    case Channel::Blush:
    case Channel::TrailX:
    case Channel::TrailY:
    case Channel::LeftForward:
    case Channel::RightForward:
        return {0.8f};
    case Channel::Count:
        break;
    }
    return {0.0f};
}

// An eye across a band of rows: a run of columns holding its white, pupil and outline, with skin
// on either side. An eye that the head's outline cuts runs on into that outline.
struct EyeRun
{
    int from = 0;
    int to = 0;
    int tallest = 0;       // most eye pixels in one column
    int outer[2] = {0, 0}; // eye pixels in the first and the last column
    bool white = false;
    int width() const { return to - from + 1; }
    qreal middle() const { return (from + to) / 2.0; }
};

bool isWhite(QRgb c)
{
    return qAlpha(c) == 255 && qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
}

bool isInk(QRgb c)
{
    return qAlpha(c) == 255 && qRed(c) + qGreen(c) + qBlue(c) < 250;
}

QVector<EyeRun> eyeRuns(const QImage &image, int top, int bottom)
{
    QVector<EyeRun> runs;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        bool white = false;
        for (int y = top; y <= bottom; ++y) {
            const QRgb c = image.pixel(x, y);
            white = white || isWhite(c);
            count += isWhite(c) || isInk(c) ? 1 : 0;
        }
        if (count > 0 && !inRun) {
            runs.append({x, x, count, {count, count}, white});
            inRun = true;
        } else if (count > 0) {
            EyeRun &r = runs.last();
            r.to = x;
            r.tallest = std::max(r.tallest, count);
            r.outer[1] = count;
            r.white = r.white || white;
        } else {
            inRun = false;
        }
    }
    // Outlines and ears make runs of their own; the eyes are the ones with white in them.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const EyeRun &r) { return !r.white; }), runs.end());
    return runs;
}

// The pupil's and the brows' own dark violet, not the navy of the outlines.
bool isHairDark(QRgb c)
{
    return qAlpha(c) == 255 && std::abs(qRed(c) - 0x1c) <= 14 && std::abs(qGreen(c) - 0x17) <= 14
           && std::abs(qBlue(c) - 0x30) <= 14;
}

int topmostOpaqueRow(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) > 128)
            return y;
    }
    return -1;
}

} // namespace

class TestGenieRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyChannelShows_data();
    void everyChannelShows();
    void handShapesDiffer_data();
    void handShapesDiffer();
    void wristBendsOnlyTheHand_data();
    void wristBendsOnlyTheHand();
    void effectCyclesComeRound_data();
    void effectCyclesComeRound();
    void fadesAsOnePiece_data();
    void fadesAsOnePiece();
    void smokeHidesTheSwap_data();
    void smokeHidesTheSwap();
    void samePictureAtDoubleDensity_data();
    void samePictureAtDoubleDensity();
    void armsFollowTheCharactersBones();
    void headTurnsInThreeQuarter_data();
    void headTurnsInThreeQuarter();
    void noddingMovesTheWholeHead_data();
    void noddingMovesTheWholeHead();
    void deeperBowBringsTheHeadLower_data();
    void deeperBowBringsTheHeadLower();
    void cuppedEarStaysInFront_data();
    void cuppedEarStaysInFront();
    void lightRimInsideTheShape_data();
    void lightRimInsideTheShape();
    void closingEyeNeverHollow_data();
    void closingEyeNeverHollow();
    void raisedBrowsStayOnTheFace_data();
    void raisedBrowsStayOnTheFace();
};

void TestGenieRenderer::everyChannelShows_data()
{
    QTest::addColumn<int>("channel");
    for (int i = 0; i < ChannelCount; ++i)
        QTest::newRow(qPrintable(Pose::channelName(Channel(i)))) << i;
}

void TestGenieRenderer::everyChannelShows()
{
    QFETCH(int, channel);
    const Channel c = Channel(channel);
    const Departure d = departure(c);
    Pose base = Pose::rest();
    if (d.needs)
        base[*d.needs] = d.needsValue;
    Pose moved = base;
    moved[c] = d.value;
    QVERIFY2(moved != base, "the table gives no departure from rest for this channel");
    const int changed = differingPixels(render(base, kFrame), render(moved, kFrame));
    QVERIFY2(changed > 12, qPrintable(QStringLiteral("only %1 pixels changed").arg(changed)));
}

void TestGenieRenderer::handShapesDiffer_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    const std::pair<Channel, const char *> hands[] = {{Channel::LeftHand, "left"},
                                                      {Channel::RightHand, "right"}};
    for (const auto &[c, side] : hands) {
        for (int a = 0; a < kHandShapes; ++a) {
            for (int b = a + 1; b < kHandShapes; ++b)
                QTest::addRow("%s %d vs %d", side, a, b) << int(c) << a << b;
        }
    }
}

void TestGenieRenderer::handShapesDiffer()
{
    QFETCH(int, channel);
    QFETCH(int, a);
    QFETCH(int, b);
    // Raised beside the head, where nothing else covers the hand.
    Pose pose = Pose::rest();
    const bool left = Channel(channel) == Channel::LeftHand;
    pose[left ? Channel::LeftShoulder : Channel::RightShoulder] = 60;
    pose[left ? Channel::LeftElbow : Channel::RightElbow] = -90;
    Pose pa = pose;
    Pose pb = pose;
    pa[Channel(channel)] = float(a);
    pb[Channel(channel)] = float(b);
    const int changed = differingPixels(render(pa, kFrame, 2.0), render(pb, kFrame, 2.0));
    QVERIFY2(changed > 20, qPrintable(QStringLiteral("only %1 pixels changed").arg(changed)));
}

void TestGenieRenderer::wristBendsOnlyTheHand_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("shape");
    QTest::addColumn<float>("bend");
    QTest::newRow("left, open, in") << 0 << 0 << 40.0f;
    QTest::newRow("left, pointing, out") << 0 << 2 << -40.0f;
    QTest::newRow("right, fist, in") << 1 << 1 << 40.0f;
    QTest::newRow("right, palm up, out") << 1 << 5 << -40.0f;
    QTest::newRow("right, cupped, out") << 1 << 4 << -40.0f;
}

void TestGenieRenderer::wristBendsOnlyTheHand()
{
    QFETCH(int, side);
    QFETCH(int, shape);
    QFETCH(float, bend);
    // Forearm held out level, clear of the body, so that every changed pixel belongs to the arm.
    Pose pose = Pose::rest();
    pose[Skeleton::shoulderChannel(side)] = 40;
    pose[Skeleton::elbowChannel(side)] = -60;
    pose[side == 0 ? Channel::LeftHand : Channel::RightHand] = float(shape);
    Pose bent = pose;
    bent[side == 0 ? Channel::LeftWrist : Channel::RightWrist] = bend;
    constexpr qreal kDpr = 2.0;
    const QImage a = render(pose, kFrame, kDpr);
    const QImage b = render(bent, kFrame, kDpr);
    const QPointF wrist = Skeleton().wristInFigure(pose, side) +
                          QPointF(kFrame.width() / 2.0, kFrame.height() / 2.0 + 10.0);
    int changed = 0;
    qreal furthest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))),
                                    std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)))});
            if (d <= 24)
                continue;
            ++changed;
            const QPointF at = QPointF(x + 0.5, y + 0.5) / kDpr;
            furthest = std::max(furthest, std::hypot(at.x() - wrist.x(), at.y() - wrist.y()));
        }
    }
    QVERIFY2(changed > 40, qPrintable(QStringLiteral("only %1 pixels changed").arg(changed)));
    // A pointing finger reaches about 19.5 px past the wrist, and the light rim round the figure
    // 2 px further; a wrist that turned the forearm would swing the hand much further.
    QVERIFY2(furthest < 22.5, qPrintable(QStringLiteral("a change %1 px from the wrist").arg(furthest)));
}

void TestGenieRenderer::effectCyclesComeRound_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<bool>("same");
    // A loop may run an effect from 1 to 2 and jump back: 2 must look like 1, and the way
    // between must move. Smoke drifts off instead: at 2 it is gone.
    QTest::newRow("cloud 1 = 2") << int(Channel::Cloud) << 1.0f << 2.0f << true;
    QTest::newRow("cloud wraps") << int(Channel::Cloud) << 1.0f << 1.99999f << true;
    QTest::newRow("cloud turns") << int(Channel::Cloud) << 1.0f << 1.3f << false;
    QTest::newRow("sparkles 1 = 2") << int(Channel::Sparkles) << 1.0f << 2.0f << true;
    QTest::newRow("sparkles wrap") << int(Channel::Sparkles) << 1.0f << 1.99999f << true;
    QTest::newRow("sparkles turn") << int(Channel::Sparkles) << 1.0f << 1.4f << false;
    QTest::newRow("sleep 1 = 2") << int(Channel::Sleep) << 1.0f << 2.0f << true;
    QTest::newRow("sleep wraps") << int(Channel::Sleep) << 1.0f << 1.99999f << true;
    QTest::newRow("sleep floats") << int(Channel::Sleep) << 1.0f << 1.5f << false;
    QTest::newRow("smoke 2 = none") << int(Channel::Smoke) << 0.0f << 2.0f << true;
    QTest::newRow("smoke gone before 2") << int(Channel::Smoke) << 0.0f << 1.99999f << true;
    QTest::newRow("smoke drifts") << int(Channel::Smoke) << 1.0f << 1.5f << false;
    QTest::newRow("smoke billows") << int(Channel::Smoke) << 0.0f << 0.5f << false;
}

void TestGenieRenderer::effectCyclesComeRound()
{
    QFETCH(int, channel);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(bool, same);
    Pose pa = Pose::rest();
    Pose pb = Pose::rest();
    pa[Channel(channel)] = a;
    pb[Channel(channel)] = b;
    const int changed = differingPixels(render(pa, kFrame), render(pb, kFrame), 8);
    if (same)
        QVERIFY2(changed <= 6, qPrintable(QStringLiteral("%1 pixels differ").arg(changed)));
    else
        QVERIFY2(changed > 30, qPrintable(QStringLiteral("only %1 pixels differ").arg(changed)));
}

void TestGenieRenderer::fadesAsOnePiece_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("dpr 1") << 1.0 << QPoint(0, 0);
    QTest::newRow("dpr 2") << 2.0 << QPoint(0, 0);
    QTest::newRow("dpr 1, painter moved") << 1.0 << QPoint(37, 11);
    QTest::newRow("dpr 2, painter moved") << 2.0 << QPoint(-15, 40);
}

void TestGenieRenderer::fadesAsOnePiece()
{
    QFETCH(qreal, dpr);
    QFETCH(QPoint, offset);
    // Half faded, the genie is its solid self at half strength everywhere: overlapping parts
    // (arms over the body, the outline over the fill) must not add up, whatever the painter's
    // place and density.
    Pose solid = Pose::rest();
    solid[Channel::RightShoulder] = 40;
    solid[Channel::RightElbow] = 80;
    Pose faded = solid;
    faded[Channel::Opacity] = 0.5f;
    const QSize canvas = kFrame + QSize(80, 80);
    auto draw = [&](const Pose &pose) {
        QImage image((QSizeF(canvas) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(QPointF(40, 40) + offset);
        GenieRenderer::paint(p, pose, QSizeF(kFrame), Skeleton());
        return image;
    };
    const QImage full = draw(solid);
    const QImage half = draw(faded);
    int worst = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x)
            worst = std::max(worst, std::abs(2 * qAlpha(half.pixel(x, y)) - qAlpha(full.pixel(x, y))));
    }
    QVERIFY(opaquePixels(full) > 2000);
    QVERIFY2(worst <= 6, qPrintable(QStringLiteral("alpha off by %1 of 255").arg(worst)));
}

void TestGenieRenderer::smokeHidesTheSwap_data()
{
    QTest::addColumn<Pose>("pose");
    QTest::addColumn<float>("smoke");
    QTest::addColumn<bool>("hidden");
    Pose armsUp = Pose::rest();
    for (const Channel c : {Channel::LeftShoulder, Channel::RightShoulder})
        armsUp[c] = 74.3f;
    for (const Channel c : {Channel::LeftElbow, Channel::RightElbow})
        armsUp[c] = -139.0f;
    Pose grown = armsUp;
    grown[Channel::Scale] = 1.04f;
    grown[Channel::BodyY] = -3.0f;
    QTest::newRow("at rest") << Pose::rest() << 1.0f << true;
    QTest::newRow("arms up and out") << armsUp << 1.0f << true;
    QTest::newRow("arms up, a little larger") << grown << 1.0f << true;
    QTest::newRow("just parting") << armsUp << 1.02f << true;
    // Before the puffs reach their full size the figure has faded under them, so that no outline
    // shows round or between them.
    QTest::newRow("closing over it") << armsUp << 0.7f << true;
    QTest::newRow("closing, a little larger") << grown << 0.8f << true;
    QTest::newRow("still bursting") << armsUp << 0.5f << false;
    QTest::newRow("parted") << armsUp << 1.6f << false;
}

void TestGenieRenderer::smokeHidesTheSwap()
{
    QFETCH(Pose, pose);
    QFETCH(float, smoke);
    QFETCH(bool, hidden);
    // Hide and Show put the figure in or take it out in one step under the smoke: at full burst
    // nothing of the figure may show round or through it.
    pose[Channel::Smoke] = smoke;
    Pose gone = pose;
    gone[Channel::Opacity] = 0.0f;
    gone[Channel::Scale] = 0.5f;
    const int changed = differingPixels(render(pose, kFrame, 2.0), render(gone, kFrame, 2.0));
    if (hidden)
        QVERIFY2(changed == 0, qPrintable(QStringLiteral("%1 pixels of the figure show").arg(changed)));
    else
        QVERIFY2(changed > 200, qPrintable(QStringLiteral("only %1 pixels differ").arg(changed)));
}

void TestGenieRenderer::samePictureAtDoubleDensity_data()
{
    QTest::addColumn<Pose>("pose");
    Pose props = Pose::rest();
    props[Channel::Scroll] = 1;
    props[Channel::Lightbulb] = 1;
    props[Channel::Sparkles] = 1;
    Pose faded = Pose::rest();
    faded[Channel::Opacity] = 0.6f;
    faded[Channel::Smoke] = 0.7f;
    QTest::newRow("rest") << Pose::rest();
    QTest::newRow("props") << props;
    QTest::newRow("fading in smoke") << faded;
}

void TestGenieRenderer::samePictureAtDoubleDensity()
{
    QFETCH(Pose, pose);
    // At twice the density the picture is the same one, only sharper: scaled down it matches.
    const QImage one = render(pose, kFrame, 1.0);
    QImage two = render(pose, kFrame, 2.0);
    two.setDevicePixelRatio(1.0);
    two = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int opaque = opaquePixels(one);
    const int changed = differingPixels(one, two, 64);
    QVERIFY(opaque > 1000);
    QVERIFY2(changed < opaque / 50,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(changed).arg(opaque)));
}

// A longer forearm or wider shoulders from the character file reach further out, by as much.
void TestGenieRenderer::armsFollowTheCharactersBones()
{
    Pose armOut = Pose::rest();
    armOut[Channel::RightShoulder] = 78.0f; // straight out to the side
    armOut[Channel::RightElbow] = -28.0f;
    auto rightmost = [&](const Skeleton &bones) {
        const QImage image = render(armOut, kFrame, 1.0, bones);
        for (int x = image.width() - 1; x >= 0; --x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 128)
                    return x;
            }
        }
        return -1;
    };
    const int usual = rightmost(Skeleton());
    Skeleton longer;
    longer.forearm += 8.0f;
    Skeleton wider;
    wider.shoulderX += 5.0f;
    QVERIFY(std::abs(rightmost(longer) - usual - 8) <= 1);
    QVERIFY(std::abs(rightmost(wider) - usual - 5) <= 1);
}

void TestGenieRenderer::headTurnsInThreeQuarter_data()
{
    QTest::addColumn<float>("turn");
    QTest::newRow("half right") << 0.5f;
    QTest::newRow("full right") << 1.0f;
    QTest::newRow("half left") << -0.5f;
    QTest::newRow("full left") << -1.0f;
}

void TestGenieRenderer::headTurnsInThreeQuarter()
{
    QFETCH(float, turn);
    // A turned head is seen at a slant: the features crowd toward the side it turns to, and the
    // eye on that side narrows, whole, inside the outline (not widened, not cut off by it).
    constexpr qreal dpr = 2.0;
    // The eye band, in device pixels: the eyes sit 48 px above the waist.
    const int eyeY = int((kFrame.height() / 2 + 10 - 49) * dpr);
    const int top = eyeY - 10;
    const int bottom = eyeY + 10;
    Pose turned = Pose::rest();
    turned[Channel::HeadTurn] = turn;
    const QVector<EyeRun> rest = eyeRuns(render(Pose::rest(), kFrame, dpr), top, bottom);
    const QVector<EyeRun> runs = eyeRuns(render(turned, kFrame, dpr), top, bottom);
    QCOMPARE(rest.size(), 2);
    QCOMPARE(runs.size(), 2);

    const int leading = turn > 0 ? 1 : 0;
    const EyeRun &lead = runs[leading];
    const EyeRun &trail = runs[1 - leading];
    QVERIFY2(lead.width() < trail.width(),
             qPrintable(QStringLiteral("leading eye %1 px wide, the other %2").arg(lead.width()).arg(trail.width())));
    QVERIFY2(lead.width() * 3 > rest[leading].width(), "the leading eye all but vanishes");
    QVERIFY2(lead.width() <= rest[leading].width(), "the leading eye widens");
    // An eye cut by the outline runs on into that tall line; a whole one tapers to its end.
    const int outerEnd = lead.outer[leading];
    QVERIFY2(outerEnd * 2 < lead.tallest,
             qPrintable(QStringLiteral("the leading eye ends %1 px tall of %2: cut off").arg(outerEnd).arg(lead.tallest)));
    const qreal shift = (runs[0].middle() + runs[1].middle() - rest[0].middle() - rest[1].middle()) / 2 / dpr;
    QVERIFY2(shift * turn > 3.0 * std::fabs(turn),
             qPrintable(QStringLiteral("the eyes move %1 px toward the turn").arg(shift * (turn > 0 ? 1 : -1))));
    const qreal apart = (runs[1].middle() - runs[0].middle()) / dpr;
    const qreal restApart = (rest[1].middle() - rest[0].middle()) / dpr;
    QVERIFY2(apart < restApart - std::fabs(turn), qPrintable(QStringLiteral("eyes %1 px apart, %2 at rest").arg(apart).arg(restApart)));
}

void TestGenieRenderer::noddingMovesTheWholeHead_data()
{
    QTest::addColumn<float>("nod");
    QTest::newRow("chin down") << 1.0f;
    QTest::newRow("chin up") << -1.0f;
}

void TestGenieRenderer::noddingMovesTheWholeHead()
{
    QFETCH(float, nod);
    // Not only the face and the topknot slide: the skull itself goes down or up. Its top is
    // found left of the topknot.
    Pose nodded = Pose::rest();
    nodded[Channel::HeadNod] = nod;
    const int column = (kFrame.width() / 2 - 10) * 2;
    const int rest = topmostOpaqueRow(render(Pose::rest(), kFrame, 2.0), column);
    const int moved = topmostOpaqueRow(render(nodded, kFrame, 2.0), column);
    const qreal down = (moved - rest) / 2.0;
    QVERIFY2(down * nod >= 1.8, qPrintable(QStringLiteral("the top of the head moves %1 px down").arg(down)));
}

void TestGenieRenderer::deeperBowBringsTheHeadLower_data()
{
    QTest::addColumn<float>("lesser");
    QTest::addColumn<float>("deeper");
    QTest::newRow("upright to slight") << 0.0f << 12.0f;
    QTest::newRow("slight to half") << 12.0f << 30.0f;
    QTest::newRow("half to courtly") << 30.0f << 48.0f;
    QTest::newRow("courtly to deep") << 48.0f << 70.0f;
}

void TestGenieRenderer::deeperBowBringsTheHeadLower()
{
    QFETCH(float, lesser);
    QFETCH(float, deeper);
    // Seen from the front, a bow reads by the head coming down toward the chest, crown first. A
    // head held up on a long neck while the chest squashes reads as a dip or a stretch instead.
    // Measured where the ears join the head (its middle), against the shoulder line.
    const auto clearance = [](float bow) {
        Pose pose = Pose::rest();
        pose[Channel::Bow] = bow;
        pose[Channel::HeadNod] = 0.4f;
        const genie::Rig rig = genie::makeRig(pose, Skeleton());
        const qreal middle = (genie::earBase(pose, rig, 0).y() + genie::earBase(pose, rig, 1).y()) / 2.0;
        return rig.shoulder[0].y() - middle;
    };
    const qreal before = clearance(lesser);
    const qreal after = clearance(deeper);
    QVERIFY2(after < before - 1.0, qPrintable(QStringLiteral("the head's middle is %1 px above the shoulders at %2 "
                                                             "degrees, %3 px at %4")
                                                  .arg(after)
                                                  .arg(deeper)
                                                  .arg(before)
                                                  .arg(lesser)));
}

void TestGenieRenderer::cuppedEarStaysInFront_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("at");
    QTest::newRow("StartListening") << QStringLiteral("StartListening") << 1000;
    QTest::newRow("DontRecognize") << QStringLiteral("DontRecognize") << 900;
}

void TestGenieRenderer::cuppedEarStaysInFront()
{
    QFETCH(QString, name);
    QFETCH(int, at);
    // Listening, the hand cups behind the ear: the ear stays whole in front of it.
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(loaded.file, qPrintable(loaded.error));
    const Animation *a = loaded.file->find(name);
    QVERIFY(a);
    const Pose listening = Timeline::sample(*a, at);
    QCOMPARE(qRound(listening[Channel::RightHand]), 4);
    Pose armDown = listening;
    armDown[Channel::RightShoulder] = 0;
    armDown[Channel::RightElbow] = 0;
    Pose earIn = armDown;
    earIn[Channel::Ears] = 0;
    Pose open = listening;
    open[Channel::RightHand] = 0;

    // The ear's pixels: what the raised ear adds with no hand near it.
    const QImage bare = render(armDown, kFrame, 2.0);
    const QImage small = render(earIn, kFrame, 2.0);
    const QImage cupped = render(listening, kFrame, 2.0);
    const QImage flat = render(open, kFrame, 2.0);
    int ear = 0;
    int hidden = 0;
    int hiddenByFlat = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = bare.width() / 2; x < bare.width(); ++x) {
            auto differs = [&](const QImage &other) {
                const QRgb p = bare.pixel(x, y);
                const QRgb q = other.pixel(x, y);
                return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 24;
            };
            // The ear itself, not the light rim round the figure, which the raised hand moves.
            const QRgb own = bare.pixel(x, y);
            if (!differs(small) || qAlpha(own) < 255 || qRed(own) > 160)
                continue;
            ++ear;
            hidden += differs(cupped) ? 1 : 0;
            hiddenByFlat += differs(flat) ? 1 : 0;
        }
    }
    QVERIFY2(ear > 100, qPrintable(QStringLiteral("the ear covers only %1 pixels").arg(ear)));
    // An open hand in the same place does cover it: the ear is where the hand is.
    QVERIFY2(hiddenByFlat * 5 > ear,
             qPrintable(QStringLiteral("an open hand covers %1 of %2 ear pixels").arg(hiddenByFlat).arg(ear)));
    // Only the ear outline's soft edge may change over the hand.
    QVERIFY2(hidden * 3 < hiddenByFlat,
             qPrintable(QStringLiteral("the cupped hand covers %1 of %2 ear pixels, an open one %3").arg(hidden).arg(ear).arg(hiddenByFlat)));
}

void TestGenieRenderer::lightRimInsideTheShape_data()
{
    QTest::addColumn<Pose>("pose");
    QTest::addColumn<qreal>("dpr");
    Pose pointing = Pose::rest();
    pointing[Channel::RightShoulder] = 80;
    pointing[Channel::RightElbow] = -20;
    pointing[Channel::RightHand] = 2;
    pointing[Channel::HeadTurn] = 0.8f;
    QTest::newRow("rest") << Pose::rest() << 1.0;
    QTest::newRow("rest, dpr 2") << Pose::rest() << 2.0;
    QTest::newRow("pointing") << pointing << 1.0;
    QTest::newRow("pointing, dpr 2") << pointing << 2.0;
}

void TestGenieRenderer::lightRimInsideTheShape()
{
    QFETCH(Pose, pose);
    QFETCH(qreal, dpr);
    // On a dark or a blue desktop the navy outline would vanish: seen from any side, the figure's
    // first solid pixel is light. Solid means inside the window's shape where no compositor
    // blends (alpha at least half), so the rim shows there too.
    const QImage image = render(pose, kFrame, dpr);
    auto light = [](QRgb c) {
        const int a = qAlpha(c);
        return a >= 128 && qRed(c) * 255 / a > 170 && qGreen(c) * 255 / a > 170 && qBlue(c) * 255 / a > 200;
    };
    int edges = 0;
    int lightEdges = 0;
    auto look = [&](int fromX, int fromY, int dx, int dy) {
        for (int x = fromX, y = fromY; x >= 0 && y >= 0 && x < image.width() && y < image.height(); x += dx, y += dy) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) < 128)
                continue;
            ++edges;
            lightEdges += light(c) ? 1 : 0;
            return;
        }
    };
    for (int y = 0; y < image.height(); ++y) {
        look(0, y, 1, 0);
        look(image.width() - 1, y, -1, 0);
    }
    for (int x = 0; x < image.width(); ++x) {
        look(x, 0, 0, 1);
        look(x, image.height() - 1, 0, -1);
    }
    QVERIFY(edges > 200 * dpr);
    QVERIFY2(lightEdges * 100 >= edges * 95,
             qPrintable(QStringLiteral("%1 of %2 edge pixels are light").arg(lightEdges).arg(edges)));
}

void TestGenieRenderer::closingEyeNeverHollow_data()
{
    QTest::addColumn<float>("gazeY");
    QTest::addColumn<float>("smile");
    QTest::newRow("ahead") << 0.0f << 0.0f;
    // Looking up, the pupil sits high, where the lid covers it first.
    QTest::newRow("looking up") << -1.0f << 0.0f;
    QTest::newRow("looking down") << 1.0f << 0.0f;
    QTest::newRow("looking up, smiling") << -1.0f << 1.0f;
}

void TestGenieRenderer::closingEyeNeverHollow()
{
    QFETCH(float, gazeY);
    QFETCH(float, smile);
    // A closing eye shows its pupil under the lid until the shut lash curve has taken over: no
    // frame of a blink may show the eye's outline round nothing but white and skin.
    constexpr int dpr = 2;
    // The eyes' box in device pixels: centres 6 px either side of the middle, 49 px above the
    // waist; below the brows.
    const int eyeY = (kFrame.height() / 2 + 10 - 49) * dpr;
    const int middle = kFrame.width() / 2 * dpr;
    const int top = eyeY - 5 * dpr;
    const int bottom = eyeY + 6 * dpr;
    Pose pose = Pose::rest();
    pose[Channel::GazeY] = gazeY;
    pose[Channel::Smile] = smile;
    auto inkIn = [&](const QImage &image, int from, int to) {
        int ink = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = from; x < to; ++x)
                ink += isInk(image.pixel(x, y)) ? 1 : 0;
        return ink;
    };
    Pose shut = pose;
    shut[Channel::LidLeft] = shut[Channel::LidRight] = 1.0f;
    const QImage shutImage = render(shut, kFrame, dpr);
    for (int step = 0; step <= 25; ++step) {
        const float lid = 0.5f + 0.02f * step;
        pose[Channel::LidLeft] = pose[Channel::LidRight] = lid;
        const QImage image = render(pose, kFrame, dpr);
        for (int s = 0; s < 2; ++s) {
            const int from = s == 0 ? middle - 12 * dpr : middle;
            const int to = s == 0 ? middle : middle + 12 * dpr;
            const int eyeX = middle + (s == 0 ? -6 : 6) * dpr;
            // The eye's outline at its top, where nothing else is drawn: firm while the eye is
            // open, faded once the lash curve stands for the eye.
            int outlineTop = 255 * 3;
            for (int y = top; y < eyeY - 2 * dpr; ++y) {
                const QRgb c = image.pixel(eyeX, y);
                outlineTop = std::min(outlineTop, qRed(c) + qGreen(c) + qBlue(c));
            }
            const bool outlined = outlineTop < 380;
            int pupil = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = from; x < to; ++x)
                    pupil += isHairDark(image.pixel(x, y)) ? 1 : 0;
            const QString where = QStringLiteral("lid %1, eye %2: ").arg(lid).arg(s);
            if (outlined) {
                QVERIFY2(pupil >= 6, qPrintable(where + QStringLiteral("an outlined eye with %1 pupil pixels").arg(pupil)));
            } else {
                const int ink = inkIn(image, from, to);
                const int shutInk = inkIn(shutImage, from, to);
                QVERIFY2(shutInk >= 20, qPrintable(where + QStringLiteral("a shut eye shows %1 ink pixels").arg(shutInk)));
                QVERIFY2(pupil >= 6 || ink * 2 >= shutInk,
                         qPrintable(where + QStringLiteral("%1 pupil pixels, %2 ink pixels of the shut eye's %3")
                                                .arg(pupil)
                                                .arg(ink)
                                                .arg(shutInk)));
            }
        }
    }
}

void TestGenieRenderer::raisedBrowsStayOnTheFace_data()
{
    QTest::addColumn<float>("nod");
    QTest::addColumn<float>("brows");
    QTest::addColumn<float>("turn");
    QTest::addColumn<float>("tilt");
    QTest::newRow("chin up") << -0.9f << 1.0f << 0.0f << 0.0f;
    QTest::newRow("chin fully up") << -1.0f << 1.0f << 0.0f << 0.0f;
    QTest::newRow("chin up, turned right") << -0.9f << 1.0f << 1.0f << 0.0f;
    QTest::newRow("chin up, turned left") << -0.9f << 1.0f << -1.0f << 0.0f;
    QTest::newRow("chin up, tilted") << -0.9f << 1.0f << 0.5f << 15.0f;
}

void TestGenieRenderer::raisedBrowsStayOnTheFace()
{
    QFETCH(float, nod);
    QFETCH(float, brows);
    QFETCH(float, turn);
    QFETCH(float, tilt);
    // Raised brows ride up the forehead, but stay on it, under the crown's outline and the
    // topknot's band, however high the chin is lifted. A brow's pixels: the dark ones that move
    // when the brows frown instead.
    constexpr qreal dpr = 2.0;
    auto browPixels = [&](float nodTo) {
        Pose raised = Pose::rest();
        raised[Channel::HeadNod] = nodTo;
        raised[Channel::HeadTurn] = turn;
        raised[Channel::HeadTilt] = tilt;
        raised[Channel::BrowLeft] = raised[Channel::BrowRight] = brows;
        const QImage a = render(raised, kFrame, dpr);
        std::array<int, 2> count = {0, 0};
        for (int s = 0; s < 2; ++s) {
            Pose frown = raised;
            frown[s == 0 ? Channel::BrowLeft : Channel::BrowRight] = -1.0f;
            const QImage b = render(frown, kFrame, dpr);
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x)
                    count[s] += isHairDark(a.pixel(x, y)) && !isHairDark(b.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    };
    // A whole brow is some 60 pixels, the far one at a full turn foreshortened to some 25; one
    // hidden behind the crown leaves a handful. A brow with the chin up may partly cover where it
    // frowns, so not all of it counts.
    const auto lifted = browPixels(nod);
    for (int s = 0; s < 2; ++s)
        QVERIFY2(lifted[s] >= 20, qPrintable(QStringLiteral("brow %1: %2 pixels").arg(s).arg(lifted[s])));
}

QTEST_MAIN(TestGenieRenderer)
#include "tst_genierenderer.moc"

#include "support/genieimages.h"

#include <QTest>

using namespace GenieImages;

Q_DECLARE_METATYPE(Pose)

namespace {

const QSize kFrame(240, 240);
// open, fist, pointing, thumb up, cupped, palm up
constexpr int kHandShapes = 6;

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
        return {0.8f};
    case Channel::Count:
        break;
    }
    return {0.0f};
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
    void effectCyclesComeRound_data();
    void effectCyclesComeRound();
    void fadesAsOnePiece_data();
    void fadesAsOnePiece();
    void samePictureAtDoubleDensity_data();
    void samePictureAtDoubleDensity();
    void armsFollowTheCharactersBones();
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

QTEST_MAIN(TestGenieRenderer)
#include "tst_genierenderer.moc"

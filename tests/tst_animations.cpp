// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/catalogue.h"
#include "core/character/characterfile.h"
#include "core/character/timeline.h"
#include "support/genieimages.h"

#include <QSet>
#include <QTest>

#include <cmath>

using namespace GenieImages;

// Every animation of the shipped Genie.acs, drawn frame by frame: it exists under its catalogue
// name, it moves, it stays inside the stage window, and it begins and ends where the next one can
// pick up without a jump.
class TestAnimations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void holdsTheCatalogueInOrder();
    void namedExactlyAsCatalogued_data();
    void namedExactlyAsCatalogued();
    void playsWithinTheFrame_data();
    void playsWithinTheFrame();
    void followsTheGeniesOwnSides_data();
    void followsTheGeniesOwnSides();

private:
    std::optional<CharacterFile> m_file;
};

namespace {

enum class Start
{
    Rest,
    Nothing,
    Continues
};
enum class End
{
    Rest,
    Nothing,
    HandsOver,
    Loops
};

// Animations that pick up where another of their family left the genie.
const QSet<QString> kContinues = {
    "DoMagic2",      "GetAttentionContinued", "GetAttentionReturn", "LookDownBlink",   "LookDownReturn",
    "LookLeftBlink", "LookLeftReturn",        "LookRightBlink",     "LookRightReturn", "LookUpBlink",
    "LookUpReturn",  "ReadContinued",         "ReadReturn",         "WriteContinued",  "WriteReturn",
};
// Animations that leave the genie in a pose their family's next animation takes back.
const QSet<QString> kHandsOver = {
    "DoMagic1",      "GetAttention", "GetAttentionContinued", "LookDown", "LookDownBlink", "LookLeft",
    "LookLeftBlink", "LookRight",    "LookRightBlink",        "LookUp",   "LookUpBlink",   "Read",
    "ReadContinued", "Write",        "WriteContinued",
};

constexpr qint64 kStepMs = 40;
// Half size is plenty to see a figure move or touch the border, at a quarter of the cost.
constexpr qreal kScale = 0.5;
// How close the figure may come to the window's left or right side, in logical px.
constexpr qreal kSideMarginPx = 10.0;
const QString kLooping = QStringLiteral("(*looping animation)");

// What goes to one side in a directional animation.
enum class Measure
{
    Reach,      // the figure's outline grows on that side: a hand goes out there
    Flight,     // the figure itself travels there
    HeadTurn,   // the face turns there
    HeadTilt,   // the top of the head tips there
    Gaze,       // the pupils look there
    RaisedBrow, // the brow on that side stands higher than the other
};
const char *const kMeasureNames[] = {"reach", "flight", "head turn", "head tilt", "gaze", "raised brow"};

// Screen sides, x growing to the viewer's right. The genie faces the viewer, so a side in a
// gesture's or a look's name, being its own, is the other one on the screen; a flight's is not.
constexpr int kScreenLeft = -1;
constexpr int kScreenRight = 1;
constexpr int kOwnLeft = kScreenRight;
constexpr int kOwnRight = kScreenLeft;

struct Extent
{
    int left = 0;
    int right = 0;
    qreal centreX = 0;
};

// Where the drawn figure's opaque pixels lie across the picture.
Extent extentOf(const QImage &image)
{
    Extent e{image.width(), -1, 0};
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(p[x]) < 128)
                continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            sum += x;
            ++count;
        }
    }
    e.centreX = count ? qreal(sum) / count : 0;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(Measure)

void TestAnimations::initTestCase()
{
    auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(loaded.file, qPrintable(loaded.error));
    m_file = std::move(loaded.file);
}

void TestAnimations::holdsTheCatalogueInOrder()
{
    QStringList names;
    for (const Animation &a : m_file->animations())
        names << a.name;
    QCOMPARE(names, Catalogue::names());
}

void TestAnimations::namedExactlyAsCatalogued_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    for (int i = 0; i < Catalogue::count(); ++i)
        QTest::newRow(qPrintable(Catalogue::name(i))) << Catalogue::name(i) << Catalogue::description(i);
}

void TestAnimations::namedExactlyAsCatalogued()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    const Animation *a = m_file->find(name);
    QVERIFY2(a, "missing");
    QCOMPARE(a->name, name);
    // Loops are exactly the catalogue's looping animations, and only Hide hides.
    QCOMPARE(a->loops, description.endsWith(kLooping));
    QCOMPARE(a->hides, name == QLatin1String("Hide"));
    if (kHandsOver.contains(name)) {
        QVERIFY2(!a->returnsTo.isEmpty(), "hands over to nothing");
        const Animation *next = m_file->find(a->returnsTo);
        QVERIFY2(next,
                 qPrintable(QStringLiteral("returns to \"%1\", which does not exist").arg(a->returnsTo)));
        QVERIFY(kContinues.contains(next->name));
    }
}

void TestAnimations::playsWithinTheFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    for (int i = 0; i < Catalogue::count(); ++i) {
        const QString name = Catalogue::name(i);
        Start start = Start::Rest;
        if (name == QLatin1String("Show"))
            start = Start::Nothing;
        else if (kContinues.contains(name))
            start = Start::Continues;
        End end = End::Rest;
        if (name == QLatin1String("Hide"))
            end = End::Nothing;
        else if (Catalogue::description(i).endsWith(kLooping))
            end = End::Loops;
        else if (kHandsOver.contains(name))
            end = End::HandsOver;
        QTest::newRow(qPrintable(name)) << name << int(start) << int(end);
    }
}

void TestAnimations::playsWithinTheFrame()
{
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(int, end);
    const Animation *a = m_file->find(name);
    QVERIFY2(a, "missing");
    const QSize frame(m_file->frameWidth(), m_file->frameHeight());
    const Skeleton &bones = m_file->skeleton();
    auto at = [&](qint64 t) { return renderScaled(Timeline::sample(*a, t), frame, kScale, bones); };
    const QImage rest = renderScaled(Pose::rest(), frame, kScale, bones);
    const qint64 duration = a->durationMs();
    QVERIFY2(duration >= 300 && duration <= 5000, qPrintable(QStringLiteral("lasts %1 ms").arg(duration)));

    // A loop is also followed through its first wrap.
    const qint64 until = a->loops ? duration + (duration - a->loopFromMs) : duration;
    int mostChanged = 0;
    for (qint64 t = 0; t <= until + kStepMs - 1; t += kStepMs) {
        const qint64 when = std::min(t, until);
        const QImage image = at(when);
        QVERIFY2(borderClear(image), qPrintable(QStringLiteral("leaves the frame at %1 ms").arg(when)));
        // Inside is not enough: a fist that grazes the window's side looks cut off.
        const int clear = sideClearance(image);
        QVERIFY2(
            clear >= kSideMarginPx * kScale,
            qPrintable(
                QStringLiteral("comes within %1 px of the side at %2 ms").arg(clear / kScale).arg(when)));
        mostChanged = std::max(mostChanged, differingPixels(image, rest));
    }
    QVERIFY2(mostChanged > 10,
             qPrintable(QStringLiteral("never moves from rest (%1 pixels at most)").arg(mostChanged)));

    // No jumps at a keyframe: what changes there within two milliseconds is a small part of what
    // changes over the twenty beside it, however fast the genie moves. The keys alone: with the
    // parts that lag, a key's moment is spread over a few frames (tst_motion follows those), and
    // a thin line still moving there shimmers at this half size.
    auto keyed = [&](qint64 t) { return renderScaled(Timeline::keyed(*a, t), frame, kScale, bones); };
    for (const Keyframe &k : a->keyframes) {
        if (k.atMs < 21)
            continue;
        const QImage mid = keyed(k.atMs - 1);
        const int changed = differingPixels(mid, keyed(k.atMs + 1));
        const int around = std::max(differingPixels(keyed(k.atMs - 21), mid),
                                    differingPixels(keyed(k.atMs + 1), keyed(k.atMs + 21)));
        QVERIFY2(changed <= 15 || changed * 3 < around,
                 qPrintable(QStringLiteral("jumps at %1 ms (%2 pixels, %3 around)")
                                .arg(k.atMs)
                                .arg(changed)
                                .arg(around)));
    }

    const QImage first = at(0);
    switch (Start(start)) {
    case Start::Rest:
        QVERIFY2(differingPixels(first, rest, 8) <= 2, "does not start at rest");
        break;
    case Start::Nothing:
        QCOMPARE(opaquePixels(first), 0);
        break;
    case Start::Continues:
        break;
    }
    const QImage last = at(duration);
    switch (End(end)) {
    case End::Rest:
        QVERIFY2(differingPixels(last, rest, 8) <= 2, "does not end at rest");
        break;
    case End::Nothing:
        QCOMPARE(opaquePixels(last), 0);
        break;
    case End::Loops: {
        // Where a cycle ends, the next begins: the wrap shows no jump. Taken at the wrap itself,
        // since the first pass through the loop point still has the parts that lag catching up.
        const int changed = differingPixels(at(duration + 1), last);
        QVERIFY2(changed <= 15, qPrintable(QStringLiteral("the loop jumps (%1 pixels)").arg(changed)));
        break;
    }
    case End::HandsOver:
        QVERIFY2(differingPixels(last, rest, 8) > 10, "hands over, yet ends at rest");
        break;
    }
}

void TestAnimations::followsTheGeniesOwnSides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Measure>("measure");
    QTest::addColumn<int>("side");
    auto row = [](const char *name, Measure measure, int side) {
        QTest::addRow("%s %s", name, kMeasureNames[int(measure)]) << QString::fromLatin1(name) << measure << side;
    };
    for (Measure m : {Measure::Reach, Measure::HeadTurn, Measure::Gaze}) {
        row("GestureLeft", m, kOwnLeft);
        row("GestureRight", m, kOwnRight);
    }
    for (Measure m : {Measure::HeadTurn, Measure::Gaze}) {
        row("LookLeft", m, kOwnLeft);
        row("LookLeftBlink", m, kOwnLeft);
        row("LookLeftReturn", m, kOwnLeft);
        row("LookRight", m, kOwnRight);
        row("LookRightBlink", m, kOwnRight);
        row("LookRightReturn", m, kOwnRight);
        row("Hearing_3", m, kOwnLeft);
        row("Hearing_4", m, kOwnRight);
    }
    row("Hearing_2", Measure::HeadTilt, kOwnLeft);
    row("Idle1_2", Measure::Gaze, kOwnRight);
    row("Idle1_3", Measure::Gaze, kOwnLeft);
    row("Idle1_4", Measure::Gaze, kOwnRight);
    row("Uncertain", Measure::RaisedBrow, kOwnRight);
    // Flying goes where the screen says, and the genie looks where it flies.
    for (Measure m : {Measure::Flight, Measure::HeadTurn}) {
        row("MoveLeft", m, kScreenLeft);
        row("MoveRight", m, kScreenRight);
    }
}

void TestAnimations::followsTheGeniesOwnSides()
{
    QFETCH(QString, name);
    QFETCH(Measure, measure);
    QFETCH(int, side);
    const Animation *a = m_file->find(name);
    QVERIFY2(a, "missing");
    const QSize frame(m_file->frameWidth(), m_file->frameHeight());
    const Extent rest = extentOf(renderScaled(Pose::rest(), frame, kScale));

    // Signed toward the viewer's right, in logical px for the pictures.
    auto measured = [&](const Pose &pose) -> qreal {
        switch (measure) {
        case Measure::Reach: {
            const Extent e = extentOf(renderScaled(pose, frame, kScale));
            return ((e.right - rest.right) - (rest.left - e.left)) / kScale;
        }
        case Measure::Flight:
            return (extentOf(renderScaled(pose, frame, kScale)).centreX - rest.centreX) / kScale;
        case Measure::HeadTurn:
            return pose[Channel::HeadTurn];
        case Measure::HeadTilt:
            return pose[Channel::HeadTilt];
        case Measure::Gaze:
            return pose[Channel::GazeX];
        case Measure::RaisedBrow:
            return pose[Channel::BrowRight] - pose[Channel::BrowLeft];
        }
        return 0;
    };
    // Enough to see at a glance, in each measure's own unit.
    const qreal enough = measure == Measure::Reach    ? 12.0
                         : measure == Measure::Flight ? 20.0
                         : measure == Measure::HeadTilt ? 6.0
                         : measure == Measure::HeadTurn ? 0.15
                                                        : 0.5;

    // The key pose is where the measure goes furthest.
    const bool pictures = measure == Measure::Reach || measure == Measure::Flight;
    const qint64 step = pictures ? kStepMs : 10;
    qreal furthest = 0;
    qint64 when = 0;
    for (qint64 t = 0; t <= a->durationMs(); t += step) {
        const qreal v = measured(Timeline::sample(*a, t));
        if (std::fabs(v) > std::fabs(furthest)) {
            furthest = v;
            when = t;
        }
    }
    const QString found = QStringLiteral("goes %1 toward the viewer's right at %2 ms").arg(furthest).arg(when);
    QVERIFY2(std::fabs(furthest) >= enough, qPrintable(found + QStringLiteral(", too little to see")));
    QVERIFY2(furthest * side > 0, qPrintable(found + QStringLiteral(", the wrong way")));
}

QTEST_MAIN(TestAnimations)
#include "tst_animations.moc"

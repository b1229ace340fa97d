// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterfile.h"
#include "core/drawing/figureframe.h"
#include "ui/balloon.h"
#include "ui/compositor.h"
#include "ui/stage.h"
#include "support/xserver.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

// The genie and his balloon on a real X server, with and without a compositor: a click beside his
// outline reaches the button below him, a click on him reaches him. Run at 1x and, with
// QT_SCALE_FACTOR=2, at 2x.
class TestClickThrough : public QObject
{
    Q_OBJECT

public:
    // Keeps a reference, so the server must outlive the test object; main() declares it first for
    // that.
    explicit TestClickThrough(XServer &x) : m_x(x) {}

private Q_SLOTS:
    void initTestCase();
    void clickGoesWhereItShould_data();
    void clickGoesWhereItShould();

private:
    XServer &m_x;
    // Size and bones of the shipped character, filled in by initTestCase() and read by each row to
    // draw the expected pictures.
    QSize m_frame;
    Skeleton m_skeleton;
};

namespace {

// Counts mouse presses that arrive at the object it is installed on. It returns false so the event
// still goes on to that object, which behaves as it would without the filter.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// Draws the figure apart from any window, so the expected outline does not come from the Stage
// under test. At a scale of 1.0, a point in the picture can be added to the window's position
// directly.
QImage picture(const Pose &pose, const Skeleton &skeleton, const QSize &frame)
{
    return FigureFrame::draw(pose, skeleton, frame, 1.0, false).image;
}

// Whether every pixel within a few pixels of at is clear (solid false) or fully opaque (solid true):
// well inside or well outside the figure, whatever the rounding at 2x.
bool around(const QImage &image, QPoint at, bool solid)
{
    constexpr int margin = 4;
    for (int y = at.y() - margin; y <= at.y() + margin; ++y) {
        for (int x = at.x() - margin; x <= at.x() + margin; ++x) {
            // A square that sticks out of the picture does not count, which keeps found points at
            // least 4 pixels from the edge.
            if (!image.rect().contains(x, y))
                return false;
            // Half-transparent pixels along the outline fail both questions, so neither answer is
            // given near the edge of the figure.
            const int alpha = qAlpha(image.pixel(x, y));
            if (solid ? alpha != 255 : alpha != 0)
                return false;
        }
    }
    return true;
}

// The first point of the frame, row by row, where each picture is as asked.
std::optional<QPoint> findPoint(const QList<std::pair<QImage, bool>> &wanted)
{
    // The list must not be empty, and its pictures should share one size, as the first alone sets
    // the range searched.
    const QSize size = wanted.first().first.size();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            bool all = true;
            for (const auto &[image, solid] : wanted)
                all = all && around(image, QPoint(x, y), solid);
            if (all)
                return QPoint(x, y);
        }
    }
    // No fitting point; the caller's QVERIFY then fails the row instead of clicking somewhere
    // arbitrary.
    return std::nullopt;
}

// Moves the body far enough sideways that some points solid at rest become clear, which the pose
// rows depend on.
Pose shifted()
{
    Pose pose = Pose::rest();
    pose[Channel::BodyX] = 50;
    return pose;
}

} // namespace

void TestClickThrough::initTestCase()
{
    // Another platform plugin would not talk to the X server, and the clicks sent by xdotool would
    // not arrive.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(loaded.file);
    m_frame = QSize(loaded.file->frameWidth(), loaded.file->frameHeight());
    m_skeleton = loaded.file->skeleton();
}

// Six places under each of two modes make twelve rows. The text in "where" is more than a label:
// the test picks its steps by comparing and searching it, so a reworded row may silently take
// another branch.
void TestClickThrough::clickGoesWhereItShould_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("reachesButton");
    for (const bool compositor : {true, false}) {
        const char *mode = compositor ? "composited" : "plain";
        const auto row = [&](const char *what, bool reaches) {
            QTest::addRow("%s, %s", mode, what) << compositor << QString::fromLatin1(what) << reaches;
        };
        row("beside him", true);
        row("on him", false);
        row("beside him after a new pose", true);
        row("beside him in a pose kept from a loop", true);
        row("beside him after a move", true);
        row("on the balloon", true);
    }
}

void TestClickThrough::clickGoesWhereItShould()
{
    QFETCH(bool, compositor);
    QFETCH(QString, where);
    QFETCH(bool, reachesButton);

    m_x.setCompositor(compositor);
    // The compositor starts and stops in its own time, so the row waits until the change is
    // visible before it makes any window.
    QTRY_COMPARE_WITH_TIMEOUT(Compositor::isRunning(), compositor, 10000);

    const QImage rest = picture(Pose::rest(), m_skeleton, m_frame);
    // On him needs a solid point. The pose rows need one that is solid at rest but clear once
    // shifted, so a window still using the old outline would swallow the click. The others take a
    // point clear at rest, though the balloon row replaces its target later.
    std::optional<QPoint> inFrame;
    if (where == u"on him")
        inFrame = findPoint({{rest, true}});
    else if (where.contains(u"pose"))
        inFrame = findPoint({{rest, true}, {picture(shifted(), m_skeleton, m_frame), false}});
    else
        inFrame = findPoint({{rest, false}});
    QVERIFY(inFrame);

    const QPoint stageAt(250, 250);
    const QPoint movedTo(420, 300);
    QPoint target = (where.contains(u"move") ? movedTo : stageAt) + *inFrame;

    // The window below is shown first, so the genie's windows stand above it.
    QWidget below(nullptr, Qt::FramelessWindowHint);
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    QPushButton button(QStringLiteral("Below"), &below);
    const QSize buttonSize(60, 30);
    button.setGeometry(QRect(QPoint(), buttonSize));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    Stage stage(m_frame, m_skeleton, compositor);
    PressCounter stagePresses;
    stage.installEventFilter(&stagePresses);
    Balloon balloon(compositor);
    // The target becomes the middle of the balloon, read once its text and position are set.
    if (where == u"on the balloon") {
        balloon.setSpeech(QStringLiteral("Hallo, and wellcome, to the genie's balloon."), 44, 0, 5);
        balloon.move(500, 200);
        target = balloon.geometry().center();
    }
    // Centres the 60 by 30 button under the target: for a target of (300, 260) its corner is at
    // (270, 245).
    below.setGeometry(QRect(target - QPoint(buttonSize.width() / 2, buttonSize.height() / 2), buttonSize));
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));

    stage.move(stageAt);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stage));
    if (where == u"on the balloon") {
        balloon.show();
        QVERIFY(QTest::qWaitForWindowExposed(&balloon));
    }
    if (where == u"beside him after a new pose") {
        stage.setPose(shifted());
    } else if (where.contains(u"kept")) {
        // The last pose comes from the frames kept for the loop, not from a new drawing.
        stage.setPose(shifted(), true);
        stage.setPose(Pose::rest(), true);
        // Three calls but two different poses, so two frames are kept and this call can take the
        // one made by the first.
        stage.setPose(shifted(), true);
        QCOMPARE(stage.keptFrames(), 2);
    } else if (where.contains(u"move")) {
        stage.move(movedTo);
        // The move goes through the X server; clicking before it has taken effect would hit the
        // old position.
        QTRY_COMPARE(stage.windowHandle()->position(), movedTo);
    }
    // The spy is set up after the pose or move, and update() asks for a fresh frame, so the click
    // waits for a paint of the final state.
    QSignalSpy painted(&stage, &Stage::framePainted);
    stage.update();
    QVERIFY(painted.wait(5000));

    const qreal dpr = stage.devicePixelRatioF();
    // Qt's positions are logical while xdotool counts real pixels: at 2x, (300, 260) becomes (600,
    // 520).
    const QPoint native = (QPointF(target) * dpr).toPoint();
    QVERIFY(m_x.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(native.x()),
                         QString::number(native.y()), QStringLiteral("click"), QStringLiteral("1")}));
    if (reachesButton) {
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(stagePresses.presses, 0);
    } else {
        QTRY_COMPARE(stagePresses.presses, 1);
        // That something does not happen cannot be waited for, so a stray click gets 100 ms to
        // turn up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(clicked.count(), 0);
    }
}

// Written out instead of using QTEST_MAIN because the X server must run, and DISPLAY and the
// platform be set, before QApplication is constructed and connects. The server is declared first
// and so is destroyed last.
int main(int argc, char **argv)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR", &ok);
    // The screen grows with the scale, 2048 by 1536 at 2x, so the logical positions used above
    // still fit. An unset or non-integer factor counts as 1.
    XServer x(QSize(1024, 768) * (ok && scale > 0 ? scale : 1));
    if (x.display().isEmpty()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    qputenv("DISPLAY", x.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestClickThrough test(x);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clickthrough.moc"

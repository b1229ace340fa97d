// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterfile.h"
#include "core/drawing/figureframe.h"
#include "core/character/timeline.h"
#include "support/genieimages.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

// The genie's frame as the stage puts it up: the picture, and the shape a window without a
// compositor is cut to.
class TestFigureFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapeOfDrawnRects_data();
    void shapeOfDrawnRects();
    void shapeFollowsEveryPixelOfTheGenie_data();
    void shapeFollowsEveryPixelOfTheGenie();
    void drawnFrameIsTheRenderersPicture_data();
    void drawnFrameIsTheRenderersPicture();
    void drawsFromAPoolThread();
    void croppedKeepsEveryPixel_data();
    void croppedKeepsEveryPixel();
};

using Fill = QPair<QRect, int>; // a rectangle in logical pixels and its alpha

// The fills are laid on a picture of 20 by 16 logical pixels. A pixel belongs to the shape from
// alpha 128 up, and the expected region is in logical pixels at any ratio.
void TestFigureFrame::shapeOfDrawnRects_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QList<Fill>>("fills");
    QTest::addColumn<QRegion>("expected");

    QTest::newRow("nothing drawn") << 1.0 << QList<Fill>{} << QRegion();
    QTest::newRow("one pixel") << 1.0 << QList<Fill>{{QRect(3, 4, 1, 1), 255}} << QRegion(3, 4, 1, 1);
    QTest::newRow("just under half") << 1.0 << QList<Fill>{{QRect(0, 0, 5, 5), 127}} << QRegion();
    QTest::newRow("half") << 1.0 << QList<Fill>{{QRect(0, 0, 5, 5), 128}} << QRegion(0, 0, 5, 5);
    QTest::newRow("touching every border") << 1.0 << QList<Fill>{{QRect(0, 0, 20, 16), 255}}
                                           << QRegion(0, 0, 20, 16);
    // Two runs in some rows, one in others, and a gap row between: bands must not leak into each other.
    QTest::newRow("rows of different runs")
        << 1.0 << QList<Fill>{{QRect(1, 1, 4, 6), 255}, {QRect(8, 3, 3, 2), 255}, {QRect(2, 9, 10, 2), 200}}
        << (QRegion(1, 1, 4, 6) + QRegion(8, 3, 3, 2) + QRegion(2, 9, 10, 2));
    QTest::newRow("twice the pixels") << 2.0 << QList<Fill>{{QRect(2, 3, 5, 4), 255}} << QRegion(2, 3, 5, 4);
    // The square from 2 to 8 covers device pixels 3 to 12, so its edges fall on whole pixels even
    // at this ratio.
    QTest::newRow("one and a half") << 1.5 << QList<Fill>{{QRect(2, 2, 6, 6), 255}} << QRegion(2, 2, 6, 6);
}

void TestFigureFrame::shapeOfDrawnRects()
{
    QFETCH(qreal, dpr);
    QFETCH(QList<Fill>, fills);
    QFETCH(QRegion, expected);
    // The size is in device pixels, 30 by 24 at a ratio of 1.5. With the ratio set on the image,
    // the painter below still takes logical coordinates.
    QImage image((QSizeF(20, 16) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, which could otherwise end up in the shape.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Source mode writes each fill's alpha as given instead of blending it with what is
        // already there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Fill &f : fills)
            p.fillRect(f.first, QColor(40, 80, 200, f.second));
    }
    QCOMPARE(FigureFrame::shapeOf(image), expected);
}

void TestFigureFrame::shapeFollowsEveryPixelOfTheGenie_data()
{
    QTest::addColumn<QString>("animation");
    QTest::addColumn<qint64>("atMs");
    QTest::addColumn<qreal>("dpr");
    // No animation name means the rest pose, and the time is then not used.
    QTest::newRow("rest") << QString() << qint64(0) << 1.0;
    QTest::newRow("waving") << QStringLiteral("Wave") << qint64(900) << 1.0;
    QTest::newRow("reading, twice the pixels") << QStringLiteral("Read") << qint64(1500) << 2.0;
    QTest::newRow("vanishing into smoke") << QStringLiteral("Hide") << qint64(460) << 1.0;
}

// Compares the shape with the rendered picture one logical pixel at a time, so a band that is too
// wide, too narrow or misplaced shows up as a named pixel.
void TestFigureFrame::shapeFollowsEveryPixelOfTheGenie()
{
    QFETCH(QString, animation);
    QFETCH(qint64, atMs);
    QFETCH(qreal, dpr);
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(loaded.file, qPrintable(loaded.error));
    Pose pose = Pose::rest();
    if (!animation.isEmpty()) {
        // Points into the loaded file, which must therefore outlive it.
        const Animation *a = loaded.file->find(animation);
        QVERIFY(a);
        pose = Timeline::sample(*a, atMs);
    }
    const QSize frame(loaded.file->frameWidth(), loaded.file->frameHeight());
    const QImage image = GenieImages::render(pose, frame, dpr, loaded.file->skeleton());
    const QRegion shape = FigureFrame::shapeOf(image);
    int inside = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // Looks at the device pixel under the middle of the logical one: at twice the pixels,
            // x 10 gives int(10.5 * 2) = 21. The limit keeps rounding from going past the last
            // column.
            const int dx = std::min(image.width() - 1, int((x + 0.5) * dpr));
            const int dy = std::min(image.height() - 1, int((y + 0.5) * dpr));
            const bool solid = qAlpha(image.pixel(dx, dy)) >= 128;
            // A pixel at alpha 128 or more must be inside the region and one below it outside, so
            // errors in both directions are caught.
            if (solid != shape.contains(QPoint(x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3 but the shape says otherwise")
                                     .arg(x)
                                     .arg(y)
                                     .arg(solid ? "solid" : "clear")));
            inside += solid;
        }
    }
    // An empty picture and an empty shape would agree at every pixel, so the loop alone could pass
    // with nothing drawn.
    QVERIFY2(inside > 500, "the figure should cover a fair part of the frame");
    // The point of bands: far fewer rectangles than rows times runs.
    QVERIFY2(shape.rectCount() < frame.height() * 4, qPrintable(QString::number(shape.rectCount())));
}

void TestFigureFrame::drawnFrameIsTheRenderersPicture_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<bool>("withShape");
    QTest::newRow("1x, shaped") << 1.0 << true;
    QTest::newRow("1x, blended") << 1.0 << false;
    QTest::newRow("2x, shaped") << 2.0 << true;
}

// Paints the same pose directly with the renderer and expects draw() to give the same size, ratio
// and pixels.
void TestFigureFrame::drawnFrameIsTheRenderersPicture()
{
    QFETCH(qreal, dpr);
    QFETCH(bool, withShape);
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(loaded.file);
    const Pose pose = Timeline::sample(*loaded.file->find(QStringLiteral("Congratulate")), 700);
    const QSize size(loaded.file->frameWidth(), loaded.file->frameHeight());

    QImage expected((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(dpr);
    expected.fill(Qt::transparent);
    {
        QPainter p(&expected);
        // The reference has smoothed edges, so draw() must smooth its own in the same way to
        // match.
        p.setRenderHint(QPainter::Antialiasing);
        GenieRenderer::paint(p, pose, QSizeF(size), loaded.file->skeleton());
    }
    const FigureFrame frame = FigureFrame::draw(pose, loaded.file->skeleton(), size, dpr, withShape);
    QCOMPARE(frame.image.devicePixelRatio(), dpr);
    QCOMPARE(frame.image.size(), expected.size());
    QCOMPARE(GenieImages::differingPixels(frame.image, expected, 0), 0);
    // When no shape is asked for, the region must be left empty and not merely differ.
    QCOMPARE(frame.shape, withShape ? FigureFrame::shapeOf(expected) : QRegion());
}

// Runs draw() on the only thread of the global pool. If it queued its work there and waited, no
// thread would be left to do that work.
void TestFigureFrame::drawsFromAPoolThread()
{
    // A caller already on a pool thread draws there instead of waiting on the pool it occupies.
    QThreadPool *pool = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its limit is remembered and put back.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore done;
    FigureFrame frame;
    pool->start([&] {
        frame = FigureFrame::draw(Pose::rest(), Skeleton(), QSize(180, 236), 1.0, true);
        done.release();
    });
    // The time limit turns a deadlock into a failed test instead of a hang.
    const bool finished = done.tryAcquire(1, 20000);
    // Comes before the check, because a failing QVERIFY returns at once and would leave the pool
    // at one thread.
    pool->setMaxThreadCount(threads);
    QVERIFY(finished);
    // The worker releases the semaphore after storing the frame, so the result is complete when it
    // is read here.
    QVERIFY(!frame.shape.isEmpty());
}

void TestFigureFrame::croppedKeepsEveryPixel_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QList<Fill>>("fills");
    QTest::addColumn<QRect>("expected"); // logical pixels the kept image covers
    // An empty picture is cut down to a single pixel, not to an image without size.
    QTest::newRow("nothing drawn") << 1.0 << QList<Fill>{} << QRect(0, 0, 1, 1);
    // Alpha 1 is far too faint for the shape but is still part of the picture, so cropping must
    // keep it.
    QTest::newRow("one faint pixel") << 1.0 << QList<Fill>{{QRect(3, 4, 1, 1), 1}} << QRect(3, 4, 1, 1);
    QTest::newRow("touching every border") << 1.0 << QList<Fill>{{QRect(0, 0, 20, 16), 255}}
                                           << QRect(0, 0, 20, 16);
    // The kept area spans both: x from 2 to 15 + 3 = 18 and y from 3 to 9 + 4 = 13, which makes 16
    // by 10.
    QTest::newRow("two apart") << 1.0 << QList<Fill>{{QRect(2, 3, 2, 2), 255}, {QRect(15, 9, 3, 4), 40}}
                               << QRect(2, 3, 16, 10);
    QTest::newRow("twice the pixels") << 2.0 << QList<Fill>{{QRect(2, 3, 5, 4), 255}} << QRect(2, 3, 5, 4);
    // The drawing covers only 6 by 6, yet at this ratio all 20 by 16 are kept.
    QTest::newRow("one and a half: left whole") << 1.5 << QList<Fill>{{QRect(2, 2, 6, 6), 255}}
                                                << QRect(0, 0, 20, 16);
}

// Crops a hand-made frame, checks the area kept, and then puts the piece back to show that nothing
// visible was lost.
void TestFigureFrame::croppedKeepsEveryPixel()
{
    QFETCH(qreal, dpr);
    QFETCH(QList<Fill>, fills);
    QFETCH(QRect, expected);
    FigureFrame frame;
    frame.image = QImage((QSizeF(20, 16) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.image.setDevicePixelRatio(dpr);
    frame.image.fill(Qt::transparent);
    {
        QPainter p(&frame.image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Fill &f : fills)
            p.fillRect(f.first, QColor(40, 80, 200, f.second));
    }
    frame.shape = FigureFrame::shapeOf(frame.image);

    const FigureFrame kept = frame.cropped();
    // The offset is in logical pixels and the image size is divided by its ratio: 10 by 8 device
    // pixels at a ratio of 2 count as 5 by 4.
    QCOMPARE(QRect(kept.offset, kept.image.deviceIndependentSize().toSize()), expected);
    QCOMPARE(kept.image.devicePixelRatio(), dpr);
    // The shape stays in the coordinates of the uncropped frame, so it is not shifted by the
    // offset.
    QCOMPARE(kept.shape, frame.shape);
    // Put back where it came from, the kept image gives the same picture.
    QImage back(frame.image.size(), QImage::Format_ARGB32_Premultiplied);
    back.setDevicePixelRatio(dpr);
    back.fill(Qt::transparent);
    {
        QPainter p(&back);
        // Copies the alpha unchanged, so the comparison below is exact.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(kept.offset, kept.image);
    }
    // Compares the full pictures, so any pixel with colour that was cut away would show up as a
    // difference.
    QCOMPARE(back, frame.image);
}

// No window is opened and all painting goes to QImage, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFigureFrame)
#include "tst_figureframe.moc"

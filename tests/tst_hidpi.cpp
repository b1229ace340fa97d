// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainform.h"
#include "support/formservices.h"
#include "ui/balloon.h"
#include "ui/stage.h"
#include "ui/stageagent.h"
#include "ui/stagecharacter.h"
#include "support/recordingagent.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// Lampa at twice the pixels (QT_SCALE_FACTOR=2 on a 2560x2048 screen, 1280x1024 logical): the genie,
// his balloon and the window drawn at the screen's full resolution rather than blown up, and the
// genie's place counted in logical pixels.
class TestHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void drawnAtFullResolution_data();
    void drawnAtFullResolution();
    void placeIsInLogicalPixels_data();
    void placeIsInLogicalPixels();

private:
    std::unique_ptr<StageAgent> m_agent;
    StageCharacter *m_genie = nullptr;
};

// Aligned 2x2 blocks whose pixels differ. An image drawn at 1x and blown up has none.
static int finerThanDoubledPixels(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int blocks = 0;
    for (int y = 0; y + 1 < img.height(); y += 2) {
        for (int x = 0; x + 1 < img.width(); x += 2) {
            const QRgb p = img.pixel(x, y);
            if (img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p)
                ++blocks;
        }
    }
    return blocks;
}

void TestHiDpi::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
    m_agent = std::make_unique<StageAgent>(QStringLiteral(LAMPA_DATA_DIR));
    m_agent->Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    m_genie = m_agent->character(QStringLiteral("Genie"));
    QVERIFY(m_genie);
}

void TestHiDpi::drawnAtFullResolution_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("atLeast"); // finer blocks: the edges of the figure, the strokes of the text
    QTest::newRow("genie") << "genie" << 200;
    QTest::newRow("balloon") << "balloon" << 300;
    QTest::newRow("window") << "window" << 2000;
}

void TestHiDpi::drawnAtFullResolution()
{
    QFETCH(QString, what);
    QFETCH(int, atLeast);
    RecordingAgent recording;
    TestForm testForm(recording);
    MainForm &form = testForm.form;
    QWidget *widget = &form;
    if (what == u"genie") {
        widget = m_genie->stage();
    } else if (what == u"balloon") {
        widget = m_genie->balloon();
        m_genie->balloon()->setSpeech(QStringLiteral("Hallo, and welcome, to the genie's own balloon."), 30,
                                      24, 6);
    }
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    const QPixmap shot = widget->grab();
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    QCOMPARE(shot.size(), widget->size() * 2);
    const int finer = finerThanDoubledPixels(shot.toImage());
    QVERIFY2(finer >= atLeast, qPrintable(QStringLiteral("%1 finer blocks").arg(finer)));
    widget->hide();
}

void TestHiDpi::placeIsInLogicalPixels_data()
{
    QTest::addColumn<QPoint>("requested");
    QTest::addColumn<QPoint>("frames"); // 1: stands against the right or bottom edge of 1280x1024
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("where the window puts him") << QPoint(250, 250) << QPoint(0, 0) << QPoint(250, 250);
    // On the screen's pixels, though off its logical width: brought back to the logical edge.
    QTest::newRow("beyond the logical width") << QPoint(1800, 100) << QPoint(1, 0) << QPoint(1280, 100);
    QTest::newRow("beyond the logical height") << QPoint(100, 1500) << QPoint(0, 1) << QPoint(100, 1024);
}

void TestHiDpi::placeIsInLogicalPixels()
{
    QFETCH(QPoint, requested);
    QFETCH(QPoint, frames);
    QFETCH(QPoint, expected);
    const QSize frame = m_genie->stage()->size();
    expected -= QPoint(frames.x() * frame.width(), frames.y() * frame.height());
    m_genie->setLeft(qint16(requested.x()));
    m_genie->setTop(qint16(requested.y()));
    m_genie->Show();
    QVERIFY(QTest::qWaitForWindowExposed(m_genie->stage()));
    QTRY_COMPARE(m_genie->stage()->pos(), expected);
    QCOMPARE(QPoint(m_genie->Left(), m_genie->Top()), expected);
    QCOMPARE(m_genie->stage()->windowHandle()->position(), expected);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" LAMPA_TEST_DATA_DIR "/onescreen.json");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/screenplacement.h"

#include <QTest>

using Screens = QList<ScreenPlacement::Screen>;

// Bringing the genie back onto a screen: which places count as on screen, which screen is the
// nearest, and how a window is fitted into it.
class TestScreenPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void place_data();
    void place();
};

void TestScreenPlacement::place_data()
{
    // A 1920x1080 screen with a panel along its top, and a smaller one to its right, top-aligned.
    const ScreenPlacement::Screen wide{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)};
    const ScreenPlacement::Screen small{QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 720)};
    const QSize genie(240, 240);

    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("inside a screen stays")
        << Screens{wide} << QRect(QPoint(250, 250), genie) << QPoint(250, 250);
    QTest::newRow("on the second screen stays")
        << Screens{wide, small} << QRect(QPoint(2500, 300), genie) << QPoint(2500, 300);
    QTest::newRow("over the panel stays") << Screens{wide} << QRect(QPoint(400, 0), genie) << QPoint(400, 0);
    QTest::newRow("centre just on the left edge stays")
        << Screens{wide} << QRect(QPoint(-120, 500), genie) << QPoint(-120, 500);
    QTest::newRow("centre just off the left edge")
        << Screens{wide} << QRect(QPoint(-121, 500), genie) << QPoint(0, 500);
    QTest::newRow("far off to the right")
        << Screens{wide} << QRect(QPoint(30000, 400), genie) << QPoint(1680, 400);
    QTest::newRow("far above and left, below the panel")
        << Screens{wide} << QRect(QPoint(-5000, -5000), genie) << QPoint(0, 32);
    QTest::newRow("below the bottom") << Screens{wide} << QRect(QPoint(700, 1200), genie) << QPoint(700, 840);
    // Where the second screen was before it was unplugged.
    QTest::newRow("screen gone") << Screens{wide} << QRect(QPoint(2500, 300), genie) << QPoint(1680, 300);
    // Below the smaller screen, nearer the wide one's right edge than the small one's bottom.
    QTest::newRow("gap below the smaller screen, nearer the wide one")
        << Screens{wide, small} << QRect(QPoint(1880, 780), genie) << QPoint(1680, 780);
    QTest::newRow("gap below the smaller screen, nearer the small one")
        << Screens{wide, small} << QRect(QPoint(2600, 700), genie) << QPoint(2600, 480);
    QTest::newRow("equally near: the first listed wins")
        << Screens{{QRect(0, 0, 1000, 1000), QRect(0, 0, 1000, 1000)},
                   {QRect(1200, 0, 1000, 1000), QRect(1200, 0, 1000, 1000)}}
        << QRect(QPoint(980, 400), genie) << QPoint(760, 400);
    QTest::newRow("first listed is not favoured when farther")
        << Screens{small, wide} << QRect(QPoint(-400, 300), genie) << QPoint(0, 300);
    QTest::newRow("unknown work area: the whole screen")
        << Screens{{QRect(0, 0, 800, 600), QRect()}} << QRect(QPoint(900, 700), genie) << QPoint(560, 360);
    QTest::newRow("window larger than the screen: its top-left corner shows")
        << Screens{{QRect(0, 0, 200, 150), QRect(0, 0, 200, 150)}} << QRect(QPoint(500, 500), genie)
        << QPoint(0, 0);
    QTest::newRow("no screens at all: left alone")
        << Screens{} << QRect(QPoint(-900, 50), genie) << QPoint(-900, 50);
    QTest::newRow("an empty screen is no screen")
        << Screens{{QRect(0, 0, 0, 0), QRect()}, wide} << QRect(QPoint(-900, 50), genie) << QPoint(0, 50);
}

void TestScreenPlacement::place()
{
    QFETCH(Screens, screens);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(ScreenPlacement::place(window, screens), expected);
}

QTEST_APPLESS_MAIN(TestScreenPlacement)
#include "tst_screenplacement.moc"

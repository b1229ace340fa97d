// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/platformchoice.h"

#include <QTest>

// Which platform Lampa asks Qt for: XWayland inside a Wayland session when an X server is there,
// and never against the user's own choice.
class TestPlatformChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forcedPlatform_data();
    void forcedPlatform();
};

// Four inputs and the expected answer, where an empty answer means that nothing is forced and Qt
// chooses for itself. Values are streamed by position, so a new column needs a value in the same
// place in each row.
void TestPlatformChoice::forcedPlatform_data()
{
    QTest::addColumn<QString>("qtQpaPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("expected");
    QTest::newRow("X11 session") << ""
                                 << ""
                                 << ":0"
                                 << "x11"
                                 << "";
    // Qt tries the platforms in such a list from left to right, so native Wayland remains as the
    // fallback if xcb cannot be loaded.
    QTest::newRow("Wayland with XWayland") << ""
                                           << "wayland-0"
                                           << ":0"
                                           << "wayland"
                                           << "xcb;wayland";
    // Either sign of a Wayland session is enough. This row has just the Wayland display, the next
    // just the session type.
    QTest::newRow("Wayland display without session type") << ""
                                                          << "wayland-0"
                                                          << ":1"
                                                          << ""
                                                          << "xcb;wayland";
    // The capital letter is deliberate test input: the session type is compared without regard to
    // case.
    QTest::newRow("Wayland session type only") << ""
                                               << ""
                                               << ":0"
                                               << "Wayland"
                                               << "xcb;wayland";
    // With no X display there is nothing for xcb to connect to, so it must not be forced even
    // though both signs of Wayland are present.
    QTest::newRow("Wayland without XWayland") << ""
                                              << "wayland-0"
                                              << ""
                                              << "wayland"
                                              << "";
    QTest::newRow("user chose Wayland") << "wayland"
                                        << "wayland-0"
                                        << ":0"
                                        << "wayland"
                                        << "";
    QTest::newRow("user chose offscreen") << "offscreen"
                                          << "wayland-0"
                                          << ":0"
                                          << "wayland"
                                          << "";
    // Same session as the two rows above, but a value of spaces alone does not block the forced
    // list as a real choice does.
    QTest::newRow("blank choice counts as none") << "  "
                                                 << "wayland-0"
                                                 << ":0"
                                                 << "wayland"
                                                 << "xcb;wayland";
    QTest::newRow("no display at all") << ""
                                       << ""
                                       << ""
                                       << "tty"
                                       << "";
}

void TestPlatformChoice::forcedPlatform()
{
    QFETCH(QString, qtQpaPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, display);
    QFETCH(QString, sessionType);
    QFETCH(QString, expected);
    // The braces fill the argument by position, so this order must match its fields. All four are
    // strings, and the compiler would not notice a swap.
    QCOMPARE(PlatformChoice::forcedPlatform({qtQpaPlatform, waylandDisplay, display, sessionType}), expected);
}

// No application object is created; the test passes its inputs as plain strings and needs neither
// an event loop nor a display.
QTEST_APPLESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"

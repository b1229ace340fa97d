#include "app/fatal.h"
#include "app/lampaapplication.h"
#include "app/mainform.h"
#include "app/platformchoice.h"
#include "character/stageagent.h"

#include <QIcon>
#include <QPushButton>
#include <QStyleFactory>

#include <cstdio>
#include <exception>

#include <xcb/xcb.h>

int main(int argc, char **argv)
{
    // Qt aborts with a terse line when it cannot reach a display; say it plainly instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(
            stderr, "lampa: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 2;
    }
    const QString platform = PlatformChoice::forcedPlatform(PlatformChoice::current());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toLatin1());
    // With a display named but out of reach, Qt aborts and leaves a core; say which display instead.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        xcb_connection_t *x = xcb_connect(nullptr, nullptr);
        const bool reached = xcb_connection_has_error(x) == 0;
        xcb_disconnect(x);
        if (!reached) {
            std::fprintf(stderr, "lampa: cannot reach the display \"%s\"\n", qgetenv("DISPLAY").constData());
            return 2;
        }
    }
    LampaApplication app(argc, argv);
    // Ties the windows to the menu entry, so docks and task switchers show Lampa's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(LAMPA_APP_ID));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral(LAMPA_APP_ID), QIcon(QStringLiteral(":/icons/lampa.png"))));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    try {
        StageAgent agent(QCoreApplication::applicationDirPath());
        MainForm form(agent);
        form.Form_Load();
        form.show();
        // Centred again once shown: only then are the frame's extents known.
        form.centreOnScreen();
        form.Command1->setFocus();
        return app.exec();
    } catch (const std::exception &e) {
        fatal(QString::fromUtf8(e.what()));
    }
}

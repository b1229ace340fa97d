#include "app/fatal.h"
#include "app/lampaapplication.h"
#include "app/mainform.h"
#include "app/platformchoice.h"
#include "character/stageagent.h"

#include <QIcon>
#include <QPushButton>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <xcb/xcb.h>

namespace {

QtMessageHandler s_qtMessages = nullptr;

void explainUnreachableDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        xcb_connection_t *x = xcb_connect(nullptr, nullptr);
        const bool reached = xcb_connection_has_error(x) == 0;
        xcb_disconnect(x);
        if (!reached) {
            std::fprintf(stderr, "lampa: cannot reach the display \"%s\"\n", qgetenv("DISPLAY").constData());
            std::_Exit(2);
        }
    }
    if (s_qtMessages)
        s_qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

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
    // With a display named but out of reach, Qt gives up with a terse line and a core; say which
    // display instead. Asked only once Qt fails: a connection of our own beforehand would slow
    // Qt's own by several tens of milliseconds.
    const bool onX = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (onX)
        s_qtMessages = qInstallMessageHandler(explainUnreachableDisplay);
    LampaApplication app(argc, argv);
    if (onX)
        qInstallMessageHandler(s_qtMessages);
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

#include "core/character/characterlocator.h"
#include "core/character/characterpreload.h"
#include "core/platform/dayclock.h"
#include "core/platform/platformchoice.h"
#include "core/settings/settingsstore.h"
#include "ui/fatal.h"
#include "ui/lampaapplication.h"
#include "ui/mainform.h"
#include "ui/stageagent.h"
#include "ui/widgetdialogs.h"

#include <QFileInfo>
#include <QPushButton>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <optional>

#include <fontconfig/fontconfig.h>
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

// Where the program runs from, before QCoreApplication can tell: found as it finds it.
QString programDirectory()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).path();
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

    // Work that needs no display runs on threads of its own while Qt connects to the display:
    // fontconfig reading its configuration and caches (else done when the window first measures
    // its captions) and the parse of the character file. Each took about 10 ms of start-up.
    const auto fonts = std::async(std::launch::async, FcInit);
    std::optional<CharacterPreload> preload;
    if (const QString path = CharacterLocator::find(MainForm::characterFile, programDirectory()); !path.isEmpty())
        preload.emplace(path);

    LampaApplication app(argc, argv);
    if (onX)
        qInstallMessageHandler(s_qtMessages);
    // Ties the windows to the menu entry, so docks and task switchers show Lampa's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(LAMPA_APP_ID));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    try {
        StageAgent agent(QCoreApplication::applicationDirPath());
        if (preload)
            agent.usePreload(std::move(*preload));
        WidgetDialogs dialogs;
        const SystemDayClock clock;
        SettingsStore settings;
        MainForm form({&agent, &dialogs, &clock, &PauseLoop::waitForEvents, &settings});
        dialogs.setOwner(&form);
        QObject::connect(&form, &MainForm::failed, &form, [](const QString &message) { fatal(message); });
        // Reading the icon and handing it to the window manager delayed the first frame by about
        // 10 ms; the window gets it as soon as it has been drawn.
        QObject::connect(
            &form, &MainForm::firstPainted, &app,
            [] { QApplication::setWindowIcon(lampaIcon()); },
            Qt::QueuedConnection);
        form.Form_Load();
        // The genie's window goes up first, at the place Form_Load gave it, so that its first
        // frame is not queued behind the painting of the whole main window.
        agent.showWindowsNow();
        // Placed before it goes up, so the display server need not move it.
        form.centreOnScreen();
        form.show();
        // Again once shown: only then are the frame's extents known.
        form.centreOnScreen();
        form.focusFirstControl();
        return app.exec();
    } catch (const std::exception &e) {
        fatal(QString::fromUtf8(e.what()));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busclient.h"
#include "core/bus/busnames.h"
#include "core/bus/busservice.h"
#include "core/bus/commandline.h"
#include "core/character/characterlocator.h"
#include "core/character/characterpreload.h"
#include "core/character/logging.h"
#include "core/platform/dayclock.h"
#include "core/platform/platformchoice.h"
#include "core/settings/settingsstore.h"
#include "ui/characterbus.h"
#include "ui/fatal.h"
#include "ui/lampaapplication.h"
#include "ui/mainform.h"
#include "ui/stageagent.h"
#include "ui/widgetdialogs.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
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

// Ends a run that only talked to the bus. Qt's D-Bus thread may still take a message while static
// objects go, and say so on stderr; a caller reading it wants our one line only.
[[noreturn]] void leave(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// Everything the command line may ask for besides starting Lampa: no window, no display needed.
int runWithoutWindow(int argc, char **argv, const CommandLine &command)
{
    QCoreApplication app(argc, argv);
    switch (command.action) {
    case CommandLine::Action::Help:
        std::printf("%s", qPrintable(CommandLine::helpText()));
        return CommandLine::kExitOk;
    case CommandLine::Action::Version:
        std::printf("lampa %s\n", LAMPA_VERSION);
        return CommandLine::kExitOk;
    case CommandLine::Action::Usage:
        std::fprintf(stderr, "lampa: %s (see lampa --help)\n", qPrintable(command.error));
        return CommandLine::kExitUsage;
    default:
        return BusClient::run(command, QCoreApplication::applicationFilePath());
    }
}

// One Lampa per session: owns the name, or hands the start over to the Lampa that does. Without
// a session bus Lampa runs on alone.
enum class Instance
{
    First,
    Second,
    Alone
};

Instance takeTheName(QDBusConnection &bus, BusService &service)
{
    if (!bus.isConnected()) {
        std::fprintf(stderr, "lampa: no session bus (%s); the D-Bus service is off\n",
                     qPrintable(bus.lastError().message()));
        return Instance::Alone;
    }
    // On the bus before the name, so no call finds the name without the object.
    service.exportOn(bus);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        BusNames::service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        std::fprintf(stderr, "lampa: cannot take the name %s (%s); the D-Bus service is off\n",
                     qPrintable(BusNames::service), qPrintable(reply.error().message()));
        bus.unregisterObject(BusNames::path);
        return Instance::Alone;
    }
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Instance::First : Instance::Second;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = CommandLine::parse(arguments);
    if (command.action != CommandLine::Action::Start)
        leave(runWithoutWindow(argc, argv, command));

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
    // Whether another Lampa runs is asked on a thread of its own while the window is built: the
    // bus's answer took from 1 to 10 ms, a tenth of start-up. Form_Load, the first thing a second
    // Lampa must not do, waits for it.
    BusService service;
    std::unique_ptr<BusClient::SessionBus> session;
    std::future<Instance> claim = std::async(std::launch::async, [&service, &session] {
        session = std::make_unique<BusClient::SessionBus>();
        return takeTheName(session->connection(), service);
    });
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    try {
        StageAgent agent(QCoreApplication::applicationDirPath());
        if (preload)
            agent.usePreload(std::move(*preload));
        agent.holdVoices();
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
        // The synthesizer loads its voice data once both windows are up: the greeting's line is
        // not due before his bow has ended, and the first frames need the CPU.
        QObject::connect(
            &form, &MainForm::firstPainted, &form, [&agent] { agent.startVoices(); }, Qt::QueuedConnection);
        const Instance instance = claim.get();
        if (instance == Instance::Second)
            leave(BusClient::handOver(session->connection(), command.files));
        form.Form_Load();
        if (instance == Instance::First) {
            const auto raise = [&form] {
                form.show();
                form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
                form.raise();
                form.activateWindow();
            };
            service.setActivateHandler(raise);
            // The list holds one sequence, so of several files the first is opened, as from the
            // command line. The caller is answered at once: the user may be asked to save first,
            // and a box must not hold another program's call.
            service.setOpenHandler([&form, raise](const QStringList &paths) {
                raise();
                if (!paths.isEmpty())
                    QTimer::singleShot(0, &form, [&form, path = paths.first()] { form.openSequenceFile(path); });
                return QString();
            });
            if (StageCharacter *genie = agent.character(QStringLiteral("Genie")))
                CharacterBus::serve(service, *genie);
        }
        // Placed before it goes up, so the display server need not move it.
        form.centreOnScreen();
        form.show();
        // Again once shown: only then are the frame's extents known.
        form.centreOnScreen();
        // The genie's window follows, at the place Form_Load gave it.
        agent.showWindowsNow();
        form.focusFirstControl();
        // A sequence file named on the command line, as the menu entry passes one, takes the
        // place of the list start-up made.
        if (!command.files.isEmpty())
            form.openSequenceFile(command.files.first());
        return app.exec();
    } catch (const std::exception &e) {
        fatal(QString::fromUtf8(e.what()));
    }
}

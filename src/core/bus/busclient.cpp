// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busclient.h"

#include "core/bus/busnames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

#include <signal.h>

namespace {

// Prints the one line for stderr and gives back the failure status, so callers can report and
// leave in a single return.
int fail(const QString &message)
{
    std::fprintf(stderr, "lampa: %s\n", qPrintable(message));
    return CommandLine::kExitFailed;
}

// Builds a message for Lampa's object without sending it; the order of the arguments must match
// the method's signature.
QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service, BusNames::path, interface, method);
    m.setArguments(arguments);
    return m;
}

// Asks the bus itself who is registered, which blocks for the answer. A failed query yields a
// default value, so it reads as not running.
bool running(const QDBusConnection &bus)
{
    return bus.interface()->isServiceRegistered(BusNames::service).value();
}

// Starts Lampa as a program of its own and waits until it owns the name, or has ended.
QString start(const QDBusConnection &bus, const QString &program)
{
    QProcess process;
    process.setProgram(program);
    // Not our terminal's or our caller's pipes: `out=$(lampa --say ...)` would wait for Lampa to end.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    // Detached, so the new process outlives this short command; only its pid is kept, to tell
    // whether it is still there.
    if (!process.startDetached(&pid))
        return QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
    QEventLoop loop;
    QDBusServiceWatcher watcher(BusNames::service, bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    // A Lampa that cannot start (no display, say) ends; looked for between the bus's news.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Wakes the loop every 100 ms, so the deadline and the process are looked at even when the bus
    // stays silent.
    poll.start(100);
    const QDeadlineTimer deadline(BusClient::kStartTimeoutMs);
    // The name is checked before the deadline and the pid, so a Lampa that registered at the last
    // moment still counts as started.
    while (!running(bus)) {
        if (deadline.hasExpired())
            return QStringLiteral("Lampa did not come up on the session bus within %1 s").arg(BusClient::kStartTimeoutMs / 1000);
        // Signal 0 delivers nothing; the call only tests whether the pid can still be signalled.
        if (::kill(pid_t(pid), 0) != 0)
            return QStringLiteral("Lampa ended before it could take the request");
        loop.exec();
    }
    return {};
}

// Follows RequestEnded until the caller's request has ended. Signals for it may arrive before
// the call's reply does, so every ending seen is kept.
class EndWatcher : public QObject
{
    Q_OBJECT

public:
    // Has to be created before the request is sent, or an ending that comes quickly would go
    // unheard.
    explicit EndWatcher(const QDBusConnection &bus) : m_bus(bus)
    {
        // The slot is looked up by this text, so it must keep matching ended() and the signal's
        // "u" and "s" arguments.
        m_bus.connect(BusNames::service, BusNames::path, BusNames::character, QStringLiteral("RequestEnded"), this,
                      SLOT(ended(uint, QString)));
        m_gone = new QDBusServiceWatcher(BusNames::service, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        // Losing the name means that no further ending will come, so the wait must be broken off.
        connect(m_gone, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            m_lost = true;
            m_loop.quit();
        });
    }

    // "done", "dropped", or empty when Lampa went away first.
    QString waitFor(uint request)
    {
        // Set before the loop runs, because ended() compares against it to decide whether to wake
        // the loop.
        m_request = request;
        // If the ending of request 7 was delivered earlier, waitFor(7) finds it in the hash and
        // returns without entering the loop. Otherwise the loop runs until that ending or the loss
        // of the name.
        while (!m_ends.contains(request) && !m_lost)
            m_loop.exec();
        // A missing key gives an empty string, which run() takes to mean that Lampa went away. An
        // ending recorded before the loss is still returned.
        return m_ends.value(request);
    }

private Q_SLOTS:
    void ended(uint request, const QString &how)
    {
        // Signals arrive for other programs' requests too, and until waitFor() is called it is not
        // known which id is ours.
        m_ends.insert(request, how);
        if (request == m_request)
            m_loop.quit();
    }

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_gone = nullptr;
    QEventLoop m_loop;
    QHash<uint, QString> m_ends;
    uint m_request = 0;
    bool m_lost = false;
};

} // namespace

BusClient::SessionBus::SessionBus()
    : m_connection(std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("lampa"))))
{}

BusClient::SessionBus::~SessionBus()
{
    // The name is read before the object is destroyed, since disconnectFromBus() needs it to drop
    // Qt's own reference to the connection.
    const QString name = m_connection->name();
    m_connection.reset();
    QDBusConnection::disconnectFromBus(name);
}

int BusClient::run(const CommandLine &command, const QString &program)
{
    // Declared first so that it is destroyed last: the EndWatcher below holds a copy of the
    // connection and must go before it.
    SessionBus session;
    QDBusConnection &bus = session.connection();
    if (!bus.isConnected())
        return fail(QStringLiteral("no session bus to reach Lampa on: %1").arg(bus.lastError().message()));
    if (!running(bus)) {
        if (const QString failed = start(bus, program); !failed.isEmpty())
            return fail(failed);
    }
    QDBusMessage request;
    switch (command.action) {
    case CommandLine::Action::Say:
        request = call(BusNames::character, QStringLiteral("Speak"), {command.argument});
        break;
    case CommandLine::Action::Play:
        request = call(BusNames::character, QStringLiteral("Play"), {command.argument});
        break;
    case CommandLine::Action::Stop:
        request = call(BusNames::character, QStringLiteral("Stop"));
        break;
    case CommandLine::Action::Animations:
        request = call(BusNames::character, QStringLiteral("Animations"));
        break;
    default:
        return fail(QStringLiteral("nothing to ask of Lampa"));
    }
    std::unique_ptr<EndWatcher> ends;
    // Made before the call goes out, for the signals that may overtake the reply.
    if (command.wait)
        ends = std::make_unique<EndWatcher>(bus);
    // Blocks until Lampa answers. The answer only says that the request was accepted; how it ended
    // comes later by signal.
    const QDBusMessage reply = bus.call(request);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(reply.errorMessage());
    if (command.action == CommandLine::Action::Animations) {
        for (const QString &name : reply.arguments().value(0).toStringList())
            std::printf("%s\n", qPrintable(name));
        return CommandLine::kExitOk;
    }
    if (!ends)
        return CommandLine::kExitOk;
    // The first value of the reply is the request id, the same number that RequestEnded carries.
    const QString how = ends->waitFor(reply.arguments().value(0).toUInt());
    if (how.isEmpty())
        return fail(QStringLiteral("Lampa ended before the request did"));
    // With waiting, "done" gives kExitOk and another non-empty ending gives kExitDropped, so a
    // script can tell the two apart.
    return how == QLatin1String("done") ? CommandLine::kExitOk : CommandLine::kExitDropped;
}

int BusClient::handOver(const QDBusConnection &bus, const QStringList &files)
{
    QVariantMap platform;
    // Passed on under the key that org.freedesktop.Application uses for startup notification; left
    // out when the variable is unset or empty.
    if (const QByteArray id = qgetenv("DESKTOP_STARTUP_ID"); !id.isEmpty())
        platform.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(id));
    QDBusMessage request;
    if (files.isEmpty()) {
        request = call(BusNames::application, QStringLiteral("Activate"), {platform});
    } else {
        QStringList uris;
        for (const QString &f : files)
            uris << QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath()).toString(QUrl::FullyEncoded);
        request = call(BusNames::application, QStringLiteral("Open"), {uris, platform});
    }
    const QDBusMessage reply = bus.call(request);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(reply.errorMessage());
    return CommandLine::kExitOk;
}

#include "busclient.moc"

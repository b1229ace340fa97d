// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bus/commandline.h"

#include <QStringList>

#include <memory>

class QDBusConnection;

// The command line's side of the session bus: hands one request to the running Lampa and reports
// how it went as an exit status, with one line on stderr for a failure. Needs a QCoreApplication.
namespace BusClient {

// Runs a request action (--say, --play, --stop, --animations). Without a running Lampa it starts
// `program` with no arguments and waits for it to take the name.
int run(const CommandLine &command, const QString &program);

// A second start: raises the running Lampa, or has it open `files`.
int handOver(const QDBusConnection &bus, const QStringList &files);

// A connection to the session bus of Lampa's own, let go when it goes: Qt's shared one lives on
// past the application object and trips over messages that arrive while the program ends.
class SessionBus
{
public:
    SessionBus();
    ~SessionBus();
    QDBusConnection &connection() { return *m_connection; }

private:
    std::unique_ptr<QDBusConnection> m_connection;
};

// How long a started Lampa has to come up on the bus.
constexpr int kStartTimeoutMs = 30000;

} // namespace BusClient

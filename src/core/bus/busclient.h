// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bus/commandline.h"

#include <QStringList>

class QDBusConnection;

// The command line's side of the session bus: hands one request to the running Lampa and reports
// how it went as an exit status, with one line on stderr for a failure. Needs a QCoreApplication.
namespace BusClient {

// Runs a request action (--say, --play, --stop, --animations). Without a running Lampa it starts
// `program` with no arguments and waits for it to take the name.
int run(const CommandLine &command, const QString &program);

// A second start: raises the running Lampa, or has it open `files`.
int handOver(const QDBusConnection &bus, const QStringList &files);

// How long a started Lampa has to come up on the bus.
constexpr int kStartTimeoutMs = 30000;

} // namespace BusClient

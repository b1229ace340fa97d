// SPDX-License-Identifier: GPL-3.0-or-later
// Sends Speak to Lampa as fast as the bus takes it: busflood COUNT [IN_FLIGHT]. Prints
// "answered <n> queued <n> full <n> other <n> ms <n>"; exits 0 when every call was answered.

#include "core/bus/busnames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>

#include <cstdio>

// Keeps a window of Speak calls open on the session bus until the wanted number has been answered,
// then prints the tally. The send lambda fills the window up to inFlight, and each finished call
// frees one place and runs send again from the event loop. The counters are shared by reference
// between send and the reply handlers, which all run on this one thread.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-numeric argument reads as 0, so it ends in the usage message below.
    const int count = app.arguments().value(1).toInt();
    const int inFlight = app.arguments().value(2, QStringLiteral("512")).toInt();
    if (count <= 0 || inFlight <= 0) {
        std::fprintf(stderr, "usage: busflood COUNT [IN_FLIGHT]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "busflood: no session bus\n");
        return 1;
    }
    int sent = 0, answered = 0, queued = 0, full = 0, other = 0, pending = 0;
    QElapsedTimer clock;
    clock.start();
    std::function<void()> send = [&] {
        // With COUNT 1000 and 512 in flight, the first pass sends 512 calls and each reply then
        // lets out one more, until sent reaches 1000.
        while (sent < count && pending < inFlight) {
            QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service, BusNames::path, BusNames::character,
                                                            QStringLiteral("Speak"));
            m.setArguments({QStringLiteral("Flood line %1").arg(sent)});
            // A call unanswered after 60 seconds finishes with an error reply, so it lands in
            // other and still counts towards the end of the run.
            auto *w = new QDBusPendingCallWatcher(bus.asyncCall(m, 60000), &app);
            // The watcher is captured by value because the local pointer is gone by the time the
            // reply comes.
            QObject::connect(w, &QDBusPendingCallWatcher::finished, &app, [&, w] {
                const QDBusMessage reply = w->reply();
                if (reply.type() == QDBusMessage::ReplyMessage)
                    ++queued;
                else if (reply.errorName() == BusNames::queueFull)
                    ++full;
                else if (++other <= 3)
                    std::fprintf(stderr, "busflood: %s: %s\n", qPrintable(reply.errorName()),
                                 qPrintable(reply.errorMessage()));
                ++answered;
                --pending;
                w->deleteLater();
                if (answered == count)
                    app.quit();
                else
                    send();
            });
            ++sent;
            ++pending;
        }
    };
    send();
    app.exec();
    std::printf("answered %d queued %d full %d other %d ms %lld\n", answered, queued, full, other,
                static_cast<long long>(clock.elapsed()));
    // A full queue is an accepted answer and doesn't fail the run; any other error does.
    return answered == count && other == 0 ? 0 : 1;
}

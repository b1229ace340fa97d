// SPDX-License-Identifier: GPL-3.0-or-later
// Times Speak calls to a running Lampa from another program: bench_bus [COUNT]. Each call's round
// trip, from sending it to the reply that follows its queueing, bounds "bus request -> queued".
// Stop between calls keeps the queue short; it is not timed.

#include "core/bus/busnames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

static QDBusMessage call(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service, BusNames::path, BusNames::character, method);
    m.setArguments(arguments);
    return QDBusConnection::sessionBus().call(m);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = std::max(1, app.arguments().value(1, QStringLiteral("200")).toInt());
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (int i = 0; i < 300 && !bus.interface()->isServiceRegistered(BusNames::service).value(); ++i)
        QThread::msleep(100);
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        const QDBusMessage reply = call(QStringLiteral("Speak"), {QStringLiteral("Bench line %1").arg(i)});
        const double took = t.nsecsElapsed() / 1e6;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "bench_bus: %s\n", qPrintable(reply.errorMessage()));
            return 1;
        }
        ms.push_back(took);
        call(QStringLiteral("Stop"));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("figure bus_request_ms %.3f\n", ms[ms.size() / 2]);
    std::printf("figure bus_request_p95_ms %.3f\n", ms[ms.size() * 95 / 100]);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bus/busservice.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>

// org.lampa.Character on Lampa's object: turns calls into BusService requests and refusals into
// D-Bus errors. What is allowed is BusService's to decide.
class CharacterAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lampa.Character")
    // Named arguments, as data/org.lampa.Character.xml documents them; a test holds the two together.
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.lampa.Character\">\n"
                "    <method name=\"Speak\"><arg name=\"text\" type=\"s\" direction=\"in\"/>"
                "<arg name=\"request\" type=\"u\" direction=\"out\"/></method>\n"
                "    <method name=\"Play\"><arg name=\"name\" type=\"s\" direction=\"in\"/>"
                "<arg name=\"request\" type=\"u\" direction=\"out\"/></method>\n"
                "    <method name=\"Stop\"/>\n"
                "    <method name=\"MoveTo\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"y\" type=\"i\" direction=\"in\"/><arg name=\"request\" type=\"u\" direction=\"out\"/></method>\n"
                "    <method name=\"Show\"><arg name=\"request\" type=\"u\" direction=\"out\"/></method>\n"
                "    <method name=\"Hide\"><arg name=\"request\" type=\"u\" direction=\"out\"/></method>\n"
                "    <method name=\"Animations\"><arg name=\"names\" type=\"as\" direction=\"out\"/></method>\n"
                "    <signal name=\"RequestStarted\"><arg name=\"request\" type=\"u\"/></signal>\n"
                "    <signal name=\"RequestEnded\"><arg name=\"request\" type=\"u\"/><arg name=\"how\" type=\"s\"/></signal>\n"
                "  </interface>\n")

public:
    // The service is both parent and target of the calls, and it deletes the adaptor with itself.
    explicit CharacterAdaptor(BusService *service);

public Q_SLOTS:
    // Returns the id to look for in RequestStarted and RequestEnded. The trailing QDBusMessage is
    // supplied by QtDBus and is no argument on the bus; it is there so that a refusal can be sent.
    uint Speak(const QString &text, const QDBusMessage &call);
    uint Play(const QString &name, const QDBusMessage &call);
    void Stop();
    // Takes the 32-bit integers of the bus type "i"; BusService refuses values that do not fit in
    // 16 bits.
    uint MoveTo(int x, int y, const QDBusMessage &call);
    uint Show(const QDBusMessage &call);
    uint Hide(const QDBusMessage &call);
    // The names that Play accepts, in whatever case the caller writes them.
    QStringList Animations();

Q_SIGNALS:
    // Emitted by BusService, not by this class, and relayed to the bus because the adaptor is
    // exported. Requests made inside the program are announced too, so listeners must compare ids.
    void RequestStarted(uint request);
    // how: "done" or "dropped"
    void RequestEnded(uint request, const QString &how);

private:
    // Sends the error for a refused reply, or passes on the id cut to 32 bits.
    uint answer(const BusService::Reply &reply, const QDBusMessage &call);

    // Not owned. It decides what is allowed; the slots here keep no state of their own.
    BusService *m_service;
};

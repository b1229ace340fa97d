// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/bus/busservice.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

// org.freedesktop.Application on Lampa's object, the interface desktops use to start and raise
// programs. Lampa offers no actions.
class ApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.freedesktop.Application\">\n"
                "    <method name=\"Activate\"><arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>\n"
                "    <method name=\"Open\"><arg name=\"uris\" type=\"as\" direction=\"in\"/>"
                "<arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>\n"
                "    <method name=\"ActivateAction\"><arg name=\"action_name\" type=\"s\" direction=\"in\"/>"
                "<arg name=\"parameter\" type=\"av\" direction=\"in\"/>"
                "<arg name=\"platform_data\" type=\"a{sv}\" direction=\"in\"/></method>\n"
                "  </interface>\n")

public:
    // The service becomes the QObject parent, which deletes the adaptor with itself; callers need
    // not keep the pointer.
    explicit ApplicationAdaptor(BusService *service);

public Q_SLOTS:
    // Takes no QDBusMessage because activation has no refusal to send back.
    void Activate(const QVariantMap &platform_data);
    // QtDBus fills in the trailing QDBusMessage itself. It is not an argument on the bus, so the
    // signature there stays "as" and "a{sv}" as in the introspection text above.
    void Open(const QStringList &uris, const QVariantMap &platform_data, const QDBusMessage &call);
    // Answered with a NotSupported error whatever the name is.
    void ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &platform_data,
                        const QDBusMessage &call);

private:
    // Not owned; it is also the parent, so it outlives the calls made through it.
    BusService *m_service;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/applicationadaptor.h"

#include "core/bus/busnames.h"

// Being the service's child makes this adaptor part of what exportOn() registers, and ties its
// lifetime to the service.
ApplicationAdaptor::ApplicationAdaptor(BusService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

void ApplicationAdaptor::Activate(const QVariantMap &)
{
    m_service->activate();
}

void ApplicationAdaptor::Open(const QStringList &uris, const QVariantMap &, const QDBusMessage &call)
{
    // Success needs no answer here, since Open returns nothing; only a refusal has to replace the
    // empty reply.
    if (const BusService::Reply reply = m_service->open(uris); !reply.ok())
        m_service->refuse(call, reply);
}

void ApplicationAdaptor::ActivateAction(const QString &action_name, const QVariantList &, const QVariantMap &,
                                        const QDBusMessage &call)
{
    // The name comes from the caller, so at most 100 characters of it are echoed.
    m_service->refuse(call, {0, BusNames::notSupported,
                             QStringLiteral("Lampa has no action named \"%1\"").arg(action_name.left(100))});
}

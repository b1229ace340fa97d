// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/characteradaptor.h"

CharacterAdaptor::CharacterAdaptor(BusService *service) : QDBusAbstractAdaptor(service), m_service(service) {}

// Common end of the methods that queue something: an accepted request returns its id. For a
// refusal the returned 0 never reaches the caller, because refuse() has sent the error and held
// back the normal reply.
uint CharacterAdaptor::answer(const BusService::Reply &reply, const QDBusMessage &call)
{
    if (!reply.ok())
        m_service->refuse(call, reply);
    // The bus carries 32-bit ids; they come round again only after four billion requests.
    return uint(reply.request);
}

uint CharacterAdaptor::Speak(const QString &text, const QDBusMessage &call)
{
    return answer(m_service->speak(text), call);
}

uint CharacterAdaptor::Play(const QString &name, const QDBusMessage &call)
{
    return answer(m_service->play(name), call);
}

// Has no id to return and nothing to refuse, so it bypasses answer().
void CharacterAdaptor::Stop()
{
    m_service->stop();
}

uint CharacterAdaptor::MoveTo(int x, int y, const QDBusMessage &call)
{
    return answer(m_service->moveTo(x, y), call);
}

uint CharacterAdaptor::Show(const QDBusMessage &call)
{
    return answer(m_service->show(), call);
}

uint CharacterAdaptor::Hide(const QDBusMessage &call)
{
    return answer(m_service->hide(), call);
}

QStringList CharacterAdaptor::Animations()
{
    // Works without a character, as the names come from the catalogue.
    return m_service->animations();
}

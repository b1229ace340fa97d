// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/characterbus.h"

#include "core/bus/busservice.h"
#include "ui/stagecharacter.h"

void CharacterBus::serve(BusService &service, StageCharacter &character)
{
    service.setCharacter(&character);
    // Queued: a caller hears its request's id before anything about how the request goes.
    QObject::connect(&character, &StageCharacter::requestStarted, &service, &BusService::requestStarted,
                     Qt::QueuedConnection);
    QObject::connect(&character, &StageCharacter::requestEnded, &service, &BusService::requestEnded,
                     Qt::QueuedConnection);
}

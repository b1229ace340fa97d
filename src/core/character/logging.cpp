// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/logging.h"

// Defines the logging categories the header declares, each with the lowest message level it lets
// through unless logging rules change it.
Q_LOGGING_CATEGORY(lcRequests, "lampa.character.requests", QtWarningMsg)
Q_LOGGING_CATEGORY(lcQueue, "lampa.character.queue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCharacter, "lampa.character", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTiming, "lampa.timing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBus, "lampa.bus", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "lampa.settings", QtInfoMsg)

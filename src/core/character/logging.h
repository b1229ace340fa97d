// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the window asked of the character, and when the service performed it.
Q_DECLARE_LOGGING_CATEGORY(lcRequests)
Q_DECLARE_LOGGING_CATEGORY(lcQueue)
Q_DECLARE_LOGGING_CATEGORY(lcCharacter)
// Moments a user sees, for measuring start-up; off unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcTiming)
// Calls from other programs on the session bus, and the service's own state.
Q_DECLARE_LOGGING_CATEGORY(lcBus)
// The settings file: a setting that could not be saved.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/pauseloop.h"

class Agent;
class DayClock;
class Dialogs;
class SettingsStore;

// What the window leans on, built by main() and by tests with stand-ins: the character service,
// the boxes it asks and tells through, the clock and the event wait of the farewell's pause, and
// the store of the introduction setting. The window owns none of them.
struct MainFormServices
{
    Agent *agent = nullptr;
    Dialogs *dialogs = nullptr;
    const DayClock *clock = nullptr;
    PauseLoop::EventWait eventWait;
    SettingsStore *settings = nullptr;
};

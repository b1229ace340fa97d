// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class DayClock;

// Waits a number of seconds by a clock of the time of day while the window's events go on being
// handled, and copes with midnight falling inside the wait. What handling events means is the
// caller's: the program passes waitForEvents, tests pass a function that moves a fake clock.
namespace PauseLoop {

// Handles pending events; if there are none, blocks until one comes or `maxWaitMs` runs out.
using EventWait = std::function<void(int maxWaitMs)>;
// Asked before each look at the clock; true gives up the wait at once.
using Abandon = std::function<bool()>;

void run(double seconds, const DayClock &clock, const EventWait &wait,
         const Abandon &abandon = {});

// The program's EventWait: the thread's own event loop, woken by a timer at the latest.
void waitForEvents(int maxWaitMs);

// Longest single wait, so that a clock that jumps is looked at again soon.
inline constexpr int longestWaitMs = 1000;

} // namespace PauseLoop

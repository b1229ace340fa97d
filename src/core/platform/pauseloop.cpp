// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/pauseloop.h"

#include "core/platform/dayclock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

void PauseLoop::run(double seconds, const DayClock &clock, const EventWait &wait, const Abandon &abandon)
{
    double start = clock.secondsSinceMidnight();
    for (;;) {
        if (abandon && abandon())
            return;
        const double elapsed = clock.secondsSinceMidnight() - start;
        // Written so that NaN ends the wait too, as "not less than" does.
        if (!(elapsed < seconds))
            return;
        // Blocking for the time still to go, not polling, keeps the wait off the processor.
        const double left = std::min(seconds - elapsed, longestWaitMs / 1000.0);
        wait(std::max(1, int(std::ceil(left * 1000.0))));
        // After midnight the clock reads less than the start: move the start back one day. The
        // readings are compared in single precision, as the clock's users always have.
        if (float(start) > float(clock.secondsSinceMidnight()))
            start -= 86400.0;
    }
}

void PauseLoop::waitForEvents(int maxWaitMs)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(maxWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

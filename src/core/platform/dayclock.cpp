// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/dayclock.h"

#include <QTime>

// Whole milliseconds of local time become seconds: 00:01:30.250 reads as 90.25.
double SystemDayClock::secondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

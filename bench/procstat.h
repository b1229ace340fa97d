// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Readings of this process from /proc: processor time used and memory held. Interpreting them
// over an interval is left to the caller.
class ProcStat
{
public:
    // User plus system time of all the process's threads, in seconds (clock-tick resolution).
    static double cpuSeconds();
    // Resident set now, and its peak, in kB.
    static qint64 rssKb();
    static qint64 peakRssKb();
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/dayclock.h"

#include <QList>

#include <cmath>

// A time of day that moves only when told to, wrapping at midnight as the real one does. Given a
// script, it answers each reading with the next scripted value instead.
class ManualDayClock : public DayClock
{
public:
    explicit ManualDayClock(double now = 0) : m_now(now) {}

    double secondsSinceMidnight() const override
    {
        ++m_reads;
        if (!m_script.isEmpty())
            return m_script.takeFirst();
        return m_now;
    }

    void set(double now) { m_now = now; }
    void advance(double seconds) { m_now = std::fmod(m_now + seconds, 86400.0); }
    void script(const QList<double> &readings) { m_script = readings; }
    int reads() const { return m_reads; }
    bool scriptUsedUp() const { return m_script.isEmpty(); }

private:
    double m_now;
    mutable QList<double> m_script;
    mutable int m_reads = 0;
};

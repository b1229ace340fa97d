// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The time of day in seconds since midnight, with fractions; it starts again at 0 at midnight.
// The farewell's pause counts by it. Injected so that tests can stand at any time of day.
class DayClock
{
public:
    virtual ~DayClock() = default;
    virtual double secondsSinceMidnight() const = 0;
};

// The local wall clock.
class SystemDayClock : public DayClock
{
public:
    double secondsSinceMidnight() const override;
};

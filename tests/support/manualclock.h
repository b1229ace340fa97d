// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/clock.h"

// Milliseconds that move only when a test moves them.
class ManualClock : public Clock
{
public:
    qint64 nowMs() const override { return m_now; }
    void setMs(qint64 ms) { m_now = ms; }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
};

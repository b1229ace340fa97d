// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/idlelife.h"

namespace {

// Small moments, most of them often; the scroll ones now and then.
struct Moment
{
    const char *name;
    int weight;
};
constexpr Moment kMoments[] = {{"Idle1_1", 4}, {"Blink", 4},   {"Idle1_2", 3}, {"Idle1_3", 3},
                               {"Idle1_4", 2}, {"Idle1_5", 2}, {"Idle1_6", 2}, {"Idle2_1", 2},
                               {"Idle2_2", 1}, {"Idle2_3", 1}};

} // namespace

IdleLife::IdleLife(const CharacterFile &file, quint32 seed) : m_random(seed)
{
    for (const Moment &m : kMoments) {
        if (const Animation *a = file.find(QLatin1String(m.name))) {
            // A loop would never end by itself, and idle moments must.
            if (a->loops)
                continue;
            for (int i = 0; i < m.weight; ++i)
                m_moments.append(a);
        }
    }
    m_yawn = file.find(QStringLiteral("Idle3_1"));
    m_sleep = file.find(QStringLiteral("Idle3_2"));
    reset(0);
}

void IdleLife::reset(qint64 now)
{
    m_quietSince = now;
    m_stage = Stage::Awake;
    // A character without idle animations has nothing to wake up for.
    const bool nothingToPlay = m_moments.isEmpty() && !m_yawn && !m_sleep;
    m_next = nothingToPlay ? -1 : now + kFirstAfterMs;
}

const Animation *IdleLife::pick()
{
    if (m_moments.isEmpty())
        return nullptr;
    std::uniform_int_distribution<int> any(0, int(m_moments.size()) - 1);
    const Animation *a = m_moments.at(any(m_random));
    // The same moment twice running looks mechanical.
    for (int tries = 0; a == m_last && tries < 8; ++tries)
        a = m_moments.at(any(m_random));
    return a;
}

const Animation *IdleLife::due(qint64 now)
{
    if (m_stage == Stage::Asleep || m_next < 0 || now < m_next)
        return nullptr;
    const Animation *a = nullptr;
    if (m_stage == Stage::Yawned) {
        a = m_sleep;
        m_stage = Stage::Asleep;
        m_next = -1;
        return a;
    }
    if (now - m_quietSince >= kSleepAfterMs && (m_yawn || m_sleep)) {
        a = m_yawn ? m_yawn : m_sleep;
        m_stage = m_yawn ? Stage::Yawned : Stage::Asleep;
        m_next = m_stage == Stage::Asleep ? -1 : now + a->durationMs();
        return a;
    }
    a = pick();
    if (!a) {
        m_next = -1;
        return nullptr;
    }
    m_last = a;
    std::uniform_int_distribution<qint64> gap(kMinGapMs, kMaxGapMs);
    m_next = now + a->durationMs() + gap(m_random);
    return a;
}

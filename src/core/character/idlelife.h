// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/characterfile.h"

#include <QStringList>

#include <random>

// What the genie does on its own while nobody asks for anything: after a quiet spell a small idle
// moment now and then (a breath, a blink, a glance), after a long one a yawn and then sleep, until
// a request comes. It only chooses and times; playing, blending and cutting short are the
// performer's, and nothing it picks is a request.
class IdleLife
{
public:
    static constexpr qint64 kFirstAfterMs = 10'000;
    static constexpr qint64 kSleepAfterMs = 120'000;
    // Pause between one idle moment and the next: long enough that a desktop with the genie
    // standing by spends under a fifth of a percent of a core on him.
    static constexpr qint64 kMinGapMs = 15'000;
    static constexpr qint64 kMaxGapMs = 30'000;

    explicit IdleLife(const CharacterFile &file, quint32 seed = 1);

    // Something happened that was not idle (a request came or ended): quiet starts again from now.
    void reset(qint64 now);
    // The idle animation to start at now, or nullptr when it is not yet time (or the genie sleeps).
    const Animation *due(qint64 now);
    // When due() will next give an animation; -1 once asleep, or when there is nothing to play.
    qint64 nextAt() const { return m_next; }
    bool asleep() const { return m_stage == Stage::Asleep; }

private:
    enum class Stage
    {
        Awake,
        Yawned,
        Asleep
    };

    const Animation *pick();

    QVector<const Animation *> m_moments;
    const Animation *m_yawn = nullptr;
    const Animation *m_sleep = nullptr;
    std::mt19937 m_random;
    qint64 m_quietSince = 0;
    qint64 m_next = -1;
    Stage m_stage = Stage::Awake;
    const Animation *m_last = nullptr;
};

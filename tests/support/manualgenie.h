// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/clock.h"
#include "support/manualclock.h"
#include "ui/stageagent.h"
#include "ui/stagecharacter.h"

// The real genie on a clock the test moves. Lines are paced by reading speed: a synthesizer's
// thread would race the manual clock.
struct ManualGenie
{
    ManualClock *clock = new ManualClock;
    StageAgent agent{QStringLiteral(LAMPA_DATA_DIR), [this] { return std::unique_ptr<Clock>(clock); },
                     [] { return StageCharacter::Voice{}; }};
    StageCharacter *c = nullptr;

    ManualGenie()
    {
        agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
        c = agent.character(QStringLiteral("Genie"));
    }
    // Shown, and at rest.
    void showAndSettle()
    {
        c->Show();
        settle();
    }
    // Everything asked of him done.
    void settle()
    {
        for (int i = 0; i < 1000 && c->performer().isBusy(); ++i) {
            clock->advance(StageCharacter::kFrameMs);
            c->tick();
        }
    }
};


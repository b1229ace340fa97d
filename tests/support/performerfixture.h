// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/characterfile.h"
#include "core/character/performer.h"
#include "support/logcapture.h"
#include "support/manualclock.h"

#include <QTest>

#include <memory>
#include <optional>

// A performer over a small character given as the file's text, on a manual clock that reads one
// second, with its log caught from the start. Made afresh for each test.
struct PerformerFixture
{
    explicit PerformerFixture(const char *characterText)
    {
        auto result = CharacterFile::parse(characterText);
        QVERIFY2(result.file, qPrintable(result.error));
        file = std::move(result.file);
        clock.setMs(1000);
        performer = std::make_unique<Performer>(*file, clock);
        log = std::make_unique<LogCapture>();
    }

    std::optional<CharacterFile> file;
    ManualClock clock;
    std::unique_ptr<Performer> performer;
    std::unique_ptr<LogCapture> log; // let go before the performer
};

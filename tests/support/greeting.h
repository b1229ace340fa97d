// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// What every start asks of the character before anything the settings decide, in the words of
// the request log.
inline const QStringList greetingRequests{
    "Load \"Genie\" \"Genie.acs\"",
    "LanguageID 1033",
    "Show",
    "Play \"Greet\"",
    "Speak \"Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.\"",
    "Left 250",
    "Top 250",
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Ends the program over a failure nothing else handles: the message on stderr and, when there is
// a screen to show it on, in an error box; then exit status 1.
[[noreturn]] void fatal(const QString &message);

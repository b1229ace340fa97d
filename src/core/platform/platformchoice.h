// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Which windowing platform Lampa asks Qt for before the application starts. Under Wayland the
// compositor decides where windows go, so the genie could neither be placed nor dragged nor kept
// on top; through XWayland all three hold. A platform the user chose is always kept.
namespace PlatformChoice {

struct Environment
{
    QString qtQpaPlatform;
    QString waylandDisplay;
    QString display;
    QString sessionType; // XDG_SESSION_TYPE
};

Environment current();
// The platforms to ask for, in Qt's order of trying, or an empty string to leave Qt's own choice.
QString forcedPlatform(const Environment &env);

} // namespace PlatformChoice

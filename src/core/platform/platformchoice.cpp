// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/platformchoice.h"

#include <QtGlobal>

PlatformChoice::Environment PlatformChoice::current()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE")};
}

QString PlatformChoice::forcedPlatform(const Environment &env)
{
    if (!env.qtQpaPlatform.trimmed().isEmpty())
        return QString();
    const bool wayland =
        !env.waylandDisplay.isEmpty() || env.sessionType.compare(u"wayland", Qt::CaseInsensitive) == 0;
    // Without an X server to reach, native Wayland is still better than no window at all.
    if (!wayland || env.display.isEmpty())
        return QString();
    // Wayland stays second in line, for an XWayland that is announced but does not answer.
    return QStringLiteral("xcb;wayland");
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The names other programs reach Lampa by on the session bus, and the errors it answers with.
namespace BusNames {

inline const QString service = QStringLiteral("org.lampa.Lampa");
inline const QString path = QStringLiteral("/org/lampa/Lampa");
inline const QString character = QStringLiteral("org.lampa.Character");
inline const QString application = QStringLiteral("org.freedesktop.Application");

inline const QString emptyText = QStringLiteral("org.lampa.Error.EmptyText");
inline const QString tooLong = QStringLiteral("org.lampa.Error.TooLong");
inline const QString unknownAnimation = QStringLiteral("org.lampa.Error.UnknownAnimation");
inline const QString queueFull = QStringLiteral("org.lampa.Error.QueueFull");
inline const QString invalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
inline const QString notSupported = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");

} // namespace BusNames

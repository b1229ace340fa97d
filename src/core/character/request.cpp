// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/request.h"

// Words a request for the log from its kind, reading argument only for Play and Speak and the
// position only for Move.
QString Request::describe() const
{
    switch (kind) {
    case Kind::Show:
        return QStringLiteral("Show");
    case Kind::Play:
        return QStringLiteral("Play \"%1\"").arg(argument);
    case Kind::Speak:
        return QStringLiteral("Speak \"%1\"").arg(argument);
    case Kind::Hide:
        return QStringLiteral("Hide");
    case Kind::Move:
        return QStringLiteral("MoveTo %1 %2").arg(at.x()).arg(at.y());
    }
    // Reached only if kind holds none of the enumerators.
    return QString();
}

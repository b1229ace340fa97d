#include "core/character/request.h"

QString Request::describe() const
{
    switch (kind) {
    case Kind::Show:
        return QStringLiteral("Show");
    case Kind::Play:
        return QStringLiteral("Play \"%1\"").arg(argument);
    case Kind::Speak:
        return QStringLiteral("Speak \"%1\"").arg(argument);
    }
    return QString();
}

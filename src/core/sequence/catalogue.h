#pragma once

#include <QString>
#include <QStringList>

// The character's 76 animations with their one-line descriptions, in the order the window lists
// them. The one place this table lives; the window and the menus copy from it.
class Catalogue
{
public:
    static int count();
    static QString name(int row);
    static QString description(int row);
    static QStringList names();
    static QStringList descriptions();
};

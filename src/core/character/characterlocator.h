#pragma once

#include <QStringList>

// Where the character file may stand: beside the program, and in ../share/lampa/ relative to it,
// which is both the installed layout and the build tree's.
class CharacterLocator
{
public:
    static QStringList searchDirectories(const QString &programDirectory);
    // The first existing file, or an empty string.
    static QString find(const QString &fileName, const QString &programDirectory);
};

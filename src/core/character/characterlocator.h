// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// Where the character file may stand: beside the program, and in ../share/lampa/ relative to it,
// which is both the installed layout and the build tree's.
namespace CharacterLocator {

QStringList searchDirectories(const QString &programDirectory);
// The first existing file, or an empty string.
QString find(const QString &fileName, const QString &programDirectory);

} // namespace CharacterLocator

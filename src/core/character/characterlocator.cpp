// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterlocator.h"

#include <QDir>
#include <QFileInfo>

QStringList CharacterLocator::searchDirectories(const QString &programDirectory)
{
    const QDir dir(programDirectory);
    return {QDir::cleanPath(dir.absolutePath()),
            QDir::cleanPath(dir.absoluteFilePath(QStringLiteral(LAMPA_DATA_FROM_PROGRAM)))};
}

QString CharacterLocator::find(const QString &fileName, const QString &programDirectory)
{
    // Only a plain file name is looked up: a path must not lead the search elsewhere.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..")
        return QString();
    for (const QString &d : searchDirectories(programDirectory)) {
        const QFileInfo candidate(QDir(d).filePath(fileName));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

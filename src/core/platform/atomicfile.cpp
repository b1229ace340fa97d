// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Saves bytes through QSaveFile, and only once the commit has succeeded sweeps the target's folder
// for copies that a killed writer left beside it. The sweep reports nothing back, so a copy that
// cannot be removed does not turn a finished write into a failure.
void removeStaleCopies(const QString &fileName)
{
    // A live writer holds its copy for moments only, so an old one is litter.
    const QFileInfo info(fileName);
    // The listing's wildcard also finds names like a.txt.bak; this lets through only a dot and
    // exactly six letters or digits after the whole name, as in a.txt.Ab3xY9.
    const QRegularExpression copy(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-AtomicFile::staleCopySeconds);
    const auto entries = QDir(info.absolutePath()).entryInfoList({info.fileName() + QStringLiteral(".*")},
                                                                 QDir::Files | QDir::Hidden);
    for (const QFileInfo &e : entries) {
        if (copy.match(e.fileName()).hasMatch() && e.lastModified().toUTC() < old)
            QFile::remove(e.absoluteFilePath());
    }
}

} // namespace

namespace AtomicFile {

QString write(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelling, so that the text returned is the failed write's.
        const QString fault = file.errorString();
        file.cancelWriting();
        return fault;
    }
    if (!file.commit())
        return file.errorString();
    removeStaleCopies(fileName);
    return QString();
}

} // namespace AtomicFile

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's bytes in one step: they go to a copy that is renamed over the old file, so a
// writer killed halfway leaves the old file whole. What a failure means is left to the caller.
namespace AtomicFile {

// Where the file system has no unnamed temporary files, a killed writer leaves its named copy
// behind; the next write removes copies this old.
inline constexpr int staleCopySeconds = 2;

// Empty when the bytes are in place; otherwise the system's reason.
QString write(const QString &fileName, const QByteArray &bytes);

} // namespace AtomicFile

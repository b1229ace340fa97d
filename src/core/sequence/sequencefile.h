// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A sequence kept in a file: UTF-8 text, one entry a line as the list shows it, '#' comment lines
// and blank lines between them. Reads what any text editor writes (LF or CRLF, a byte-order mark)
// and writes only what reads back as the same list. What a refusal means to the user, and where the
// list lives, is left to the caller; every refusal comes back as a sentence naming the line or entry.
namespace SequenceFile {

inline constexpr int formatVersion = 1;
// A list position is a 16-bit signed number.
inline constexpr int maxEntries = 32767;
// Far above any sequence the window makes; refused before reading so a huge file cannot stall it.
inline constexpr qint64 maxBytes = 16 * 1024 * 1024;

// The comment that opens every file Lampa writes.
QString headerLine();

// The entries of a file's bytes, or nothing with `error` saying why ("line 3 is not UTF-8 text").
std::optional<QStringList> parse(QByteArrayView bytes, QString *error);
// The same for text that is already decoded, such as the clipboard's.
std::optional<QStringList> parseText(QStringView text, QString *error);
std::optional<QStringList> read(const QString &fileName, QString *error);

// Why `entry` could not be written and read back as itself ("holds a line break"); empty when it can.
QString entryProblem(const QString &entry);
// The file's bytes, or nothing when an entry could not be stored as it is; `error` names the entry.
std::optional<QByteArray> serialize(const QStringList &entries, QString *error);
// Replaces the file in one step: killed halfway, the old file is still there, whole.
bool write(const QString &fileName, const QStringList &entries, QString *error);

} // namespace SequenceFile

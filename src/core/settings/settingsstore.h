// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/atomicfile.h"

#include <QString>

#include <optional>

// The user's settings: text values addressed by application, section and key, kept in one INI
// file that lasts across runs. Names are matched without regard to case; a write replaces the
// file in one step (a new file renamed over the old), so a crash never leaves half a file.
// Deciding what a fault means for the program is left to the caller: the store only reports it.
class SettingsStore
{
public:
    explicit SettingsStore(const QString &fileName = defaultFileName());

    // $XDG_CONFIG_HOME/lampa/settings.ini, with ~/.config when that is unset or not absolute.
    static QString defaultFileName();
    // The running executable's file name, without directory and extension.
    static QString applicationName();
    static QString applicationNameOf(const QString &executablePath);

    QString fileName() const { return m_fileName; }

    // The stored text, or `defaultValue` when nothing is stored; nothing on a fault.
    std::optional<QString> read(const QString &application, const QString &section, const QString &key,
                                const QString &defaultValue);
    // A value that is stored already is not written again: the file is left untouched.
    bool write(const QString &application, const QString &section, const QString &key, const QString &value);

    // A half-saved copy left by a killed writer is removed by the next write once this old.
    static constexpr int staleCopySeconds = AtomicFile::staleCopySeconds;

    // What went wrong with the last read or write, naming the file.
    QString errorString() const { return m_error; }

private:
    // The file's text; empty when there is no file yet, nothing on a fault (m_error says it).
    std::optional<QString> load(const QString &doing);
    bool fail(const QString &doing, const QString &fault);

    QString m_fileName;
    QString m_error;
};

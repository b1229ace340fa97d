// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/characterfile.h"

#include <QString>

#include <future>

// Reads and parses a character file on a thread of its own, so that the parse overlaps the rest of
// start-up. Whoever loads the character takes the result if it is for the same file; a preload
// nobody takes is waited for and dropped.
class CharacterPreload
{
public:
    // Starts at once. path: the file as it will be found later, absolute.
    explicit CharacterPreload(QString path);
    CharacterPreload(CharacterPreload &&) = default;
    CharacterPreload &operator=(CharacterPreload &&) = default;

    const QString &path() const { return m_path; }
    bool taken() const { return !m_result.valid(); }
    // Waits for the parse. Once only: a second call has nothing left to give.
    CharacterFile::Result take();

private:
    QString m_path;
    std::future<CharacterFile::Result> m_result;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterpreload.h"

#include <QThread>

CharacterPreload::CharacterPreload(QString path) : m_path(std::move(path))
{
    // Qt takes the first thread that asks for its thread data to be the main one, and the parse
    // opens a QFile: ask here, before the thread starts, in case this runs before QApplication.
    QThread::currentThread();
    m_result = std::async(std::launch::async, [path = m_path] { return CharacterFile::load(path); });
}

CharacterFile::Result CharacterPreload::take()
{
    if (!m_result.valid())
        return CharacterFile::Result{std::nullopt, QStringLiteral("the preloaded file was taken already")};
    return m_result.get();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class AgentCharacter;

// The spoken introduction to the window and the demonstration sequence that goes with it, and
// the setting that turns both on at start. Reading and writing the setting, and the check box
// that shows it, are the window's.
namespace Introduction {

// The setting's address: the section is written and read in two spellings, which the
// store's case-blind names make one.
inline QString sectionWritten() { return QStringLiteral("Loadintro"); }
inline QString sectionRead() { return QStringLiteral("LoadIntro"); }
inline QString key() { return QStringLiteral("Load"); }
inline QString settingText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
// On only for "True" exactly: every other text, whatever its case or blanks, is off.
inline bool isOn(const QString &setting) { return setting == QLatin1String("True"); }

// Queues the eleven requests of the introduction, in order.
void queueScript(AgentCharacter &character);
// The ten entries of the demonstration sequence, in order.
QStringList demonstrationSequence();

} // namespace Introduction

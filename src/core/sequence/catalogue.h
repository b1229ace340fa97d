// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The character's 76 animations with their one-line descriptions, in the order the window lists
// them. The one place this table lives; the window and the menus copy from it.
namespace Catalogue {

int count();
QString name(int row);
QString description(int row);
QStringList names();
QStringList descriptions();

} // namespace Catalogue

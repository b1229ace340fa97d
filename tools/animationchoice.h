// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which animations a developer tool works on: the ones named on its command line, or all.

#include "core/character/characterfile.h"

#include <QStringList>

#include <cstdio>
#include <optional>

namespace AnimationChoice {

// names: comma-separated, as given to --only; empty for every animation. Says which name is
// unknown on stderr, after the tool's name, and gives nothing.
inline std::optional<QVector<const Animation *>> choose(const CharacterFile &file, const QString &names,
                                                        const char *tool)
{
    QVector<const Animation *> chosen;
    if (names.isEmpty()) {
        for (const Animation &a : file.animations())
            chosen.append(&a);
        return chosen;
    }
    for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const Animation *a = file.find(name.trimmed());
        if (!a) {
            std::fprintf(stderr, "%s: no animation named \"%s\"\n", tool, qPrintable(name));
            return std::nullopt;
        }
        chosen.append(a);
    }
    return chosen;
}

} // namespace AnimationChoice

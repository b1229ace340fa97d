// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes into the character file loader: a character or an error text comes out, never a
// crash, a hang or a runaway allocation. What a loaded file holds is checked as far as the
// timeline and the lookups rely on it; drawing it is left to the renderer's own tests. Whatever
// its JSON reader takes, QJsonDocument reads the same from it.
#include "core/character/characterfile.h"
#include "core/character/jsontree.h"
#include "core/character/timeline.h"
#include "require.h"
#include "support/jsontreeqt.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    JsonTree tree;
    if (tree.read(bytes) && (tree.root().isObject() || tree.root().isArray()))
        require(toQJson(tree.root()) == qtReading(bytes));
    const CharacterFile::Result result = CharacterFile::parse(bytes);
    require(result.file.has_value() != !result.error.isEmpty());
    if (!result.file)
        return 0;
    const CharacterFile &file = *result.file;
    require(!file.name().isEmpty());
    require(file.frameWidth() >= 16 && file.frameHeight() >= 16);
    for (const Animation &a : file.animations()) {
        require(!a.keyframes.isEmpty() && a.keyframes.constFirst().atMs == 0);
        for (qsizetype i = 1; i < a.keyframes.size(); ++i)
            require(a.keyframes.at(i - 1).atMs <= a.keyframes.at(i).atMs);
        require(file.find(a.name) == &a);
        require(file.find(a.name.toUpper()) != nullptr);
        const qint64 d = a.durationMs();
        for (const qint64 t : {qint64(-1), qint64(0), d / 2, d, d + 1, d * 3 + 7}) {
            const qint64 local = Timeline::localTime(a, t);
            // A loop wraps back inside the animation; anything else keeps its own time.
            require(a.loops ? (local >= 0 && local <= d) : local == std::max<qint64>(0, t));
            Timeline::sample(a, t);
        }
    }
    return 0;
}

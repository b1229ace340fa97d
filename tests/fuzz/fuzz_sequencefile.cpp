// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a sequence file: what opens saves, and what it saves opens to the same list and
// saves to the same bytes again. A refusal always says why.
#include "core/sequence/sequenceentry.h"
#include "core/sequence/sequencefile.h"
#include "require.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<QStringList> entries = SequenceFile::parse(bytes, &error);
    if (!entries) {
        require(!error.isEmpty());
        return 0;
    }
    require(entries->size() <= SequenceFile::maxEntries);
    for (const QString &entry : *entries)
        require(SequenceEntry::kind(entry) != SequenceEntry::Kind::None);

    const std::optional<QByteArray> saved = SequenceFile::serialize(*entries, &error);
    require(saved.has_value());
    const std::optional<QStringList> reopened = SequenceFile::parse(*saved, &error);
    require(reopened.has_value() && *reopened == *entries);
    require(SequenceFile::serialize(*reopened, &error) == saved);
    return 0;
}

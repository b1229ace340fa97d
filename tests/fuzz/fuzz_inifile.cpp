// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings file: what the store would read (UTF-8, or refused), parsed; a file
// that parses is written back unchanged in meaning, and a value set in it, whatever its
// characters, reads back the same after the file is written and parsed again.
#include "core/settings/inifile.h"
#include "require.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdint>

namespace {

const QStringList kSection{QStringLiteral("lampa"), QStringLiteral("LoadIntro")};
const QString kName = QStringLiteral("Load");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(data, qsizetype(size)));
    if (decoder.hasError())
        return 0;

    QString error;
    const std::optional<IniFile> ini = IniFile::parse(text, &error);
    if (!ini) {
        static const QRegularExpression where(QStringLiteral("^line ([1-9][0-9]*): \\S"));
        const QRegularExpressionMatch m = where.match(error);
        require(m.hasMatch());
        require(m.captured(1).toLongLong() <= text.count(u'\n') + 1);
        return 0;
    }

    // Written back, it parses again and keeps what it held. The text itself may differ: a line
    // ending in more than one carriage return loses one each time it is read.
    const std::optional<IniFile> again = IniFile::parse(ini->text(), nullptr);
    require(again.has_value());
    require(again->value(kSection, kName) == ini->value(kSection, kName));

    // The value to set: the file's own first 40 characters, line breaks and quotes included.
    IniFile changed = *ini;
    const QString value = text.left(40);
    changed.setValue(kSection, kName, value);
    require(changed.value(kSection, kName) == value);
    const std::optional<IniFile> reread = IniFile::parse(changed.text(), nullptr);
    require(reread.has_value());
    require(reread->value(kSection, kName) == value);
    return 0;
}

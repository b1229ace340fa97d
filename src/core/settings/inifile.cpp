// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/inifile.h"

namespace {

bool isSpecialInName(QChar c)
{
    static const QString special = QStringLiteral("%/=[];#\"\\");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || special.contains(c);
}

// Escapes byte by byte in UTF-8, the form unescapeName() decodes: '/' becomes %2F, and a no-break
// space at an edge becomes %C2%A0. '%' itself is escaped as %25, so a name that really contains
// "%2F" survives the round trip.
QString escapeName(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // parseLine() trims names and section parts, so a blank at either end would be lost if
        // written plainly. Blanks further in stay as they are.
        const bool edgeBlank = c.isSpace() && (i == 0 || i == name.size() - 1);
        if (!isSpecialInName(c) && !edgeBlank) {
            out += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString unescapeName(const QString &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

// Stored and requested names both go through this before they are compared; the spelling in the
// file lives on in Line::raw.
QString fold(const QString &name)
{
    return name.toCaseFolded();
}

QStringList foldAll(const QStringList &parts)
{
    QStringList folded;
    for (const QString &part : parts)
        folded << fold(part);
    return folded;
}

QString headerText(const QStringList &section)
{
    QStringList escaped;
    for (const QString &part : section)
        escaped << escapeName(part);
    return QLatin1Char('[') + escaped.join(QLatin1Char('/')) + QLatin1Char(']');
}

bool needsQuotes(const QString &value)
{
    // An empty value is written as nothing after the '=' and reads back as empty. This also keeps
    // front() and back() below from being called on an empty string.
    if (value.isEmpty())
        return false;
    // A leading quote would make unquoteValue() take the text as quoted. Quotes and backslashes
    // further in need nothing: C:\dir is written and read as it stands, since escapes count only
    // inside quotes.
    if (value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"'))
        return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

QString quoteValue(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The reverse of quoteValue(). Text without a leading quote is returned unchanged, backslashes
// included; quoted text must be well formed to its last character or the result is nullopt.
std::optional<QString> unquoteValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    // A lone quote both starts and ends the text, so the length is checked as well.
    if (text.size() < 2 || !text.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QString out;
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // The backslash was the last character before the final quote, as in "abc\", so that quote
        // is escaped and nothing closes the value.
        if (++i >= end)
            return std::nullopt;
        switch (text.at(i).unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            bool ok = false;
            const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
            // Both digits must lie before the closing quote. In "\x1b" the x is at 2, the digits
            // at 3 and 4 and the quote at 5, so 2 + 2 < 5 passes; "\x1" fails.
            if (!ok || i + 2 >= end)
                return std::nullopt;
            out += QChar(code);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<IniFile::Line> IniFile::parseLine(const QString &raw, QString *error)
{
    Line line;
    line.raw = raw;
    const QString text = raw.trimmed();
    // Comments are recognised only at the start of a line; a ';' or '#' after a value belongs to
    // the value. Such lines keep the kind Other, and text() writes them back from raw.
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        if (!text.endsWith(QLatin1Char(']'))) {
            *error = QStringLiteral("a section header without its closing ]");
            return std::nullopt;
        }
        line.kind = Line::Kind::Header;
        // Split first, unescape after: [a%2Fb/c] gives the two parts "a/b" and "c". The other
        // order would make three.
        for (const QString &part : text.mid(1, text.size() - 2).split(QLatin1Char('/')))
            line.section << fold(unescapeName(part.trimmed()));
        return line;
    }
    // The first '=' ends the name, since one inside a name is stored as %3D; later ones belong to
    // the value.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0) {
        *error = QStringLiteral("neither a section header nor a name=value setting");
        return std::nullopt;
    }
    line.kind = Line::Kind::Setting;
    line.name = fold(unescapeName(text.left(eq).trimmed()));
    if (line.name.isEmpty()) {
        *error = QStringLiteral("a setting without a name");
        return std::nullopt;
    }
    const std::optional<QString> value = unquoteValue(text.mid(eq + 1).trimmed());
    if (!value) {
        *error = QStringLiteral("a quoted value that is not closed or has an unknown escape");
        return std::nullopt;
    }
    line.value = *value;
    return line;
}

std::optional<IniFile> IniFile::parse(const QString &text, QString *error)
{
    IniFile file;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final line break ends the last line rather than starting an empty one.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        // A CR is dropped here and text() ends each line with LF alone, so a CRLF file comes out
        // with LF line ends.
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        QString why;
        const std::optional<Line> line = parseLine(raw, &why);
        if (!line) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return std::nullopt;
        }
        file.m_lines.append(*line);
    }
    return file;
}

// Gives the first match. When a section appears twice, value() and setValue() therefore both work
// on the earlier one.
qsizetype IniFile::findHeader(const QStringList &foldedSection) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Line::Kind::Header && m_lines.at(i).section == foldedSection)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QStringList &section, const QString &name) const
{
    const QString foldedName = fold(name);
    for (qsizetype i = findHeader(foldAll(section)) + 1; i > 0 && i < m_lines.size(); ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind == Line::Kind::Header)
            break;
        if (line.kind == Line::Kind::Setting && line.name == foldedName)
            return line.value;
    }
    return std::nullopt;
}

void IniFile::setValue(const QStringList &section, const QString &name, const QString &value)
{
    Line setting;
    setting.kind = Line::Kind::Setting;
    setting.name = fold(name);
    setting.value = value;

    const QStringList foldedSection = foldAll(section);
    const qsizetype header = findHeader(foldedSection);
    if (header < 0) {
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // a blank one.
        if (!m_lines.isEmpty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.append(Line{});
        Line head;
        head.kind = Line::Kind::Header;
        head.raw = headerText(section);
        head.section = foldedSection;
        m_lines.append(head);
        setting.raw = escapeName(name) + QLatin1Char('=') + quoteValue(value);
        m_lines.append(setting);
        return;
    }

    // Ends up just past the section's last setting, or right under the header when there is none.
    // With [a], x=1, a blank line and [b] at 0 to 3, a new setting goes in at 2, so the blank line
    // still separates the sections.
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < m_lines.size(); ++i) {
        Line &line = m_lines[i];
        if (line.kind == Line::Kind::Header)
            break;
        if (line.kind != Line::Kind::Setting)
            continue;
        // Only the first setting of that name is changed, the same one value() returns. `Size =
        // 10` set to 12 becomes `Size=12`.
        if (line.name == setting.name) {
            // Keep the name as the file spells it; only the value changes.
            line.raw = line.raw.left(line.raw.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') +
                       quoteValue(value);
            line.value = value;
            return;
        }
        insertAt = i + 1;
    }
    setting.raw = escapeName(name) + QLatin1Char('=') + quoteValue(value);
    m_lines.insert(insertAt, setting);
}

QString IniFile::text() const
{
    QString out;
    for (const Line &line : m_lines)
        out += line.raw + QLatin1Char('\n');
    return out;
}

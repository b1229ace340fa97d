// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The text of one INI file: "[section]" headers over "name=value" lines. Finds and changes values
// with names matched without regard to case and leaves every other line (comments, other
// settings, their spelling) as it was. Reading and writing the file itself is left to the caller.
//
// A section header is a path of parts joined by '/'; a name or part holding a character that
// would break the layout carries it as %XX, and a value with edge blanks or control characters
// is written in double quotes with backslash escapes.
class IniFile
{
public:
    // Empty when the text is not INI; `error` then says which line and why.
    static std::optional<IniFile> parse(const QString &text, QString *error);

    std::optional<QString> value(const QStringList &section, const QString &name) const;
    void setValue(const QStringList &section, const QString &name, const QString &value);

    QString text() const;

private:
    struct Line
    {
        enum class Kind
        {
            Other,
            Header,
            Setting
        };
        Kind kind = Kind::Other;
        QString raw;
        QStringList section; // Header: its parts, folded
        QString name;        // Setting: its name, folded
        QString value;       // Setting: its value, unquoted
    };

    qsizetype findHeader(const QStringList &foldedSection) const;
    static std::optional<Line> parseLine(const QString &raw, QString *error);

    QList<Line> m_lines;
};

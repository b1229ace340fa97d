// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequencefile.h"

#include "core/platform/atomicfile.h"
#include "core/sequence/catalogue.h"
#include "core/sequence/sequenceentry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

namespace {

// Built on first use: the entry's own keys are statics of another file.
const QString &talkPrefix()
{
    // An entry with no words is the bare prefix, "Talk: " with its blank, so the checks here
    // follow whatever SequenceEntry writes.
    static const QString prefix = SequenceEntry::talk(QString());
    return prefix;
}

const QString &playPrefix()
{
    static const QString prefix = SequenceEntry::play(QString());
    return prefix;
}

const QString headerStart = QStringLiteral("# Lampa sequence, format ");
// Counted in code points, not UTF-16 units, since it goes to unitsOfFirst().
constexpr qsizetype shownLength = 60;

// Any value but None refuses the whole sequence, on reading as on writing. faultOf() finds the
// first that applies and predicate() words it.
enum class Fault
{
    None,
    NotAnEntry,
    NothingToSay,
    UnknownAnimation,
    LineBreak,
    LoneSurrogate
};

// Only these end a line of the file; other Unicode breaks are text and kept as typed.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// A high half with a low half behind it is stepped over as a pair; any other half stands alone.
// UTF-8 has no form for one, so the saved text would not read back the same.
bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

bool isAnimation(const QString &name)
{
    // Built once, on the first call, so that checking a long file does not make the list of names
    // anew for each entry. The match is exact: "greet" is not found although "Greet" is.
    static const QSet<QString> names = [] {
        const QStringList list = Catalogue::names();
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return names.contains(name);
}

// The prefix is checked first because the later steps measure and slice behind it. Line breaks and
// surrogates come before the name, so "Play: Greet" with a line break in it is reported as holding
// a break, not as an unknown animation.
Fault faultOf(QStringView entry)
{
    const bool talk = entry.startsWith(talkPrefix());
    if (!talk && !entry.startsWith(playPrefix()))
        return Fault::NotAnEntry;
    if (std::any_of(entry.cbegin(), entry.cend(), isLineBreak))
        return Fault::LineBreak;
    if (hasLoneSurrogate(entry))
        return Fault::LoneSurrogate;
    // Only the bare prefix counts as nothing to say; one further blank is already text.
    if (talk)
        return entry.size() == talkPrefix().size() ? Fault::NothingToSay : Fault::None;
    return isAnimation(entry.sliced(playPrefix().size()).toString()) ? Fault::None : Fault::UnknownAnimation;
}

// A line as an error box can show it: control characters as their pictures, a long one cut short.
QString shown(QStringView text)
{
    const qsizetype units = SequenceEntry::unitsOfFirst(text.toString(), shownLength);
    QString s = text.first(units).toString();
    // The pictures from U+2400 on follow the order of the control codes, so a tab (0x09) becomes
    // U+2409. DEL lies outside that run and has its own at U+2421.
    for (QChar &c : s) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7f)
            c = QChar(0x2421);
    }
    // The ellipsis marks a real cut: 60 characters stay as they are, 61 become 60 and the mark.
    return units < text.size() ? s + QChar(0x2026) : s;
}

// What is wrong with an entry, said after its subject ("line 4", "entry 4"); `inFile` when it is
// a line of a file's text, where comments are allowed too.
QString predicate(Fault fault, QStringView entry, bool inFile)
{
    switch (fault) {
    case Fault::NotAnEntry:
        return inFile ? QStringLiteral("is neither a comment nor an entry: \"%1\"").arg(shown(entry))
                      : QStringLiteral("is neither a talk nor a play entry: \"%1\"").arg(shown(entry));
    case Fault::NothingToSay:
        return QStringLiteral("has nothing for the genie to say");
    case Fault::UnknownAnimation:
        // sliced() needs the prefix to be there, which holds because faultOf() gives this fault
        // only after finding it.
        return QStringLiteral("plays \"%1\", which is not one of the genie's animations")
            .arg(shown(entry.sliced(playPrefix().size())));
    case Fault::LineBreak:
        return QStringLiteral("holds a line break: \"%1\"").arg(shown(entry));
    case Fault::LoneSurrogate:
        return QStringLiteral("holds a character that UTF-8 cannot store (a lone surrogate): \"%1\"")
            .arg(shown(entry));
    case Fault::None:
        break;
    }
    return QString();
}

QString number(qint64 n)
{
    // Grouped the English way whatever the system's locale, to suit the messages: 32767 reads
    // 32,767.
    return QLocale(QLocale::English).toString(n);
}

bool isBlank(QStringView line)
{
    // Also true for a line with no characters at all.
    return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A file from a later Lampa may mean something else by its lines; better refused than misread.
QString versionProblem(QStringView firstLine)
{
    if (!firstLine.startsWith(headerStart))
        return QString();
    bool ok = false;
    const int version = firstLine.sliced(headerStart.size()).toInt(&ok);
    // Only a readable, higher number is refused. A header whose number cannot be read passes as an
    // ordinary comment.
    if (!ok || version <= SequenceFile::formatVersion)
        return QString();
    return QStringLiteral("line 1: it is written in format %1, and this Lampa reads format %2")
        .arg(version)
        .arg(SequenceFile::formatVersion);
}

} // namespace

namespace SequenceFile {

QString headerLine()
{
    return headerStart + QString::number(formatVersion);
}

// Stops at the first bad line and returns entries only if the whole text passes. `error` must
// point to a string; it is written on failure alone.
std::optional<QStringList> parseText(QStringView text, QString *error)
{
    QStringList entries;
    qint64 count = 0;
    int lineNumber = 0;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        // The last line needs no line feed. It runs to the end of the text, and `pos` then lands
        // one past it, which ends the loop.
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Takes off the one carriage return of a CRLF ending; any other left in an entry makes
        // faultOf() report a line break.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u'#')) {
            const QString why = lineNumber == 1 ? versionProblem(line) : QString();
            if (!why.isEmpty()) {
                *error = why;
                return std::nullopt;
            }
            continue;
        }
        if (isBlank(line))
            continue;
        const Fault fault = faultOf(line);
        if (fault != Fault::None) {
            *error = QStringLiteral("line %1 ").arg(lineNumber) + predicate(fault, line, true);
            return std::nullopt;
        }
        // Past the limit only the count goes on, so the refusal can say how many there are.
        if (++count <= maxEntries)
            entries.append(line.toString());
    }
    if (count > maxEntries) {
        *error = QStringLiteral("it holds %1 entries, and a sequence holds at most %2")
                     .arg(number(count), number(maxEntries));
        return std::nullopt;
    }
    return entries;
}

std::optional<QStringList> parse(QByteArrayView bytes, QString *error)
{
    // Cut off before decoding, as the flags below would keep the mark as a character and the first
    // line would no longer start with '#'.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Only the one mark at the start is the file's; any other U+FEFF is text and stays.
    const auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    // Stateless makes a character cut short at the end of the bytes an error, instead of holding
    // it back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    const QString text = decoder(bytes);
    if (!decoder.hasError())
        return parseText(text, error);

    // The decoder tells that something failed but not where, so the lines are decoded again one at
    // a time until one fails. Splitting the raw bytes works because in UTF-8 a line feed byte is
    // never part of a longer character.
    int lineNumber = 1;
    for (qsizetype pos = 0; pos <= bytes.size(); ++lineNumber) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        // Decoding happens only when the result is turned into a QString, so without the cast
        // below hasError() would have nothing to report.
        QStringDecoder lineDecoder(QStringDecoder::Utf8, flags);
        (void)QString(lineDecoder(bytes.sliced(pos, end - pos)));
        if (lineDecoder.hasError())
            break;
        pos = end + 1;
    }
    *error = QStringLiteral("line %1 is not UTF-8 text").arg(lineNumber);
    return std::nullopt;
}

std::optional<QStringList> read(const QString &fileName, QString *error)
{
    // Sets the whole sentence and returns nullopt, so that each check can report and leave in one
    // statement.
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("Cannot open the sequence file %1: %2.").arg(QDir::toNativeSeparators(fileName), why);
        return std::nullopt;
    };
    const auto tooBig = [&](qint64 size) {
        return fail(QStringLiteral("at %1 bytes it is too big to be a sequence (at most %2 bytes)")
                        .arg(number(size), number(maxBytes)));
    };
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(QStringLiteral("it does not exist"));
    if (info.isDir())
        return fail(QStringLiteral("it is a folder"));
    // A pipe or a device would block or never end.
    if (!info.isFile())
        return fail(QStringLiteral("it is not a regular file"));
    if (info.size() > maxBytes)
        return tooBig(info.size());
    QFile file(fileName);
    // Opened without QIODevice::Text: the bytes arrive as stored, and parseText() handles CRLF.
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The file may have grown since it was measured.
    const QByteArray bytes = file.read(maxBytes + 1);
    // read() hands over what it got even when it fails midway; without this check a part of the
    // file could pass as a shorter sequence.
    if (file.error() != QFile::NoError)
        return fail(file.errorString());
    // One byte over the limit is enough to refuse. The larger of the two sizes is named, so the
    // message stays above the limit even if the file has shrunk meanwhile.
    if (bytes.size() > maxBytes)
        return tooBig(qMax(file.size(), qint64(bytes.size())));
    QString why;
    std::optional<QStringList> entries = parse(bytes, &why);
    if (!entries)
        return fail(why);
    return entries;
}

// Empty when the entry is fit to be saved, by the same check that serialize() makes.
QString entryProblem(const QString &entry)
{
    return predicate(faultOf(entry), entry, false);
}

std::optional<QByteArray> serialize(const QStringList &entries, QString *error)
{
    if (entries.size() > maxEntries) {
        *error = QStringLiteral("the sequence holds %1 entries, and a file holds at most %2")
                     .arg(number(entries.size()), number(maxEntries));
        return std::nullopt;
    }
    QString text = headerLine() + u'\n';
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        // Checked by the reader's own rules, so that what is written can be read back; an entry
        // with a line break would come back as two lines.
        const Fault fault = faultOf(entry);
        if (fault != Fault::None) {
            *error = QStringLiteral("entry %1 ").arg(i + 1) + predicate(fault, entry, false);
            return std::nullopt;
        }
        text += entry;
        text += u'\n';
    }
    return text.toUtf8();
}

bool write(const QString &fileName, const QStringList &entries, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("Cannot save the sequence file %1: %2.").arg(QDir::toNativeSeparators(fileName), why);
        return false;
    };
    QString why;
    // Done before the disk is touched, so a refused entry leaves the existing file as it was.
    const std::optional<QByteArray> bytes = serialize(entries, &why);
    if (!bytes)
        return fail(why);
    if (QFileInfo(fileName).isDir())
        return fail(QStringLiteral("it is a folder"));
    const QString fault = AtomicFile::write(fileName, *bytes);
    // fail() returns false, so a fault both sets the message and makes the result false.
    return fault.isEmpty() || fail(fault);
}

} // namespace SequenceFile

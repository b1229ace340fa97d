// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsstore.h"

#include "core/platform/atomicfile.h"
#include "core/settings/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The nearest folder on the way to `path` that exists, or the file that stands in its place.
QFileInfo nearestExisting(const QString &path)
{
    QFileInfo info(path);
    // Climbs one folder at a time. The root check ends the loop even if the root itself is
    // reported as missing.
    while (!info.exists() && !info.isRoot())
        info.setFile(info.absolutePath());
    return info;
}

} // namespace

SettingsStore::SettingsStore(const QString &fileName) : m_fileName(fileName) {}

QString SettingsStore::defaultFileName()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    // cleanPath removes a doubled slash: a base of /cfg/ gives /cfg/lampa/settings.ini.
    return QDir::cleanPath(base + QLatin1String("/lampa/settings.ini"));
}

QString SettingsStore::applicationName()
{
    return applicationNameOf(QCoreApplication::applicationFilePath());
}

QString SettingsStore::applicationNameOf(const QString &executablePath)
{
    const QFileInfo file(executablePath);
    // Cuts at the last dot only, so "a.b.exe" gives "a.b".
    const QString name = file.completeBaseName();
    // ".lampa" has no name before its dot; the whole file name serves better than nothing.
    return name.isEmpty() ? file.fileName() : name;
}

bool SettingsStore::fail(const QString &doing, const QString &fault)
{
    // The three texts go in with one arg() call, so a "%3" within the file name is not taken for a
    // placeholder. Returning false lets write() report and leave in one statement.
    m_error = QStringLiteral("Cannot %1 the settings file %2: %3.").arg(doing, m_fileName, fault);
    return false;
}

std::optional<QString> SettingsStore::load(const QString &doing)
{
    const QFileInfo info(m_fileName);
    if (!info.exists()) {
        // A missing file is normal on a first run and counts as empty text. It is a fault when a
        // plain file stands where a folder is needed, for instance at ~/.config, as the settings
        // file could never be made there.
        const QFileInfo existing = nearestExisting(info.absolutePath());
        if (existing.exists() && !existing.isDir()) {
            fail(doing, QStringLiteral("%1 is not a folder").arg(existing.absoluteFilePath()));
            return std::nullopt;
        }
        return QString();
    }
    if (!info.isFile()) {
        fail(doing, QStringLiteral("it is not a regular file"));
        return std::nullopt;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(doing, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll() has no failure result of its own. Without this check a partly read file would pass
    // as whole, and write() would save it back without the rest.
    if (file.error() != QFile::NoError) {
        fail(doing, file.errorString());
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() has to be asked afterwards.
    // Stateless makes a character cut off at the end of the file an error too.
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        fail(doing, QStringLiteral("it is not UTF-8 text"));
        return std::nullopt;
    }
    return text;
}

std::optional<QString> SettingsStore::read(const QString &application, const QString &section,
                                           const QString &key, const QString &defaultValue)
{
    m_error.clear();
    const std::optional<QString> text = load(QStringLiteral("read"));
    if (!text)
        return std::nullopt;
    QString why;
    const std::optional<IniFile> ini = IniFile::parse(*text, &why);
    if (!ini) {
        fail(QStringLiteral("read"), why);
        return std::nullopt;
    }
    // The default stands in only for a missing key; a stored empty value is returned as empty.
    // Application "a" and section "b" are looked up under [a/b].
    return ini->value({application, section}, key).value_or(defaultValue);
}

bool SettingsStore::write(const QString &application, const QString &section, const QString &key,
                          const QString &value)
{
    m_error.clear();
    const QString doing = QStringLiteral("write");
    const std::optional<QString> text = load(doing);
    if (!text)
        return false;
    // A file we cannot understand is left alone rather than overwritten with what we could.
    QString why;
    std::optional<IniFile> ini = IniFile::parse(*text, &why);
    if (!ini)
        return fail(doing, why);
    // Saving what is there already would fail in a folder the user may read but not write.
    if (ini->value({application, section}, key) == value)
        return true;
    // A missing key compares unequal to every value, even an empty one, so storing an empty text
    // still adds its line.
    ini->setValue({application, section}, key, value);

    const QString folder = QFileInfo(m_fileName).absolutePath();
    // Reached only once the old text has been read and understood, so a refused write leaves no
    // new folders behind.
    if (!QDir().mkpath(folder))
        return fail(doing, QStringLiteral("the folder %1 cannot be made").arg(folder));
    const QString fault = AtomicFile::write(m_fileName, ini->text().toUtf8());
    if (!fault.isEmpty())
        return fail(doing, fault);
    return true;
}

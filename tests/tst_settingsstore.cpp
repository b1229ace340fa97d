// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/settingsstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Address
{
    QString application, section, key;
};

// One write: address and value, as "app|section|key=value".
struct Write
{
    Address at;
    QString value;
};

// Takes "app|section|key"; a missing part becomes an empty name, as value() does not fail past the
// end.
Address parseAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    return {parts.value(0), parts.value(1), parts.value(2)};
}

QList<Write> parseWrites(const QStringList &lines)
{
    QList<Write> writes;
    for (const QString &line : lines) {
        // The first = ends the address and later ones belong to the value. Nothing is trimmed:
        // "lampa|s|k= True" gives the value " True", and "lampa|s|k=" an empty one.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        writes.append({parseAddress(line.left(eq)), line.mid(eq + 1)});
    }
    return writes;
}

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the folders on the way. QVERIFY here returns from this function alone, with the test
// marked as failed; the bytes reach the file at the latest when it closes on return.
void putFile(const QString &fileName, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file put in place by rename has another inode number than the one it replaces, which tells
// replacing from rewriting. 0 means that stat() failed, so callers check for it before comparing.
ino_t inodeOf(const QString &fileName)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// The tests of reading and writing use a store in a fresh temporary folder and judge it from
// outside: by what a read returns, by the bytes and inode of the file, and by what else lies in
// the folder.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every table row, so no row sees a file from another.
    void init();
    void readBack_data();
    void readBack();
    void lastsAcrossInstances();
    void handWrittenFile_data();
    void handWrittenFile();
    void defaultFileName_data();
    void defaultFileName();
    void applicationName_data();
    void applicationName();
    void writeReplacesTheFileWhole();
    void storedValueIsNotWrittenAgain_data();
    void storedValueIsNotWrittenAgain();
    void faults_data();
    void faults();
    void staleCopies_data();
    void staleCopies();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Neither config nor config/lampa exists at first, so a first write also has to make the
    // folders.
    QString fileName() const { return m_dir->filePath(QStringLiteral("config/lampa/settings.ini")); }
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row gives writes done in order, the address read afterwards, the default passed to that
// read and the text it must return.
void TestSettingsStore::readBack_data()
{
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing stored gives the default") << QStringList() << "lampa|LoadIntro|Load"
                                                      << "True"
                                                      << "True";
    QTest::newRow("same names") << QStringList{"lampa|Loadintro|Load=False"} << "lampa|Loadintro|Load"
                                << "True"
                                << "False";
    QTest::newRow("section differs in case")
        << QStringList{"lampa|Loadintro|Load=False"} << "lampa|LoadIntro|Load"
        << "True"
        << "False";
    QTest::newRow("application and key differ in case")
        << QStringList{"lampa|Loadintro|Load=False"} << "LAMPA|loadintro|LOAD"
        << "True"
        << "False";
    QTest::newRow("non-ASCII names fold too")
        << QStringList{"Lämpa|Sektion|Nyckel=x"} << "LÄMPA|SEKTION|nyckel"
        << "d"
        << "x";
    QTest::newRow("other application has its own value")
        << QStringList{"lampa|Loadintro|Load=False"} << "lampa2|LoadIntro|Load"
        << "True"
        << "True";
    QTest::newRow("other key") << QStringList{"lampa|Loadintro|Load=False"} << "lampa|LoadIntro|Other"
                               << "True"
                               << "True";
    QTest::newRow("last write wins, whatever its case")
        << QStringList{"lampa|Loadintro|Load=False", "LAMPA|LOADINTRO|LOAD=True"} << "lampa|LoadIntro|Load"
        << "x"
        << "True";
    // An empty value is still a value; the default is for an address that was never written.
    QTest::newRow("stored empty text is not the default") << QStringList{"lampa|s|k="} << "lampa|s|k"
                                                          << "True"
                                                          << "";
    QTest::newRow("trailing blank kept") << QStringList{"lampa|s|k=True "} << "lampa|s|k"
                                         << ""
                                         << "True ";
    QTest::newRow("leading blank kept") << QStringList{"lampa|s|k= True"} << "lampa|s|k"
                                        << ""
                                        << " True";
    // A comma, a leading @ and a line break have a meaning of their own in INI files as QSettings
    // reads them; here they are plain text.
    QTest::newRow("comma kept") << QStringList{"lampa|s|k=a, b"} << "lampa|s|k"
                                << ""
                                << "a, b";
    QTest::newRow("at sign kept") << QStringList{"lampa|s|k=@Variant(x)"} << "lampa|s|k"
                                  << ""
                                  << "@Variant(x)";
    QTest::newRow("line break kept") << QStringList{"lampa|s|k=a\nb"} << "lampa|s|k"
                                     << ""
                                     << "a\nb";
    // Application and section share one header, joined by a slash. Unescaped, a/b with s and a
    // with b/s would both become a/b/s and so read each other's values.
    QTest::newRow("slash in a name is not a level") << QStringList{"a/b|s|k=x"} << "a|b/s|k"
                                                    << "d"
                                                    << "d";
    QTest::newRow("backslash in a name is not a level") << QStringList{"a\\b|s|k=x"} << "a|b\\s|k"
                                                        << "d"
                                                        << "d";
    QTest::newRow("slash in a name reads back") << QStringList{"a/b|s|k=x"} << "A/B|S|K"
                                                << "d"
                                                << "x";
    // A name that holds the characters %2F is not the name a/b, however a slash is written in the
    // file.
    QTest::newRow("percent in a name") << QStringList{"a%2Fb|s|k=x"} << "a/b|s|k"
                                       << "d"
                                       << "d";
}

void TestSettingsStore::readBack()
{
    QFETCH(QStringList, writes);
    QFETCH(QString, address);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    SettingsStore store(fileName());
    for (const Write &w : parseWrites(writes))
        QVERIFY2(store.write(w.at.application, w.at.section, w.at.key, w.value),
                 qPrintable(store.errorString()));
    const Address at = parseAddress(address);
    const std::optional<QString> value = store.read(at.application, at.section, at.key, defaultValue);
    // An empty optional means a fault and not a missing value, which gives the default; so it is
    // checked before the value is used.
    QVERIFY2(value.has_value(), qPrintable(store.errorString()));
    QCOMPARE(*value, expected);
}

void TestSettingsStore::lastsAcrossInstances()
{
    {
        // The first store is gone before the second is made, so the value has to outlast the
        // object that wrote it.
        SettingsStore first(fileName());
        QVERIFY(first.write(QStringLiteral("lampa"), QStringLiteral("Loadintro"), QStringLiteral("Load"),
                            QStringLiteral("False")));
    }
    QVERIFY(QFile::exists(fileName()));
    SettingsStore second(fileName());
    QCOMPARE(second.read(QStringLiteral("lampa"), QStringLiteral("LoadIntro"), QStringLiteral("Load"),
                         QStringLiteral("True")),
             QStringLiteral("False"));
}

// handWrittenFile() reads Load with the default "True", so an expected "False" shows that the
// setting was found, and "True" that it was not.
void TestSettingsStore::handWrittenFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("names in any case") << QByteArray("[Lampa/LOADINTRO]\nload=False\n") << "False";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[lampa/loadintro]\nLoad=False\n") << "False";
    // Carriage returns, both comment signs and the blanks around = must not end up in the name or
    // the value.
    QTest::newRow("CRLF and comments")
        << QByteArray("; Lampa\r\n[lampa/loadintro]\r\n# off\r\nLoad = False\r\n") << "False";
    QTest::newRow("quoted trailing blank") << QByteArray("[lampa/loadintro]\nLoad=\"True \"\n") << "True ";
    QTest::newRow("other application only") << QByteArray("[lampa2/loadintro]\nLoad=False\n") << "True";
    QTest::newRow("empty file") << QByteArray() << "True";
}

void TestSettingsStore::handWrittenFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    putFile(fileName(), bytes);
    SettingsStore store(fileName());
    const std::optional<QString> value = store.read(QStringLiteral("lampa"), QStringLiteral("LoadIntro"),
                                                    QStringLiteral("Load"), QStringLiteral("True"));
    QVERIFY2(value.has_value(), qPrintable(store.errorString()));
    QCOMPARE(*value, expected);
}

// xdgSet is a column of its own because an unset variable and an empty one are different states,
// though both lead to .config in the home folder.
void TestSettingsStore::defaultFileName_data()
{
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<bool>("xdgSet");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("set") << QByteArray("/tmp/cfg") << true << "/tmp/cfg/lampa/settings.ini";
    QTest::newRow("set with a trailing slash")
        << QByteArray("/tmp/cfg/") << true << "/tmp/cfg/lampa/settings.ini";
    QTest::newRow("unset") << QByteArray() << false << home + "/.config/lampa/settings.ini";
    QTest::newRow("empty") << QByteArray("") << true << home + "/.config/lampa/settings.ini";
    // Taken as it stands, a relative path would make the file's place depend on the current
    // folder.
    QTest::newRow("relative is ignored") << QByteArray("cfg") << true << home + "/.config/lampa/settings.ini";
}

void TestSettingsStore::defaultFileName()
{
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(bool, xdgSet);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv() gives an empty result for an unset variable too, so whether it was set is noted
    // apart.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (xdgSet)
        qputenv("XDG_CONFIG_HOME", xdgConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    const QString actual = SettingsStore::defaultFileName();
    // The environment is put back before the comparison, since a failing QCOMPARE returns at once
    // and would leave the changed value to later tests.
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(actual, expected);
}

void TestSettingsStore::applicationName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/usr/bin/lampa"
                                  << "lampa";
    QTest::newRow("extension dropped") << "/opt/lampa/Lampa.bin"
                                       << "Lampa";
    QTest::newRow("only the last extension") << "/x/my.lampa.exe"
                                             << "my.lampa";
    QTest::newRow("copy under another name") << "/home/u/genie-demo"
                                             << "genie-demo";
    // Here the last dot is also the first character; cutting at it would leave an empty name.
    QTest::newRow("dot file keeps its name") << "/x/.lampa"
                                             << ".lampa";
}

void TestSettingsStore::applicationName()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(SettingsStore::applicationNameOf(path), expected);
}

void TestSettingsStore::writeReplacesTheFileWhole()
{
    SettingsStore store(fileName());
    QVERIFY(
        store.write(QStringLiteral("lampa"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("1")));
    // When a new file is renamed into place, the old one still exists while the new one is
    // written, so the two cannot share a number and the change is sure to show.
    const ino_t before = inodeOf(fileName());
    QVERIFY(before != 0);
    QVERIFY(
        store.write(QStringLiteral("lampa"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")));
    // A new file renamed over the old one, never the old one rewritten in place.
    QVERIFY(inodeOf(fileName()) != before);
    // No temporary or lock file is left beside it.
    QCOMPARE(QDir(QFileInfo(fileName()).absolutePath())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("settings.ini")});
    QCOMPARE(store.read(QStringLiteral("lampa"), QStringLiteral("s"), QStringLiteral("k"), QString()),
             QStringLiteral("2"));
}

// Names are matched without regard to case but values exactly, so "true" over "True" is a change
// and is written.
void TestSettingsStore::storedValueIsNotWrittenAgain_data()
{
    QTest::addColumn<QString>("write"); // "app|section|key=value"
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("the stored value") << "lampa|Loadintro|Load=True" << false;
    QTest::newRow("the stored value, names in another case") << "LAMPA|loadINTRO|load=True" << false;
    QTest::newRow("another value") << "lampa|Loadintro|Load=False" << true;
    QTest::newRow("the value in another case") << "lampa|Loadintro|Load=true" << true;
    QTest::newRow("the value under another key") << "lampa|Loadintro|Other=True" << true;
}

void TestSettingsStore::storedValueIsNotWrittenAgain()
{
    QFETCH(QString, write);
    QFETCH(bool, rewritten);
    const QByteArray before("; kept by hand\n[lampa/Loadintro]\nLoad=True\n");
    putFile(fileName(), before);
    const ino_t inode = inodeOf(fileName());
    QVERIFY(inode != 0);

    const Write w = parseWrites({write}).first();
    SettingsStore store(fileName());
    QVERIFY(store.write(w.at.application, w.at.section, w.at.key, w.value));
    QCOMPARE(store.read(w.at.application, w.at.section, w.at.key, QString()), w.value);
    // Not even written over with the same bytes: in a folder that cannot be written, that fails.
    QCOMPARE(inodeOf(fileName()) != inode, rewritten);
    if (!rewritten)
        QCOMPARE(contents(fileName()), before);
}

// The fault is the tail of the message that both read and write have to report. Where it names the
// blocker, it does so by the path inside the temporary folder, which faults() extends to the full
// path.
void TestSettingsStore::faults_data()
{
    QTest::addColumn<QString>("blocker"); // what stands in the way, relative to the temp dir
    QTest::addColumn<bool>("blockerIsFolder");
    QTest::addColumn<QByteArray>("blockerData");
    QTest::addColumn<QString>("fault");

    QTest::newRow("folder is a file")
        << "config/lampa" << false << QByteArray("x") << "config/lampa is not a folder";
    // The message names the level that is in the way, not the folder below it.
    QTest::newRow("folder above is a file")
        << "config" << false << QByteArray("x") << "config is not a folder";
    QTest::newRow("settings file is a folder")
        << "config/lampa/settings.ini" << true << QByteArray() << "it is not a regular file";
    QTest::newRow("header not closed")
        << "config/lampa/settings.ini" << false << QByteArray("[lampa/loadintro\nload=True\n")
        << "line 1: a section header without its closing ]";
    QTest::newRow("line without a value")
        << "config/lampa/settings.ini" << false << QByteArray("; mine\n[lampa/loadintro]\nload\n")
        << "line 3: neither a section header nor a name=value setting";
    QTest::newRow("quote not closed")
        << "config/lampa/settings.ini" << false << QByteArray("[lampa/loadintro]\r\nload=\"True\r\n")
        << "line 2: a quoted value that is not closed or has an unknown escape";
    // The bytes FF and FE occur nowhere in UTF-8. The second escape ends before the u, which is no
    // hexadecimal digit.
    QTest::newRow("not UTF-8") << "config/lampa/settings.ini" << false
                               << QByteArray("[lampa/loadintro]\nload=Tr\xff\xfeue\n")
                               << "it is not UTF-8 text";
}

void TestSettingsStore::faults()
{
    QFETCH(QString, blocker);
    QFETCH(bool, blockerIsFolder);
    QFETCH(QByteArray, blockerData);
    QFETCH(QString, fault);

    const QString blockerPath = m_dir->filePath(blocker);
    if (blockerIsFolder)
        QVERIFY(QDir().mkpath(blockerPath));
    else
        putFile(blockerPath, blockerData);

    SettingsStore store(fileName());
    const std::optional<QString> read = store.read(QStringLiteral("lampa"), QStringLiteral("LoadIntro"),
                                                   QStringLiteral("Load"), QStringLiteral("True"));
    // A damaged or blocked file must not pass for a missing setting, so the default "True" is not
    // returned.
    QVERIFY(!read.has_value());
    // Works on a copy, as replace() changes the string itself. "config is not a folder" becomes
    // the full path of config and then the same words; a fault without the blocker's name stays as
    // it is.
    const QString expectedFault = QString(fault).replace(blocker, blockerPath);
    QCOMPARE(store.errorString(), "Cannot read the settings file " + fileName() + ": " + expectedFault + ".");

    // Writing has to refuse as well: it would otherwise replace contents it could not read.
    QVERIFY(!store.write(QStringLiteral("lampa"), QStringLiteral("Loadintro"), QStringLiteral("Load"),
                         QStringLiteral("False")));
    QCOMPARE(store.errorString(),
             "Cannot write the settings file " + fileName() + ": " + expectedFault + ".");
    // Whatever stood there is left as it was.
    if (!blockerIsFolder)
        QCOMPARE(contents(blockerPath), blockerData);
}

// A leftover is removed only if its name is the store's file name, a dot and six characters, and
// it is old enough. Each row that expects it to stay breaks one of these conditions.
void TestSettingsStore::staleCopies_data()
{
    QTest::addColumn<QString>("storeFile"); // the store's file, in the temp dir
    QTest::addColumn<QString>("leftover");  // a file beside it
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("removed");

    const int old = SettingsStore::staleCopySeconds + 5;
    QTest::newRow("old copy of the file") << "settings.ini" << "settings.ini.Ab3xYz" << old << true;
    QTest::newRow("old copy, store of another name") << "other.ini" << "other.ini.Ab3xYz" << old << true;
    // A fresh copy may belong to a writer still at work, so it has to stay.
    QTest::newRow("copy being written now") << "settings.ini" << "settings.ini.Ab3xYz" << 0 << false;
    QTest::newRow("another file's copy") << "other.ini" << "settings.ini.Ab3xYz" << old << false;
    QTest::newRow("not six letters") << "settings.ini" << "settings.ini.Ab3xYz7" << old << false;
    // As a pattern in which a dot matches any character, a.b.ini would also fit aXb.ini.
    QTest::newRow("a dot in the name read as a dot") << "a.b.ini" << "aXb.ini.Ab3xYz" << old << false;
}

// Each row writes with a store of another name first: what one store cleans must not depend
// on which store wrote first in the process.
void TestSettingsStore::staleCopies()
{
    QFETCH(QString, storeFile);
    QFETCH(QString, leftover);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);

    const auto write = [](const QString &file) {
        return SettingsStore(file).write(QStringLiteral("lampa"), QStringLiteral("s"), QStringLiteral("k"),
                                         QStringLiteral("1"));
    };
    QVERIFY(write(m_dir->filePath(QStringLiteral("first/written-first.ini"))));

    const QString copy = m_dir->filePath(leftover);
    putFile(copy, "half");
    QFile aged(copy);
    QVERIFY(aged.open(QIODevice::ReadWrite));
    // putFile() leaves the current time on the file, so its age is made by setting the time back;
    // that needs the file open.
    QVERIFY(aged.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    aged.close();

    QVERIFY(write(m_dir->filePath(storeFile)));
    QCOMPARE(!QFile::exists(copy), removed);
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterlocator.h"
#include "core/speech/deferredvoice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

// The installed tree as a desktop and a package see it: every file in its place, the menu entry,
// icon and software-centre data agreeing with each other and passing the desktop's own validators,
// and the installed program finding its character.
class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the other slots can count on m_prefix
    // being set; if a check in it fails, none of them run.
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void menuEntryLaunchesTheInstalledProgram();
    void softwareCentreDataNamesTheMenuEntry();
    void sequenceFilesHaveTheirType();
    void validators_data();
    void validators();
    void installedProgramFindsItsCharacter();

private:
    // Takes a path relative to the temporary prefix. It dereferences m_prefix, so it works only
    // once initTestCase() has made the directory.
    QString path(const QString &relative) const { return m_prefix->filePath(relative); }
    QHash<QString, QString> desktopEntry() const;

    // Made in initTestCase() rather than with the object, and owned here, so the installed tree
    // lasts through all the tests and is removed when the test object is destroyed.
    std::unique_ptr<QTemporaryDir> m_prefix;
};

// One id gives the base name of the menu entry, metainfo, file type, icon and service files below,
// so changing it in the build moves all of these expectations together.
static const QString kAppId = QStringLiteral(LAMPA_APP_ID);
static const QString kSequenceType = QStringLiteral("application/x-lampa-sequence");

void TestInstall::initTestCase()
{
    // A fresh, empty prefix means that no file left by an earlier installation can hide one that
    // is no longer installed.
    m_prefix = std::make_unique<QTemporaryDir>();
    QVERIFY(m_prefix->isValid());
    QProcess install;
    // The install step copies what the build directory already holds and compiles nothing, so the
    // build has to be complete before this test runs.
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(LAMPA_BUILD_DIR), QStringLiteral("--prefix"),
                   m_prefix->path()});
    // False both when the command could not be started and when it takes more than 60 seconds.
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

// Reads the installed menu entry into key and value pairs. A file that cannot be opened gives an
// empty hash, so the callers' comparisons fail on empty values rather than here.
QHash<QString, QString> TestInstall::desktopEntry() const
{
    QHash<QString, QString> keys;
    QFile f(path(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop")));
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // A header line switches collecting on or off, so a Name or Exec in another group cannot
        // overwrite the main one. Below, only the first equals sign divides a line: "Exec=a --b=c"
        // gives the key "Exec" and the value "a --b=c".
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1).trimmed());
    }
    return keys;
}

void TestInstall::installedFiles_data()
{
    // The kind picks the branch of installedFiles() that looks inside the file. "text" has no
    // branch there, so for those rows it is enough that the file exists and is not empty.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("program") << "bin/lampa"
                             << "executable";
    // LAMPA_VOICE_DIR is joined to the file name by the compiler, so it has to be a string
    // literal, and a path relative to the prefix.
    QTest::newRow("voice module") << LAMPA_VOICE_DIR "/lampa-voice.so"
                                  << "module";
    QTest::newRow("character") << "share/lampa/Genie.acs"
                               << "character";
    QTest::newRow("menu entry") << "share/applications/" + kAppId + ".desktop"
                                << "text";
    QTest::newRow("software-centre data") << "share/metainfo/" + kAppId + ".metainfo.xml"
                                          << "text";
    QTest::newRow("file type") << "share/mime/packages/" + kAppId + ".xml"
                               << "text";
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg"
                                   << "svg";
    QTest::newRow("256 px icon") << "share/icons/hicolor/256x256/apps/" + kAppId + ".png"
                                 << "png256";
    QTest::newRow("bus interfaces") << "share/dbus-1/interfaces/org.lampa.Character.xml"
                                    << "text";
    QTest::newRow("bus activation") << "share/dbus-1/services/" + kAppId + ".service"
                                    << "service";
    QTest::newRow("manual page") << "share/man/man1/lampa.1.gz"
                                 << "gzip";
    QTest::newRow("licence") << "share/doc/lampa/copyright"
                             << "text";
}

void TestInstall::installedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    const QFileInfo info(path(file));
    // isFile() is false for a missing path and for a directory alike; the message shows the full
    // path that was tried.
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    if (kind == u"executable") {
        QVERIFY(info.isExecutable());
    } else if (kind == u"module") {
        // Where the installed program looks for it, and one of its own build.
        QCOMPARE(VoiceLoader::modulePath(path(QStringLiteral("bin"))),
                 QDir::cleanPath(info.absoluteFilePath()));
        // Loading the module, rather than only finding it, also shows that the libraries it
        // depends on can be resolved from its installed place.
        QLibrary module(info.filePath());
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        const auto revision =
            reinterpret_cast<VoiceModule::RevisionFn>(module.resolve(VoiceModule::kRevisionSymbol));
        // resolve() gives null when the module does not export the symbol, so this has to come
        // before the call on the next line.
        QVERIFY(revision);
        // The installed module's answer is held against the constant compiled into this test, so a
        // module left over from a build with another revision fails.
        QCOMPARE(revision(), VoiceModule::kRevision);
    } else if (kind == u"character") {
        QFile installed(info.filePath()), shipped(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
        QVERIFY(installed.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
        // Compared byte for byte, so an install step that altered the character file in any way
        // would show.
        QCOMPARE(installed.readAll(), shipped.readAll());
    } else if (kind == u"svg") {
        QFile f(info.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), u"svg");
        QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")), u"0 0 256 256");
        // The reader reports a fault only when it gets to it, so the whole drawing is read through
        // before hasError() is asked. atEnd() also turns true on an error, which ends the loop.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    } else if (kind == u"service") {
        // The bus starts the installed program by its full path: it searches no PATH.
        QFile f(info.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file is compared, line ends included, so an extra key fails too. Both values
        // go into one arg() call, so a percent sign in the path is not taken for another
        // placeholder.
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                                                     .arg(kAppId, QFileInfo(path(QStringLiteral("bin/lampa"))).absoluteFilePath()));
    } else if (kind == u"gzip") {
        QFile f(info.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first two bytes of the gzip format; the page itself is not unpacked here.
        QCOMPARE(f.read(2), QByteArray("\x1f\x8b"));
    } else if (kind == u"png256") {
        // An image that cannot be read is null and has the size 0 by 0, so the size check also
        // catches a damaged file.
        const QImage icon(info.filePath());
        QCOMPARE(icon.size(), QSize(256, 256));
        QVERIFY(icon.hasAlphaChannel());
        // The corners are see-through, the middle is the lamp.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(128, 160)), 255);
    }
}

void TestInstall::menuEntryLaunchesTheInstalledProgram()
{
    const auto entry = desktopEntry();
    QCOMPARE(entry.value(QStringLiteral("Type")), u"Application");
    QCOMPARE(entry.value(QStringLiteral("Name")), u"Lampa");
    QCOMPARE(entry.value(QStringLiteral("Terminal")), u"false");
    // Launchers look the command up in PATH, and /usr/bin is where the package puts it.
    const QString exec = entry.value(QStringLiteral("Exec"));
    QVERIFY2(!exec.contains(u'/'), qPrintable(exec));
    // Only the first word is the program: "lampa %F" gives "lampa", which must be there in bin and
    // executable.
    QVERIFY(QFileInfo(path(QStringLiteral("bin/") + exec.section(u' ', 0, 0))).isExecutable());
    const QString icon = entry.value(QStringLiteral("Icon"));
    QCOMPARE(icon, kAppId);
    // The entry names its icon without folder or extension, so the link holds only while the icon
    // file's base name is the same as the Icon value.
    QVERIFY(QFileInfo::exists(path(QStringLiteral("share/icons/hicolor/scalable/apps/") + icon + ".svg")));
}

void TestInstall::softwareCentreDataNamesTheMenuEntry()
{
    QFile f(path(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    // Keyed by element name alone, wherever the element stands. When a name occurs more than once
    // the last text stays, so with several image elements only the last address is checked.
    QHash<QString, QString> texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // readElementText() moves the reader on to the closing tag. An element nested inside one
        // of these counts as an error, which the check after the loop reports.
        if (name == u"id" || name == u"launchable" || name == u"binary" || name == u"image" || name == u"mediatype")
            texts.insert(name, xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(texts.value(QStringLiteral("id")), kAppId);
    QCOMPARE(texts.value(QStringLiteral("launchable")), kAppId + QStringLiteral(".desktop"));
    QCOMPARE(texts.value(QStringLiteral("binary")), u"lampa");
    QCOMPARE(texts.value(QStringLiteral("mediatype")), kSequenceType);
    // A missing image element gives an empty string, which fails here as well.
    QVERIFY2(texts.value(QStringLiteral("image")).startsWith(u"https://"),
             qPrintable(texts.value(QStringLiteral("image"))));
}

void TestInstall::sequenceFilesHaveTheirType()
{
    // The menu entry offers to open the type, with the file names handed over.
    const auto entry = desktopEntry();
    // The value is a list in which each type ends with a semicolon, and the exact comparison
    // allows this one type and no other.
    QCOMPARE(entry.value(QStringLiteral("MimeType")), kSequenceType + u';');
    QCOMPARE(entry.value(QStringLiteral("Exec")), u"lampa %F");

    // The desktop's own tool builds its database from the installed file without a complaint.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        QSKIP("update-mime-database is not installed (make setup installs it)");
    // The tool writes its results beside the packages folder, so it works on a copy and the
    // installed tree stays as it was installed.
    QTemporaryDir share;
    QVERIFY(QDir().mkpath(share.filePath(QStringLiteral("mime/packages"))));
    // QFile::copy() creates no folders, which is why mkpath() has to come first.
    QVERIFY(QFile::copy(path(QStringLiteral("share/mime/packages/") + kAppId + QStringLiteral(".xml")),
                        share.filePath(QStringLiteral("mime/packages/lampa.xml"))));
    QProcess p;
    p.start(tool, {share.filePath(QStringLiteral("mime"))});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    // The output is searched as well as the exit code; "rror" matches both "Error" and "error".
    QVERIFY2(p.exitCode() == 0 && !output.contains("Failed") && !output.contains("rror"), output.constData());
    QFile globs(share.filePath(QStringLiteral("mime/globs2")));
    QVERIFY(globs.open(QIODevice::ReadOnly));
    // A line in this file has the form weight:type:pattern, as in
    // "50:application/x-lampa-sequence:*.lampa". The search begins at the type, so the weight is
    // free, and the closing line break keeps a longer pattern from matching.
    QVERIFY(globs.readAll().contains((kSequenceType + QStringLiteral(":*.lampa\n")).toUtf8()));
    QFile magic(share.filePath(QStringLiteral("mime/magic")));
    QVERIFY(magic.open(QIODevice::ReadOnly));
    // The text searched for stops before the format number, so whatever number follows is
    // accepted.
    QVERIFY(magic.readAll().contains("# Lampa sequence, format "));
}

void TestInstall::validators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("menu entry") << "desktop-file-validate"
                                << QStringList{path("share/applications/" + kAppId + ".desktop")};
    // --no-net keeps the validator from fetching the addresses in the file, so the result does not
    // depend on a connection.
    QTest::newRow("software-centre data")
        << "appstreamcli"
        << QStringList{"validate", "--no-net", path("share/metainfo/" + kAppId + ".metainfo.xml")};
}

void TestInstall::validators()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (make setup installs it)")));
    QProcess p;
    p.start(program, arguments);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    // The exit code means nothing after a crash, so the exit status is checked with it.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
    // desktop-file-validate passes files it only warns about; a warning is a fault here too.
    QVERIFY2(!output.contains("warning:") && !output.contains("error:"), output.constData());
}

void TestInstall::installedProgramFindsItsCharacter()
{
    // Given the installed bin folder, the search must end in the share folder next to it. The
    // paths are compared as text, so one that still holds ".." would fail.
    QCOMPARE(CharacterLocator::find(QStringLiteral("Genie.acs"), path(QStringLiteral("bin"))),
             QFileInfo(path(QStringLiteral("share/lampa/Genie.acs"))).absoluteFilePath());

    // Started from the installed tree, the program shows the genie: it found and loaded his file.
    QTemporaryDir home;
    // Declared after home, so the process object is destroyed before the folder the program was
    // given for its settings.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its window on a machine with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty settings folder keeps the run apart from the settings of the user who starts the
    // test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    // Turns on the log category whose "start Show" line the loop below waits for.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lampa.character.queue=true"));
    p.setProcessEnvironment(env);
    // Qt's log normally goes to standard error; merged with standard output, it reaches the
    // readAll() below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path(QStringLiteral("bin/lampa")), {});
    QVERIFY(p.waitForStarted());
    QByteArray output;
    QDeadlineTimer deadline(30000);
    // Ends when the line is seen, the program stops, or 30 seconds are over. The output is
    // collected across reads because the text may arrive in pieces, such as "start Sh" and then
    // "ow".
    while (!output.contains("start Show") && p.state() == QProcess::Running && !deadline.hasExpired()) {
        p.waitForReadyRead(200);
        output += p.readAll();
    }
    // The program would run on by itself. Killing it and waiting makes sure it has ended before
    // home is removed.
    p.kill();
    p.waitForFinished();
    QVERIFY2(output.contains("start Show"), output.constData());
}

// No GUI application object is created: QImage reads files without one, and the program that shows
// a window runs as a separate process.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

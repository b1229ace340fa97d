// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/sequencefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair
// Either half alone has no UTF-8 form, so an entry holding one cannot be saved.
const QString high = QString(QChar(0xD83D));
const QString low = QString(QChar(0xDE00));

// Entries 0, 3, 6 and so on play, and the others talk and carry their number, so a lost or swapped
// talk line shows in the comparison.
QStringList manyEntries(int count)
{
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries << (i % 3 ? QStringLiteral("Talk: line %1 of the long one").arg(i) : QStringLiteral("Play: Wave"));
    return entries;
}

// Raw bytes, so a file can hold more entries than a list may have. At 12 bytes a line, 32,768
// lines are 393,216 bytes, far below the size limit, which leaves the number of entries as the
// reason to refuse.
QByteArray manyLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "Play: Blink\n";
    return bytes;
}

// Opened without the Text flag so that line ends reach the file just as given. The file is closed
// when f goes out of scope, so a read may follow at once.
bool writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives empty bytes, so compare the result with content that is not
// empty.
QByteArray readBytes(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Sequence files as the user meets them: what is saved opens as the same list, what a text editor
// writes opens too, and every bad file is refused with a sentence that names the line.
class TestSequenceFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before each data row, so no row sees
    // another's files.
    void init();
    void roundTrip_data();
    void roundTrip();
    void readsWhatEditorsWrite_data();
    void readsWhatEditorsWrite();
    void badFileIsRefused_data();
    void badFileIsRefused();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void hugeFileIsRefusedAtOnce();
    void unreadableFileIsRefused();
    void entryThatCannotBeStoredIsNamed_data();
    void entryThatCannotBeStoredIsNamed();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();

private:
    // Valid once init() has made the folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSequenceFile::init()
{
    // Replacing the old QTemporaryDir deletes its folder and what is in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSequenceFile::roundTrip_data()
{
    QTest::addColumn<QStringList>("entries");
    // Saved as the header line alone, and read back as an empty list, not as a failure.
    QTest::newRow("empty list") << QStringList();
    QTest::newRow("emoji") << QStringList{"Talk: " + smile + " hi " + smile, "Play: Wave"};
    QTest::newRow("right-to-left") << QStringList{QString::fromUtf8("Talk: שלום עולם"),
                                                  QString::fromUtf8("Talk: مرحبا بالعالم")};
    // The marks stay separate code points. Normalizing them into composed letters would change the
    // text.
    QTest::newRow("combining marks") << QStringList{QString::fromUtf8("Talk: e\xCC\x81\xCC\x88 a\xCC\x8A")};
    // Passing the text through a C string would end it at the NUL.
    QTest::newRow("NUL") << QStringList{QStringLiteral("Talk: a") + QChar(0) + QStringLiteral("b"),
                                        QStringLiteral("Talk: ") + QChar(0)};
    QTest::newRow("tabs") << QStringList{"Talk: \tone\ttwo\t"};
    // Breaks that do not end a line of the file are text.
    QTest::newRow("Unicode breaks") << QStringList{QString::fromUtf8("Talk: a\u2028b\u2029c\u0085d\ve\ff")};
    // There are words here as far as the file is concerned, though just blanks: they count as
    // something to say and are not trimmed.
    QTest::newRow("blanks only") << QStringList{"Talk:    ", "Talk:  \t "};
    QTest::newRow("leading and trailing blanks") << QStringList{"Talk:   hello   "};
    // What a line is gets decided at its start, so a second key or a # further on is plain text.
    QTest::newRow("prefix as words") << QStringList{"Talk: Play: Wave", "Talk: Talk: ", "Talk: # not a comment"};
    // U+FEFF after the file's own mark is text, not a second mark.
    QTest::newRow("byte-order mark as text") << QStringList{"Talk: " + QString(QChar(0xFEFF)) + "x"};
    QTest::newRow("every animation") << QStringList{"Play: Acknowledge", "Play: Congratulate_2", "Play: Wave"};
    // The largest list allowed. One more is refused in badFileIsRefused().
    QTest::newRow("32,767 entries") << manyEntries(SequenceFile::maxEntries);
}

void TestSequenceFile::roundTrip()
{
    QFETCH(QStringList, entries);
    const QString file = path("a.lampa");
    QString error;
    QVERIFY2(SequenceFile::write(file, entries, &error), qPrintable(error));

    const QByteArray bytes = readBytes(file);
    // The header has to be the very first bytes, with no byte-order mark before it.
    QVERIFY(bytes.startsWith(QByteArray(SequenceFile::headerLine().toUtf8() + "\n")));
    QVERIFY(!bytes.contains('\r'));
    // One line feed for the header and one for each entry, the last one too: an empty list has 1
    // and a full one 32,768.
    QCOMPARE(bytes.count('\n'), entries.size() + 1);

    // std::optional keeps failure apart from an empty list, which is a good result.
    const std::optional<QStringList> back = SequenceFile::read(file, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(*back, entries);
}

void TestSequenceFile::readsWhatEditorsWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    // No header and no entries is still a sequence, an empty one.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("no header, no last line end") << QByteArray("Talk: hi\nPlay: Wave") << QStringList{"Talk: hi", "Play: Wave"};
    // The carriage return goes with the line end, but the blank before it belongs to the words and
    // stays.
    QTest::newRow("CRLF") << QByteArray("# x\r\nTalk: hi \r\nPlay: Wave\r\n") << QStringList{"Talk: hi ", "Play: Wave"};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFTalk: hi\n") << QStringList{"Talk: hi"};
    // The mark has to come off before the header is looked for, or the first line would not begin
    // with #.
    QTest::newRow("mark, header, CRLF")
        << QByteArray("\xEF\xBB\xBF# Lampa sequence, format 1\r\nPlay: Blink\r\n") << QStringList{"Play: Blink"};
    // Lines of blanks and tabs count as empty, and a # needs no blank after it to start a comment.
    QTest::newRow("comments and blank lines")
        << QByteArray("\n# one\n\n  \t\n#Talk: not me\nTalk: me\n\r\n") << QStringList{"Talk: me"};
    // A lower format number is accepted. A higher one is refused in badFileIsRefused().
    QTest::newRow("an older format") << QByteArray("# Lampa sequence, format 0\nTalk: hi\n") << QStringList{"Talk: hi"};
    // Below the first line the same words are an ordinary comment, so the 9 does not matter.
    QTest::newRow("a comment like a header later") << QByteArray("Talk: a\n# Lampa sequence, format 9\n")
                                                   << QStringList{"Talk: a"};
}

void TestSequenceFile::readsWhatEditorsWrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    const QString file = path("typed.lampa");
    QVERIFY(writeBytes(file, bytes));
    QString error;
    const std::optional<QStringList> read = SequenceFile::read(file, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read, entries);
}

// The expected text is a part of the message, so a row may give just the piece it is about.
void TestSequenceFile::badFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Comment lines count too, so the number is the one a text editor shows.
    QTest::newRow("not UTF-8") << QByteArray("Talk: a\n# b\nTalk: \xFF\n") << "line 3 is not UTF-8 text";
    // C0 AF spells a slash in two bytes where UTF-8 demands one.
    QTest::newRow("overlong") << QByteArray("Talk: \xC0\xAF\n") << "line 1 is not UTF-8 text";
    // ED A0 80 would be the surrogate U+D800, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\n\nTalk: \xED\xA0\x80\n") << "line 3 is not UTF-8 text";
    // The file ends after two bytes of a three-byte character, with no line end to follow.
    QTest::newRow("cut at the end") << QByteArray("Talk: a\nTalk: \xE2\x82") << "line 2 is not UTF-8 text";
    QTest::newRow("bad byte in a comment") << QByteArray("# \xFE\n") << "line 1 is not UTF-8 text";
    QTest::newRow("plain words") << QByteArray("Talk: a\nHello there\n")
                                 << "line 2 is neither a comment nor an entry: \"Hello there\"";
    // Stricter than SequenceEntry, which takes this line as a talk entry and drops the H. In a
    // file the blank is required.
    QTest::newRow("no blank after the key") << QByteArray("Talk:Hello\n")
                                            << "line 1 is neither a comment nor an entry: \"Talk:Hello\"";
    QTest::newRow("lower case") << QByteArray("talk: hi\n") << "line 1 is neither a comment nor an entry";
    QTest::newRow("indented") << QByteArray("  Talk: hi\n") << "line 1 is neither a comment nor an entry";
    QTest::newRow("indented comment") << QByteArray(" # hi\n") << "line 1 is neither a comment nor an entry";
    // The line has 501 characters. The message quotes the first 60, the x and 59 y, and then an
    // ellipsis.
    QTest::newRow("long line cut short")
        << QByteArray("x" + QByteArray(500, 'y') + "\n")
        << "line 1 is neither a comment nor an entry: \"x" + QString(59, u'y') + QChar(0x2026) + "\"";
    // Control characters are quoted as their pictures, U+2400 plus the code: a tab (9) becomes
    // U+2409 and 1 becomes U+2401. The expected literal is split before the b because b is a hex
    // digit and would be read as part of the escape.
    QTest::newRow("control characters shown") << QByteArray("a\tb\x01\n")
                                              << QString::fromUtf8("\"a\xE2\x90\x89" "b\xE2\x90\x81\"");
    QTest::newRow("unknown animation") << QByteArray("Play: Wave\n\nPlay: Dance\n")
                                       << "line 3 plays \"Dance\", which is not one of the genie's animations";
    QTest::newRow("animation in lower case") << QByteArray("Play: wave\n") << "line 1 plays \"wave\"";
    // The name is compared untrimmed, and the quotes in the message make the extra blank visible.
    QTest::newRow("blank after the name") << QByteArray("Play: Wave \n") << "line 1 plays \"Wave \"";
    QTest::newRow("no name") << QByteArray("Play: \n") << "line 1 plays \"\"";
    QTest::newRow("nothing to say") << QByteArray("Talk: a\nTalk: \n") << "line 2 has nothing for the genie to say";
    // A carriage return is part of a line end only right before the line feed. Anywhere else it is
    // refused.
    QTest::newRow("carriage return inside") << QByteArray("Talk: a\rb\n") << "line 1 holds a line break";
    QTest::newRow("newer format") << QByteArray("# Lampa sequence, format 2\nTalk: hi\n")
                                  << "line 1: it is written in format 2, and this Lampa reads format 1";
    QTest::newRow("32,768 entries") << manyLines(SequenceFile::maxEntries + 1)
                                    << "it holds 32,768 entries, and a sequence holds at most 32,767";
    // The bytes are one long comment, which would be fine but for its size, so the limit of
    // 16,777,216 is what refuses it.
    QTest::newRow("one byte too big") << QByteArray(SequenceFile::maxBytes + 1, '#')
                                      << "at 16,777,217 bytes it is too big to be a sequence";
}

void TestSequenceFile::badFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString file = path("bad.lampa");
    QVERIFY(writeBytes(file, bytes));
    QString error;
    QVERIFY(!SequenceFile::read(file, &error));
    // The full path is in the message, followed by the reason.
    QVERIFY2(error.startsWith("Cannot open the sequence file " + file + ": "), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestSequenceFile::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    // No branch below creates anything for this kind, so the path stays free.
    QTest::newRow("missing") << "missing"
                             << "it does not exist";
    // The link itself is there but its target is not, so the check has to follow the link.
    QTest::newRow("dangling link") << "link"
                                   << "it does not exist";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
    // Opening a pipe would wait for a writer for ever.
    QTest::newRow("pipe") << "fifo"
                          << "it is not a regular file";
    // Reading /dev/zero never reaches an end, so the kind of file must be checked before its
    // content.
    QTest::newRow("endless device") << "device"
                                    << "it is not a regular file";
}

void TestSequenceFile::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QString file = path(kind);
    if (kind == u"link")
        QVERIFY(QFile::link(path("gone"), file));
    else if (kind == u"folder")
        QVERIFY(QDir().mkdir(file));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (kind == u"device")
        file = QStringLiteral("/dev/zero");
    QString error;
    QVERIFY(!SequenceFile::read(file, &error));
    // Compared whole, so the full stop and the absence of further details are checked too.
    QCOMPARE(error, "Cannot open the sequence file " + file + ": " + expected + ".");
}

void TestSequenceFile::hugeFileIsRefusedAtOnce()
{
    // A sparse gigabyte: reading it all would take seconds and a gigabyte of memory.
    const QString file = path("huge.lampa");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Setting the length writes no data. 1 << 30 is 1,073,741,824, the number expected in the
    // message.
    QVERIFY(f.resize(qint64(1) << 30));
    f.close();
    QElapsedTimer timer;
    timer.start();
    QString error;
    QVERIFY(!SequenceFile::read(file, &error));
    // The time limit is what shows that the size is checked before the content is read.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(error.contains("at 1,073,741,824 bytes it is too big to be a sequence (at most 16,777,216 bytes)"),
             qPrintable(error));
}

void TestSequenceFile::unreadableFileIsRefused()
{
    // Permission bits do not stop root, so the file would open and the test would fail for no good
    // reason.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    const QString file = path("locked.lampa");
    QVERIFY(writeBytes(file, "Talk: hi\n"));
    // Must come after the file is written. The owner is left with the right to write but not to
    // read.
    QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    QString error;
    QVERIFY(!SequenceFile::read(file, &error));
    QVERIFY2(error.startsWith("Cannot open the sequence file " + file + ": "), qPrintable(error));
    // The first letter is left out so that either spelling, Permission or permission, matches.
    QVERIFY2(error.contains("ermission"), qPrintable(error));
}

void TestSequenceFile::entryThatCannotBeStoredIsNamed_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("bad"); // counted from 1, as the message counts
    QTest::addColumn<QString>("expected");
    QTest::newRow("lone high surrogate")
        << QStringList{"Talk: fine", "Talk: ab" + high} << 2
        << "entry 2 holds a character that UTF-8 cannot store (a lone surrogate): \"Talk: ab" + high + "\"";
    // The pair after it is whole. A check that merely looked for a high surrogate somewhere would
    // miss the lone half in front.
    QTest::newRow("lone low surrogate") << QStringList{"Talk: " + low + smile} << 1 << "entry 1 holds a character";
    // Both halves are there but in the wrong order, so neither has a partner.
    QTest::newRow("reversed pair") << QStringList{"Talk: " + low + high} << 1 << "entry 1 holds a character";
    // Stored as it is, this one entry would be read back as two.
    QTest::newRow("line feed") << QStringList{"Talk: a", "Talk: b", "Talk: c\nPlay: Wave"} << 3
                               << "entry 3 holds a line break";
    // At the end of the entry it would meet the line feed and be taken for part of the line end,
    // so the character would be lost on reading.
    QTest::newRow("carriage return") << QStringList{"Talk: c\r"} << 1 << "entry 1 holds a line break";
    QTest::newRow("neither kind") << QStringList{"Play: Wave", "Sing: la"} << 2
                                  << "entry 2 is neither a talk nor a play entry";
    QTest::newRow("unknown animation") << QStringList{"Play: Dance"} << 1 << "entry 1 plays \"Dance\"";
}

void TestSequenceFile::entryThatCannotBeStoredIsNamed()
{
    QFETCH(QStringList, entries);
    QFETCH(int, bad);
    QFETCH(QString, expected);
    QString error;
    // serialize() works on the list alone, so no file is touched here.
    QVERIFY(!SequenceFile::serialize(entries, &error));
    QVERIFY2(error.startsWith(expected), qPrintable(error));
    for (int i = 0; i < entries.size(); ++i) {
        const QString problem = SequenceFile::entryProblem(entries.at(i));
        // A problem is expected for the bad entry and for no other. bad counts from 1 and i from
        // 0, hence the + 1.
        QCOMPARE(problem.isEmpty(), i + 1 != bad);
    }
    // serialize() puts "entry 2 " or the like in front of what entryProblem() says, so the two
    // must keep the same wording.
    QCOMPARE(error, QStringLiteral("entry %1 ").arg(bad) + SequenceFile::entryProblem(entries.at(bad - 1)));
}

void TestSequenceFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("entry that cannot be stored") << "surrogate"
                                                 << "entry 2 holds a character that UTF-8 cannot store";
    // Part of a word, so that it matches with a capital P or without.
    QTest::newRow("read-only folder") << "read-only"
                                      << "ermission";
    QTest::newRow("folder in the way") << "folder"
                                       << "it is a folder";
    QTest::newRow("no such folder") << "missing folder"
                                    << "No such file or directory";
}

void TestSequenceFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QByteArray old = "# mine\nTalk: keep me\n";
    // A folder of its own inside the temporary one, so that its permissions can be changed and its
    // listing holds nothing but this test's files.
    const QString folder = path("f");
    QVERIFY(QDir().mkdir(folder));
    QString file = folder + "/s.lampa";
    // The old file has to be there before the folder is locked below.
    QVERIFY(writeBytes(file, old));
    QStringList entries{"Talk: new"};
    if (kind == u"surrogate") {
        // The first entry is good and the second is not, so the save must fail as a whole and not
        // after storing one entry.
        entries << "Talk: " + high;
    } else if (kind == u"read-only") {
        if (::geteuid() == 0)
            QSKIP("root writes into every folder");
        // Files in the folder can still be reached, but none can be created there. The old file
        // keeps its own permissions.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (kind == u"folder") {
        // The target is now the folder itself. The old file inside it must survive this as well.
        file = folder;
    } else if (kind == u"missing folder") {
        // The parent folder does not exist, and saving must not create it.
        file = path("nowhere/s.lampa");
    }
    QString error;
    QVERIFY(!SequenceFile::write(file, entries, &error));
    QVERIFY2(error.startsWith("Cannot save the sequence file " + file + ": "), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // The owner gets the rights back, so that the folder and its file can be deleted with the
    // temporary one.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old bytes must be there in full, comment line included, whichever way the save failed.
    QCOMPARE(readBytes(folder + "/s.lampa"), old);
    // Hidden files are listed too, so a half-written temporary file left behind would show up
    // here.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"s.lampa"});
}

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "tst_sequencefile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/inifile.h"

#include <QTest>

// Checks the INI reader and writer entirely on text held in memory, so no settings file is
// touched. Each test slot runs once per row of its _data partner, fetching the columns by name.
// Lookups parse a text and ask for one value; changes parse, set a value, compare the resulting
// text and then parse that again; round trips compare only the value that comes back; rejections
// compare the error message word for word. The rows share no state, since each one parses its own
// text.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookUp_data();
    void lookUp();
    void change_data();
    void change();
    void roundTrip_data();
    void roundTrip();
    void rejects_data();
    void rejects();
};

void TestIniFile::lookUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    // Compared only when found is true, so the empty string in the other rows is a filler. An
    // absent setting and an empty one are different results.
    QTest::addColumn<QString>("value");

    const QStringList loadIntro{"lampa", "LoadIntro"};
    QTest::newRow("empty file") << "" << loadIntro << "Load" << false << "";
    QTest::newRow("exact") << "[lampa/LoadIntro]\nLoad=False\n" << loadIntro << "Load" << true << "False";
    QTest::newRow("names in other case") << "[LAMPA/loadintro]\nLOAD=False\n"
                                         << loadIntro << "load" << true << "False";
    // Blanks are dropped around the header, around each part of the section path and around both
    // name and value.
    QTest::newRow("blanks around everything") << "  [ lampa / LoadIntro ]  \n  Load  =  False  \n"
                                              << loadIntro << "Load" << true << "False";
    QTest::newRow("unquoted edge blanks are layout") << "[lampa/LoadIntro]\nLoad=True \n"
                                                     << loadIntro << "Load" << true << "True";
    // Quotes are how a value keeps its edge blanks: the same text without them, in the row above,
    // reads as True with no blank.
    QTest::newRow("quoted edge blanks are value") << "[lampa/LoadIntro]\nLoad=\"True \"\n"
                                                  << loadIntro << "Load" << true << "True ";
    // A setting with nothing after the equals sign exists and is empty, so the lookup must return
    // a value rather than nothing.
    QTest::newRow("empty value") << "[lampa/LoadIntro]\nLoad=\n" << loadIntro << "Load" << true << "";
    // Only the first equals sign separates name from value: k=x=y gives k and x=y.
    QTest::newRow("equals sign in value") << "[a/b]\nk=x=y\n"
                                          << QStringList{"a", "b"} << "k" << true << "x=y";
    QTest::newRow("CRLF lines") << "[lampa/LoadIntro]\r\nLoad=False\r\n"
                                << loadIntro << "Load" << true << "False";
    QTest::newRow("no final line break")
        << "[lampa/LoadIntro]\nLoad=False" << loadIntro << "Load" << true << "False";
    QTest::newRow("comments skipped") << "; Load=x\n[lampa/LoadIntro]\n# Load=y\nLoad=z\n"
                                      << loadIntro << "Load" << true << "z";
    // Such a line is still accepted by the parser; it just can't be reached through the section
    // that follows it.
    QTest::newRow("setting above any header is in no section") << "Load=x\n[lampa/LoadIntro]\n"
                                                               << loadIntro << "Load" << false << "";
    QTest::newRow("other section ends this one") << "[lampa/LoadIntro]\n[lampa/Other]\nLoad=x\n"
                                                 << loadIntro << "Load" << false << "";
    QTest::newRow("section with one part only is not the two-part one") << "[lampa]\nLoad=x\n"
                                                                        << loadIntro << "Load" << false << "";
    // Section names match whatever their case, so both headers name the same section, and the
    // lookup answers 1 from the first.
    QTest::newRow("first of two equal sections") << "[lampa/LoadIntro]\nLoad=1\n[Lampa/Loadintro]\nLoad=2\n"
                                                 << loadIntro << "Load" << true << "1";
    // The path is split at plain slashes before %2F is decoded, so a%2Fb/c has the two parts a/b
    // and c.
    QTest::newRow("escaped slash is part of a name") << "[a%2Fb/c]\nk=x\n"
                                                     << QStringList{"a/b", "c"} << "k" << true << "x";
    // The counterpart of the row above: joining either list with slashes would give a/b/c, so
    // parts have to be compared one by one for the two to stay distinct.
    QTest::newRow("escaped slash differs from a level") << "[a%2Fb/c]\nk=x\n"
                                                        << QStringList{"a", "b/c"} << "k" << false << "";
    // With the C++ escaping removed, the file holds k="q\"\\\n\t\x01", and the value is q, a
    // quote, a backslash, a line break, a tab and the character 1.
    QTest::newRow("escapes in a quoted value") << "[a/b]\nk=\"q\\\"\\\\\\n\\t\\x01\"\n"
                                               << QStringList{"a", "b"} << "k" << true << "q\"\\\n\t\x01";
    // Quotes have a meaning only when the value starts with one; further in they are ordinary
    // characters.
    QTest::newRow("quote inside an unquoted value") << "[a/b]\nk=say \"hi\"\n"
                                                    << QStringList{"a", "b"} << "k" << true << "say \"hi\"";
}

void TestIniFile::lookUp()
{
    QFETCH(QString, text);
    QFETCH(QStringList, section);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, value);

    QString error;
    const std::optional<IniFile> ini = IniFile::parse(text, &error);
    // QVERIFY2 leaves the function when it fails, so the empty optional is never dereferenced
    // below.
    QVERIFY2(ini.has_value(), qPrintable(error));
    const std::optional<QString> actual = ini->value(section, name);
    QCOMPARE(actual.has_value(), found);
    if (found)
        QCOMPARE(*actual, value);
}

void TestIniFile::change_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("section"); // parts joined by '|'
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("new file") << ""
                              << "lampa|Loadintro"
                              << "Load"
                              << "True"
                              << "[lampa/Loadintro]\nLoad=True\n";
    // The header and the name stay as the file spells them, but the changed line is written anew
    // as name=value, which drops the blanks around the equals sign.
    QTest::newRow("value replaced, spelling kept") << "[LAMPA/LoadIntro]\nLOAD = True\n"
                                                   << "lampa|Loadintro"
                                                   << "Load"
                                                   << "False"
                                                   << "[LAMPA/LoadIntro]\nLOAD=False\n";
    QTest::newRow("comments and others kept")
        << "; mine\n[lampa/Loadintro]\n# note\nLoad=True\nOther=1\n\n[other/x]\nLoad=7\n"
        << "lampa|loadintro"
        << "load"
        << "False"
        << "; mine\n[lampa/Loadintro]\n# note\nLoad=False\nOther=1\n\n[other/x]\nLoad=7\n";
    // The new line goes directly after Other=1, ahead of the blank line, so that the gap before
    // the next section survives.
    QTest::newRow("new name goes after the section's last setting")
        << "[lampa/Loadintro]\nOther=1\n\n[other/x]\n"
        << "lampa|Loadintro"
        << "Load"
        << "True"
        << "[lampa/Loadintro]\nOther=1\nLoad=True\n\n[other/x]\n";
    QTest::newRow("new section after a blank line") << "[other/x]\nk=1\n"
                                                    << "lampa|Loadintro"
                                                    << "Load"
                                                    << "True"
                                                    << "[other/x]\nk=1\n\n[lampa/Loadintro]\nLoad=True\n";
    QTest::newRow("CRLF file comes back with LF") << "[a/b]\r\nk=1\r\n"
                                                  << "a|b"
                                                  << "k"
                                                  << "2"
                                                  << "[a/b]\nk=2\n";
    QTest::newRow("edge blanks quoted") << ""
                                        << "a|b"
                                        << "k"
                                        << " x "
                                        << "[a/b]\nk=\" x \"\n";
    // Written bare, a value starting with a quote would be read back as a quoted value that never
    // closes.
    QTest::newRow("leading quote quoted") << ""
                                          << "a|b"
                                          << "k"
                                          << "\"x"
                                          << "[a/b]\nk=\"\\\"x\"\n";
    // A line break would end the setting, so the value is quoted and the break becomes \n. Inside
    // quotes a backslash starts an escape, so the one in the value has to be doubled.
    QTest::newRow("line break escaped") << ""
                                        << "a|b"
                                        << "k"
                                        << "a\nb\\c"
                                        << "[a/b]\nk=\"a\\nb\\\\c\"\n";
    // Without quotes a backslash escapes nothing, so it needs neither doubling nor quoting.
    QTest::newRow("plain backslash left plain") << ""
                                                << "a|b"
                                                << "k"
                                                << "a\\b"
                                                << "[a/b]\nk=a\\b\n";
    // Each of these would be misread if left plain: a slash splits the path, brackets delimit the
    // header, an equals sign ends the name and a leading semicolon makes a comment. Names use
    // percent escapes, whereas values use quotes and backslashes.
    QTest::newRow("special name characters escaped") << ""
                                                     << "a/b|[c]"
                                                     << "k=;"
                                                     << "v"
                                                     << "[a%2Fb/%5Bc%5D]\nk%3D%3B=v\n";
    // Blanks around names are dropped when reading, so one that belongs to the name is written as
    // %20.
    QTest::newRow("edge blanks of a name escaped") << ""
                                                   << " a|b"
                                                   << "k "
                                                   << "v"
                                                   << "[%20a/b]\nk%20=v\n";
    QTest::newRow("non-ASCII names left readable") << ""
                                                   << "lämpa|ö"
                                                   << "å"
                                                   << "ä"
                                                   << "[lämpa/ö]\nå=ä\n";
}

void TestIniFile::change()
{
    QFETCH(QString, before);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, after);

    QString error;
    std::optional<IniFile> ini = IniFile::parse(before, &error);
    QVERIFY2(ini.has_value(), qPrintable(error));
    // Splitting at | leaves the slash free to occur inside a part: a/b|[c] becomes a/b and [c].
    const QStringList parts = section.split(QLatin1Char('|'));
    ini->setValue(parts, name, value);
    QCOMPARE(ini->text(), after);
    // What was written reads back, from the text alone.
    const std::optional<IniFile> again = IniFile::parse(after, &error);
    QVERIFY2(again.has_value(), qPrintable(error));
    // Asks with the caller's spelling, which in some rows differs in case from the one kept in the
    // file.
    QCOMPARE(again->value(parts, name), std::optional<QString>(value));
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "True";
    QTest::newRow("empty") << "";
    // Written without quotes, this would come back as the empty value of the row above.
    QTest::newRow("blanks only") << "   ";
    // Both characters sit at an edge, where a bare tab would count as layout and a bare CR would
    // look like half of a CRLF line end.
    QTest::newRow("tab and CR") << "\ta\r";
    QTest::newRow("control character") << QString("a") + QChar(0x01) + QChar(0x7f);
    // Written as it stands, this would be read as a quoted x and lose its quotes.
    QTest::newRow("quotes both ends") << "\"x\"";
    QTest::newRow("semicolon and hash") << "; # [x]";
    // One character stored as two QChars, which must come back together and in order.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80");
}

// The written form is left open here; only the value has to survive setValue, text and parse.
void TestIniFile::roundTrip()
{
    QFETCH(QString, value);
    QString error;
    std::optional<IniFile> ini = IniFile::parse(QString(), &error);
    QVERIFY(ini.has_value());
    ini->setValue({"a", "b"}, "k", value);
    const std::optional<IniFile> again = IniFile::parse(ini->text(), &error);
    QVERIFY2(again.has_value(), qPrintable(error));
    QCOMPARE(again->value({"a", "b"}, "k"), std::optional<QString>(value));
}

void TestIniFile::rejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("header not closed") << "[a/b\nk=1\n"
                                       << "line 1: a section header without its closing ]";
    QTest::newRow("no equals sign") << "[a/b]\n\nk\n"
                                    << "line 3: neither a section header nor a name=value setting";
    QTest::newRow("no name") << "[a/b]\n=1\n"
                             << "line 2: a setting without a name";
    QTest::newRow("quote not closed") << "[a/b]\nk=\"x\n"
                                      << "line 2: a quoted value that is not closed or has an unknown escape";
    // A single quote can't both open and close the value.
    QTest::newRow("lone quote") << "[a/b]\nk=\"\n"
                                << "line 2: a quoted value that is not closed or has an unknown escape";
    QTest::newRow("unknown escape") << "[a/b]\nk=\"\\q\"\n"
                                    << "line 2: a quoted value that is not closed or has an unknown escape";
    // A quote within a quoted value has to be written as \", otherwise it closes the value with
    // text left over.
    QTest::newRow("bare quote inside quotes")
        << "[a/b]\nk=\"a\"b\"\n"
        << "line 2: a quoted value that is not closed or has an unknown escape";
    // \x takes two hex digits, and here the closing quote stands where the second should be.
    QTest::newRow("short hex escape") << "[a/b]\nk=\"\\x1\"\n"
                                      << "line 2: a quoted value that is not closed or has an unknown escape";
}

// One bad line makes the whole parse return nothing, and the message reaches the caller through
// the pointer.
void TestIniFile::rejects()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString actual;
    QVERIFY(!IniFile::parse(text, &actual).has_value());
    QCOMPARE(actual, error);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

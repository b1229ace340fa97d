// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/jsontree.h"
#include "support/jsontreeqt.h"

#include <QTest>

// The character file's reader. Whatever QJsonDocument read from a character file, it reads the
// same; what it refuses, it says where.
class TestJsonTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsQtDoes_data();
    void readsAsQtDoes();
    void refuses_data();
    void refuses();
    void lookups_data();
    void lookups();
    void shippedCharacter();
};

void TestJsonTree::readsAsQtDoes_data()
{
    // These rows carry no expected value: readsAsQtDoes() asks QJsonDocument for it. A row may
    // therefore hold only what Qt itself accepts.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("empty list") << QByteArray(" [ ] ");
    QTest::newRow("every kind") << QByteArray(
        R"({"s":"x","n":-12.5e-1,"t":true,"f":false,"z":null,"l":[1,[2,{}]]})");
    QTest::newRow("white space everywhere") << QByteArray("\t{\r\n \"a\" : [ 1 , 2 ] \n}\n\n");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
    QTest::newRow("name given twice") << QByteArray(R"({"a":1,"b":2,"a":3})");
    QTest::newRow("empty name") << QByteArray(R"({"":1})");
    // In a raw string the backslashes reach the reader as they stand, so the reader, not the C++
    // compiler, has to decode them.
    QTest::newRow("escapes") << QByteArray(
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00", "a\u0000b"])");
    // Here the compiler does turn the escapes into bytes, giving characters of two, three, four
    // and one byte.
    QTest::newRow("UTF-8 of every length")
        << QByteArray("[\"\xc3\xa9\", \"\xe2\x82\xac\", \"\xf0\x9f\x98\x80\", \"\x7f\"]");
    QTest::newRow("a control character as it stands") << QByteArray("[\"a\x01\tb\"]");
    QTest::newRow("an unknown escape as the character") << QByteArray(R"(["\x\q"])");
    // The limits of number types: 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold, the next one is past 64 bits, and 1e-310 is below the smallest normal double.
    QTest::newRow("numbers") << QByteArray(
        "[0, -0, 1e5, 1E+2, 2.50, 9007199254740993, 123456789012345678901234, 1e-310]");
    QTest::newRow("a point without digits on one side") << QByteArray("[1., .5, -.5]");
    // 200 levels have to stay within JsonTree::kMaxDepth, or this row would be refused.
    QTest::newRow("nested deep") << QByteArray(200, '[') + QByteArray(200, ']');
    QTest::newRow("long text") << "[\"" + QByteArray(100000, 'x') + "\"]";
}

void TestJsonTree::readsAsQtDoes()
{
    QFETCH(QByteArray, bytes);
    const QJsonValue expected = qtReading(bytes);
    // Without this guard, a mistyped row would look like a fault in JsonTree.
    QVERIFY2(!expected.isUndefined(), "the case itself is not one QJsonDocument reads");
    JsonTree tree;
    QVERIFY2(tree.read(bytes), qPrintable(tree.errorMessage()));
    // The tree is turned into Qt's own type, so one comparison covers names, values and nesting
    // together.
    QCOMPARE(toQJson(tree.root()), expected);
}

void TestJsonTree::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Offsets count bytes from 0 and point at the byte that cannot stand there. In {"a":1,} the
    // comma is byte 6 and the brace after it byte 7. When the input just stops, the offset is its
    // length.
    QTest::addColumn<int>("offset");
    QTest::newRow("nothing") << QByteArray("") << 0;
    QTest::newRow("only space") << QByteArray("  \n") << 3;
    QTest::newRow("text not ended") << QByteArray(R"({"a":"bc)") << 8;
    QTest::newRow("object not ended") << QByteArray(R"({"a":1)") << 6;
    QTest::newRow("colon missing") << QByteArray("{\"a\" 1}") << 5;
    QTest::newRow("name without quotes") << QByteArray("{a:1}") << 1;
    QTest::newRow("comma before the end") << QByteArray(R"({"a":1,})") << 7;
    QTest::newRow("comma before the end of a list") << QByteArray("[1,]") << 3;
    QTest::newRow("two values without a comma") << QByteArray("[1 2]") << 3;
    QTest::newRow("more after the end") << QByteArray("{} x") << 3;
    QTest::newRow("misspelt word") << QByteArray("[tru]") << 1;
    // The 0 is a complete number, so the fault is the 1 at offset 2, where a comma or bracket
    // should be. Numbers faulty in themselves, as in the rows below, are reported at their first
    // byte.
    QTest::newRow("leading zero") << QByteArray("[01]") << 2;
    QTest::newRow("plus sign") << QByteArray("[+1]") << 1;
    QTest::newRow("exponent without digits") << QByteArray("[1e]") << 1;
    QTest::newRow("too large") << QByteArray("[1e400]") << 1;
    QTest::newRow("too small") << QByteArray("[-1e-400]") << 1;
    QTest::newRow("not a number") << QByteArray("[NaN]") << 1;
    QTest::newRow("lone byte past ASCII") << QByteArray("[\"a\xff\"]") << 3;
    // A malformed UTF-8 sequence is reported at its first byte, here offset 2, not at the byte
    // where it goes wrong.
    QTest::newRow("overlong form") << QByteArray("[\"\xc0\x80\"]") << 2;
    QTest::newRow("surrogate in UTF-8") << QByteArray("[\"\xed\xa0\x80\"]") << 2;
    QTest::newRow("sequence cut short") << QByteArray("[\"\xe2\x82\"]") << 2;
    QTest::newRow("past U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]") << 2;
    // The escape fills bytes 2 to 7 and the fault is reported just after it, at 8, where the
    // second half should begin.
    QTest::newRow("half a surrogate pair") << QByteArray(R"(["\ud800x"])") << 8;
    QTest::newRow("low half alone") << QByteArray(R"(["\udc00"])") << 8;
    QTest::newRow("short hex") << QByteArray(R"(["\u12"])") << 6;
    QTest::newRow("escape before a byte past ASCII") << QByteArray("[\"\\\xc3\xa9\"]") << 3;
    // The first kMaxDepth brackets have the offsets 0 to kMaxDepth - 1, so the first one too many
    // stands at kMaxDepth.
    QTest::newRow("too deep") << QByteArray(JsonTree::kMaxDepth + 1, '[') +
                                     QByteArray(JsonTree::kMaxDepth + 1, ']')
                              << JsonTree::kMaxDepth;
}

void TestJsonTree::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    JsonTree tree;
    QVERIFY(!tree.read(bytes));
    QCOMPARE(tree.errorOffset(), offset);
    QVERIFY(!tree.errorMessage().isEmpty());
    // After a refusal the root is missing, so nothing of a half-read file can be taken for its
    // content.
    QVERIFY(tree.root().isMissing());
}

void TestJsonTree::lookups_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<QString>("asString");
    // Anything of another kind gives the default: -1, -2.5, false, "none".
    QTest::newRow("whole number") << QByteArray("one") << 1 << 1.0 << false << "none";
    QTest::newRow("whole number written with a point")
        << QByteArray("onePoint") << 1 << 1.0 << false << "none";
    QTest::newRow("fraction is no int") << QByteArray("half") << -1 << 0.5 << false << "none";
    QTest::newRow("beyond int") << QByteArray("big") << -1 << 3e9 << false << "none";
    QTest::newRow("true") << QByteArray("yes") << -1 << -2.5 << true << "none";
    QTest::newRow("text") << QByteArray("text") << -1 << -2.5 << false << "Gén";
    QTest::newRow("null") << QByteArray("nothing") << -1 << -2.5 << false << "none";
    QTest::newRow("the last of two") << QByteArray("twice") << 2 << 2.0 << false << "none";
    QTest::newRow("missing") << QByteArray("absent") << -1 << -2.5 << false << "none";
}

void TestJsonTree::lookups()
{
    QFETCH(QByteArray, name);
    QFETCH(int, asInt);
    QFETCH(double, asDouble);
    QFETCH(bool, asBool);
    QFETCH(QString, asString);
    JsonTree tree;
    QVERIFY(tree.read(R"({"one":1,"onePoint":1.0,"half":0.5,"big":3e9,"yes":true,"text":"Gén","nothing":null,
                          "twice":1,"twice":2})"));
    const JsonTree::Value v = tree.root()[std::string_view(name.constData(), std::size_t(name.size()))];
    // A null value counts as present: "nothing" and "absent" both give the defaults, but only
    // "absent" is missing.
    QCOMPARE(v.isMissing(), name == "absent");
    if (!v.isMissing())
        QCOMPARE(QByteArray(v.key().data(), qsizetype(v.key().size())), name);
    QCOMPARE(v.toInt(-1), asInt);
    QCOMPARE(v.toDouble(-2.5), asDouble);
    QCOMPARE(v.toBool(false), asBool);
    QCOMPARE(v.toString(QStringLiteral("none")), asString);
    // Single values, null and missing ones have no children, so a loop over them simply does
    // nothing.
    QVERIFY(v.children().isEmpty());
}

// The file the program reads at every start, read alike by both.
void TestJsonTree::shippedCharacter()
{
    QFile f(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    JsonTree tree;
    QVERIFY2(tree.read(bytes), qPrintable(tree.errorMessage()));
    // Everything in the shipped file is compared, so content that the small cases above do not
    // cover is still held to Qt's reading.
    QCOMPARE(toQJson(tree.root()), qtReading(bytes));
}

QTEST_GUILESS_MAIN(TestJsonTree)
#include "tst_jsontree.moc"

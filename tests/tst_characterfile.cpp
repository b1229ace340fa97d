// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/catalogue.h"
#include "core/character/characterfile.h"
#include "core/character/characterlocator.h"
#include "core/character/timeline.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Checks the reading of character files, from raw JSON to a sampled pose. Most tests build a small
// JSON text with document() or withRig(), pass it to CharacterFile::parse, and look at either the
// resulting file or the error text. Others load the shipped Genie.acs and hold it against the
// catalogue, the name lookup and the Python generator. A result carries a file or an error, so
// each test checks the file before it reads through it. The last test covers where a character
// file is searched for, using a temporary directory tree.
class TestCharacterFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedFileHasEveryCatalogueName();
    void shippedRigIsTheGenerators();
    void namesMatchWithoutCase_data();
    void namesMatchWithoutCase();
    void errors_data();
    void errors();
    void missingFile();
    void valuesCarryOverAndStartFromRest();
    void sampling_data();
    void sampling();
    void rig_data();
    void rig();
    void locator();
};

// Wraps an animations value in an otherwise valid header, so that a row fails for the part it
// varies and nothing else. The text in more goes in verbatim between the frame and the animations,
// so it must end with its own comma when it is not empty.
static QByteArray document(const QByteArray &animations, const QByteArray &more = QByteArray())
{
    return R"({"format":"lampa-character","version":1,"name":"Genie","frame":{"width":200,"height":200},)" + more +
           R"("animations":)" + animations + "}";
}

// Adds the comma that document() needs after the extra member. The single Wave keyframe at 0 keeps
// the animations valid, and rig() later looks that animation up by name.
static QByteArray withRig(const QByteArray &rig)
{
    return document(R"([{"name":"Wave","keyframes":[{"t":0}]}])", "\"rig\":" + rig + ",");
}

void TestCharacterFile::shippedFileHasEveryCatalogueName()
{
    const auto result = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(result.file, qPrintable(result.error));
    QCOMPARE(result.file->name(), QStringLiteral("Genie"));
    for (int i = 0; i < Catalogue::count(); ++i) {
        // find() ignores case, so a hit alone does not prove the spelling; the name is compared
        // again below for that reason.
        const Animation *a = result.file->find(Catalogue::name(i));
        QVERIFY2(a, qPrintable(Catalogue::name(i)));
        QCOMPARE(a->name, Catalogue::name(i)); // exact case in the file
        QVERIFY2(a->durationMs() > 0, qPrintable(Catalogue::name(i)));
    }
}

// The generator places hands with its own copy of the bones; the player and the renderer use the
// file's. A file not written again after the generator's bones changed would put them apart.
void TestCharacterFile::shippedRigIsTheGenerators()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed to run the generator");
    QProcess generator;
    // The script is found relative to the data directory, so the source tree's layout matters
    // here. Its output is expected to be one JSON object holding nothing but the bones.
    generator.start(python, {QStringLiteral(LAMPA_DATA_DIR "/../tools/make_genie.py"), QStringLiteral("--print-rig")});
    // Also false when the process could not be started, so that case ends here too.
    QVERIFY(generator.waitForFinished(60000));
    QCOMPARE(generator.exitCode(), 0);
    // Output that is not JSON gives a null document and thus an empty object, which the next check
    // turns into a failure.
    const QJsonObject rig = QJsonDocument::fromJson(generator.readAllStandardOutput()).object();
    QVERIFY(!rig.isEmpty());

    const auto shipped = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY2(shipped.file, qPrintable(shipped.error));
    const Skeleton &s = shipped.file->skeleton();
    // Pairs each JSON key with the field of the loaded skeleton. A bone added to the generator
    // needs a line here as well.
    const std::pair<const char *, float> bones[] = {
        {"shoulderX", s.shoulderX},       {"shoulderY", s.shoulderY}, {"upperArm", s.upperArm},
        {"forearm", s.forearm},           {"restShoulder", s.restShoulder}, {"restElbow", s.restElbow}};
    // Catches a bone the generator prints but the table lacks; the loop below catches the
    // opposite. The cast gives QCOMPARE the same type on both sides.
    QCOMPARE(rig.size(), qsizetype(std::size(bones)));
    for (const auto &[name, value] : bones) {
        QVERIFY2(rig.contains(QLatin1String(name)), name);
        // JSON numbers are read as double, while the skeleton holds float. Narrowing first makes
        // both sides go through the same rounding.
        QCOMPARE(float(rig.value(QLatin1String(name)).toDouble()), value);
    }
}

// An empty "found" means that no animation may match.
void TestCharacterFile::namesMatchWithoutCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::newRow("all lower") << "gestureleft"
                               << "GestureLeft";
    QTest::newRow("lower first letter") << "gestureRight"
                                        << "GestureRight";
    QTest::newRow("all upper") << "CONGRATULATE_2"
                               << "Congratulate_2";
    QTest::newRow("exact") << "Greet"
                           << "Greet";
    // Matching forgives case but not spacing: the added space keeps this from finding GestureLeft.
    QTest::newRow("unknown") << "Gesture Left"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCharacterFile::namesMatchWithoutCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    const auto result = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(result.file);
    const Animation *a = result.file->find(asked);
    // A null result becomes a null QString, which compares equal to the empty text of the last two
    // rows.
    QCOMPARE(a ? a->name : QString(), found);
}

// Each row pairs a faulty file with a fragment of the message, since errors() searches for the
// text inside the whole error. Animations and keyframes are numbered from 1 in these messages.
void TestCharacterFile::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("syntax") << QByteArray("{\n  \"format\": \"lampa-character\",\n  \"version\" 1\n}")
                            << "syntax error at line 3, column 13";
    // The x is the 17th character but the 19th byte, because each of the two accented letters
    // takes two bytes in UTF-8. A column counted in bytes would fail here.
    QTest::newRow("syntax after non-ASCII counts characters")
        << QByteArray("{\"name\": \"Gén\xc3\xa9\" x}") << "syntax error at line 1, column 17";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "the top level is not an object";
    QTest::newRow("wrong format") << QByteArray(R"({"format":"other","version":1})") << "\"format\" is not";
    QTest::newRow("no animations list") << document("{}") << "\"animations\" is missing";
    QTest::newRow("animation without name")
        << document(R"([{"keyframes":[{"t":0}]}])") << "animation 1 has no \"name\"";
    QTest::newRow("no keyframes") << document(R"([{"name":"Wave","keyframes":[]}])")
                                  << "animation \"Wave\" has no keyframes";
    QTest::newRow("unknown channel") << document(
                                            R"([{"name":"Wave","keyframes":[{"t":0,"pose":{"tail":1}}]}])")
                                     << "animation \"Wave\", keyframe 1: unknown pose value \"tail\"";
    // Going from 500 back to 200 is blamed on the second entry, numbered as the file lists them,
    // even though a first keyframe later than 0 gets a rest frame put before it.
    QTest::newRow("time backwards") << document(R"([{"name":"Wave","keyframes":[{"t":500},{"t":200}]}])")
                                    << "keyframe 2: times must not go backwards";
    QTest::newRow("negative time") << document(R"([{"name":"Wave","keyframes":[{"t":-1}]}])")
                                   << "\"t\" must be a time";
    QTest::newRow("unknown easing") << document(R"([{"name":"Wave","keyframes":[{"t":0,"ease":"bouncy"}]}])")
                                    << "unknown \"ease\" \"bouncy\"";
    // A value in the wrong place must not quietly fall back to the default.
    QTest::newRow("easing not a name")
        << document(R"([{"name":"Wave","keyframes":[{"t":0,"ease":{"rightShoulder":90}}]}])")
        << "\"ease\" must be the name";
    QTest::newRow("pose not an object") << document(R"([{"name":"Wave","keyframes":[{"t":0,"pose":[90]}]}])")
                                        << "\"pose\" must be an object";
    QTest::newRow("value not a number")
        << document(R"([{"name":"Wave","keyframes":[{"t":0,"pose":{"bow":"deep"}}]}])")
        << "\"bow\" is not a number";
    // Lookup ignores case, so Wave and wave would be the same name to find(). The message quotes
    // the second spelling.
    QTest::newRow("same name twice, other case")
        << document(R"([{"name":"Wave","keyframes":[{"t":9}]},{"name":"wave","keyframes":[{"t":9}]}])")
        << "animation \"wave\" is defined twice";
    QTest::newRow("loop point past the end")
        << document(R"([{"name":"Wave","loop":true,"loopFrom":900,"keyframes":[{"t":0},{"t":500}]}])")
        << "\"loopFrom\" must lie before the last keyframe";
    // Far beyond what an integer count of milliseconds can hold. Converting such a double to an
    // integer is undefined in C++, so the value has to be refused while it is still a double.
    QTest::newRow("loop point beyond any time")
        << document(R"([{"name":"Wave","loop":true,"loopFrom":1e57,"keyframes":[{"t":0},{"t":500}]}])")
        << "\"loopFrom\" must lie before the last keyframe";
    // The lower side of the range is refused with the same message as the upper one.
    QTest::newRow("loop point hugely negative")
        << document(R"([{"name":"Wave","loop":true,"loopFrom":-1e57,"keyframes":[{"t":0},{"t":500}]}])")
        << "\"loopFrom\" must lie before the last keyframe";
    QTest::newRow("rig not an object") << withRig("[19]") << "\"rig\" is not an object";
    QTest::newRow("unknown rig value") << withRig(R"({"neck":4})") << "unknown \"rig\" value \"neck\"";
    // Zero is a number, yet a bone needs a length; the message is shared with values of the wrong
    // type.
    QTest::newRow("bone of no length") << withRig(R"({"forearm":0})") << "\"forearm\" must be a number";
    QTest::newRow("rig value not a number") << withRig(R"({"shoulderX":"wide"})") << "\"shoulderX\" must be a number";
}

void TestCharacterFile::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto result = CharacterFile::parse(bytes);
    QVERIFY(!result.file);
    QVERIFY2(result.error.contains(error), qPrintable(result.error));
}

void TestCharacterFile::missingFile()
{
    // A fresh temporary directory is empty, so the file is certain not to exist and load() must
    // report the failed opening instead of a parse error.
    QTemporaryDir dir;
    const auto result = CharacterFile::load(dir.filePath(QStringLiteral("Genie.acs")));
    QVERIFY(!result.file);
    QVERIFY2(result.error.startsWith(QStringLiteral("cannot open")), qPrintable(result.error));
}

void TestCharacterFile::valuesCarryOverAndStartFromRest()
{
    // The first keyframe is at 200, so the parsed list has frames at 0, 200 and 400. The last one
    // names only bow, going from 10 to 0, and takes headNod 1 from the frame before it.
    const auto result = CharacterFile::parse(document(
        R"([{"name":"Nod","keyframes":[{"t":200,"pose":{"headNod":1,"bow":10}},{"t":400,"pose":{"bow":0}}]}])"));
    QVERIFY2(result.file, qPrintable(result.error));
    const Animation *a = result.file->find(QStringLiteral("nod"));
    QVERIFY(a);
    QCOMPARE(a->keyframes.size(), 3); // a rest frame at 0 was put in front
    QCOMPARE(a->keyframes.at(0).atMs, 0);
    QCOMPARE(a->keyframes.at(0).pose, Pose::rest());
    QCOMPARE(a->keyframes.at(2).pose[Channel::HeadNod], 1.0f); // carried over
    QCOMPARE(a->keyframes.at(2).pose[Channel::Bow], 0.0f);
    QCOMPARE(a->keyframes.at(2).pose[Channel::Scale], 1.0f); // rest value where nothing was said
}

void TestCharacterFile::sampling_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<float>("bow");
    // Linear 0 -> 20 over 1000 ms, then looping back to 500.
    QTest::newRow("start") << qint64(0) << 0.0f;
    QTest::newRow("quarter") << qint64(250) << 5.0f;
    // The last keyframe itself still shows its own pose. Had 1000 already wrapped to 500, the bow
    // would be 10 instead of 20.
    QTest::newRow("end") << qint64(1000) << 20.0f;
    // Past the end, time repeats over the 500 ms from 500 to 1000: 1250 lies 750 after the loop
    // point, which leaves 250, so it samples at 750 and gives 15.
    QTest::newRow("wraps to loop point") << qint64(1250) << 15.0f;
    // 1750 lies 1250 after the loop point, two whole rounds and 250 more, so it lands on 750
    // again.
    QTest::newRow("second cycle") << qint64(1750) << 15.0f;
}

void TestCharacterFile::sampling()
{
    QFETCH(qint64, t);
    QFETCH(float, bow);
    // The linear easing is asked for by name so that the expected values follow by plain
    // proportion, 20 over 1000 ms.
    const auto result = CharacterFile::parse(document(
        R"([{"name":"Lean","loop":true,"loopFrom":500,"keyframes":[{"t":0},{"t":1000,"ease":"linear","pose":{"bow":20}}]}])"));
    QVERIFY2(result.file, qPrintable(result.error));
    QCOMPARE(Timeline::sample(*result.file->find(QStringLiteral("Lean")), t)[Channel::Bow], bow);
}

// Lets a Skeleton travel through QVariant, which the test columns and QFETCH use. It has to stand
// at file scope, ahead of that use.
Q_DECLARE_METATYPE(Skeleton)

void TestCharacterFile::rig_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Skeleton>("expected");
    // A file from before there was a rig reads with the genie's own bones.
    QTest::newRow("none") << document(R"([{"name":"Wave","keyframes":[{"t":0}]}])") << Skeleton();
    // Starts from the default bones and changes one, so the row also proves that the other five
    // keep their defaults.
    Skeleton longer;
    longer.upperArm = 20;
    QTest::newRow("one bone, the rest as before") << withRig(R"({"upperArm":20})") << longer;
    // Six different values, so two keys read into each other's fields would show. The order is
    // that of the struct's fields, and -1 shows that a shoulder position may be negative.
    const Skeleton all{-1, 2, 3, 4, 5, 6};
    QTest::newRow("every value") << withRig(
        R"({"shoulderX":-1,"shoulderY":2,"upperArm":3,"forearm":4,"restShoulder":5,"restElbow":6})")
                                 << all;
}

void TestCharacterFile::rig()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Skeleton, expected);
    const auto result = CharacterFile::parse(bytes);
    QVERIFY2(result.file, qPrintable(result.error));
    QVERIFY(result.file->skeleton() == expected);
    // Its animations blend the arms with the same bones.
    QVERIFY(result.file->find(QStringLiteral("Wave"))->skeleton == expected);
}

// Works up the search order step by step: nothing found, then the copy in share/lampa next to bin,
// then the copy in bin itself, which wins although the shared one is still there.
void TestCharacterFile::locator()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("share/lampa")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    QCOMPARE(CharacterLocator::find(QStringLiteral("Genie.acs"), bin), QString());
    QFile shared(root.filePath(QStringLiteral("share/lampa/Genie.acs")));
    // Opening for writing creates an empty file. That is enough, as the locator answers with a
    // path and does not need valid contents.
    QVERIFY(shared.open(QIODevice::WriteOnly));
    shared.close();
    QCOMPARE(CharacterLocator::find(QStringLiteral("Genie.acs"), bin), QFileInfo(shared).absoluteFilePath());
    QFile beside(root.filePath(QStringLiteral("bin/Genie.acs")));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(CharacterLocator::find(QStringLiteral("Genie.acs"), bin), QFileInfo(beside).absoluteFilePath());
    // A name with a path in it must not reach outside the search places.
    QCOMPARE(CharacterLocator::find(QStringLiteral("../share/lampa/Genie.acs"), bin), QString());
}

// No window is made here, so a core application will do and no display is needed.
QTEST_GUILESS_MAIN(TestCharacterFile)
#include "tst_characterfile.moc"

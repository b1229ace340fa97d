// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/commandline.h"

#include <QTest>

// Checks how an argument list becomes an action with its text, wait flag and files, and that the
// help text lists the options. Each row of parse_data() holds the arguments without the program
// name, which parse() puts in front before it calls CommandLine::parse. Wrong usage is an action
// of its own, accompanied by an error text. The action type is registered here so that it can
// serve as a column of the test table.
Q_DECLARE_METATYPE(CommandLine::Action)

// The command line as the user types it: which action, with what, and what counts as wrong usage.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void helpNamesEveryOption();
};

// In the rows that expect Usage, the last three columns are fillers that are not compared.
void TestCommandLine::parse_data()
{
    using A = CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("wait");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("nothing") << QStringList{} << A::Start << "" << false << QStringList{};
    QTest::newRow("files") << QStringList{"a.lampa", "b c.lampa"} << A::Start << "" << false
                           << QStringList{"a.lampa", "b c.lampa"};
    // After a bare -- everything is a file, even a name that starts with dashes.
    QTest::newRow("a file named like an option") << QStringList{"--", "--say"} << A::Start << "" << false
                                                 << QStringList{"--say"};
    QTest::newRow("help") << QStringList{"--help"} << A::Help << "" << false << QStringList{};
    // A mistake wins over help: the --say without its text makes the whole line wrong usage.
    QTest::newRow("help beside a mistake") << QStringList{"-h", "--say"} << A::Usage << "" << false << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << A::Version << "" << false << QStringList{};
    QTest::newRow("say") << QStringList{"--say", "The build is done"} << A::Say << "The build is done" << false
                         << QStringList{};
    QTest::newRow("say with =") << QStringList{"--say=Hi"} << A::Say << "Hi" << false << QStringList{};
    QTest::newRow("say, waiting") << QStringList{"--wait", "--say", "Hi"} << A::Say << "Hi" << true << QStringList{};
    // An empty text was given, so the line is well formed and passes on as Say; the next row but
    // one, with no text at all, is wrong usage.
    QTest::newRow("say empty is the service's to refuse") << QStringList{"--say", ""} << A::Say << "" << false
                                                           << QStringList{};
    QTest::newRow("say with nothing after") << QStringList{"--say"} << A::Usage << "" << false << QStringList{};
    // --wait may stand before or after the request it belongs to, as this row and the waiting say
    // show.
    QTest::newRow("play, waiting") << QStringList{"--play", "Wave", "--wait"} << A::Play << "Wave" << true
                                   << QStringList{};
    QTest::newRow("stop") << QStringList{"--stop"} << A::Stop << "" << false << QStringList{};
    QTest::newRow("animations") << QStringList{"--animations"} << A::Animations << "" << false << QStringList{};
    // One line carries one request. Two different ones are refused, and so is the same one given
    // twice.
    QTest::newRow("two requests") << QStringList{"--say", "a", "--play", "b"} << A::Usage << "" << false
                                  << QStringList{};
    QTest::newRow("say twice") << QStringList{"--say", "a", "--say", "b"} << A::Usage << "" << false
                               << QStringList{};
    // Files belong to a plain start and cannot be combined with a request.
    QTest::newRow("a request and files") << QStringList{"--stop", "a.lampa"} << A::Usage << "" << false
                                         << QStringList{};
    QTest::newRow("wait alone") << QStringList{"--wait"} << A::Usage << "" << false << QStringList{};
    // Waiting goes with say and play; alone or beside --stop it is wrong usage.
    QTest::newRow("wait on stop") << QStringList{"--stop", "--wait"} << A::Usage << "" << false << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--shout", "x"} << A::Usage << "" << false << QStringList{};
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, argument);
    QFETCH(bool, wait);
    QFETCH(QStringList, files);

    // The first entry stands for the program's own name, as in argv, and must not be taken for a
    // file.
    const CommandLine c = CommandLine::parse(QStringList{QStringLiteral("lampa")} + arguments);
    QCOMPARE(c.action, action);
    // Ties the two together both ways: wrong usage must explain itself, and any other action must
    // leave the error empty.
    QCOMPARE(c.error.isEmpty(), action != CommandLine::Action::Usage);
    // Nothing is promised about the remaining fields after a mistake, so they are left unchecked.
    if (action == CommandLine::Action::Usage)
        return;
    QCOMPARE(c.argument, argument);
    QCOMPARE(c.wait, wait);
    QCOMPARE(c.files, files);
}

void TestCommandLine::helpNamesEveryOption()
{
    const QString help = CommandLine::helpText();
    QVERIFY(help.startsWith(QLatin1String("Usage: lampa [options] [FILE...]\n")));
    // The placeholders are part of the search, so the help must also show which options take a
    // value. A missing one is named in the failure message.
    for (const char *option : {"--help", "--version", "--say <TEXT>", "--play <NAME>", "--stop", "--animations", "--wait"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"

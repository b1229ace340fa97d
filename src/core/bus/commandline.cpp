// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/commandline.h"

#include <QCommandLineParser>

namespace {

// Keeps the parser and its options together, so that helpText() and parse() work from the same
// definitions.
struct Options
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")};
    QCommandLineOption say{QStringLiteral("say"), QStringLiteral("Have the running genie say TEXT."), QStringLiteral("TEXT")};
    QCommandLineOption play{QStringLiteral("play"), QStringLiteral("Have the running genie play the animation NAME."),
                            QStringLiteral("NAME")};
    QCommandLineOption stop{QStringLiteral("stop"), QStringLiteral("Stop the genie: drop every waiting request.")};
    QCommandLineOption animations{QStringLiteral("animations"), QStringLiteral("List the animations --play knows.")};
    QCommandLineOption wait{QStringLiteral("wait"),
                            QStringLiteral("With --say or --play: wait until the genie is done (exit 0) or the "
                                           "request is dropped (exit 3).")};

    Options()
    {
        parser.setApplicationDescription(
            QStringLiteral("A genie on your desktop who speaks and plays the sequences you compose.\n"
                           "With a request option, hands it to the running Lampa (starting one if none runs)."));
        // The parser takes copies. The members stay behind as keys for isSet() and values(), which
        // saves repeating the option names as text.
        parser.addOptions({help, version, say, play, stop, animations, wait});
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Sequence files to open."),
                                     QStringLiteral("[FILE...]"));
    }
};

} // namespace

QString CommandLine::helpText()
{
    Options o;
    // Qt's own text starts with the program's path as run; the man page's name reads better.
    QString text = o.parser.helpText();
    const qsizetype eol = text.indexOf(QLatin1Char('\n'));
    // Only the first line is replaced; mid() starts at the newline itself, so the rest follows
    // unchanged.
    return QStringLiteral("Usage: lampa [options] [FILE...]") + text.mid(eol);
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    Options o;
    CommandLine c;
    // parse() only reports errors, where process() would print them and end the program; the
    // caller decides what to do with Usage.
    if (!o.parser.parse(arguments)) {
        c.action = Action::Usage;
        c.error = o.parser.errorText();
        return c;
    }
    // Help wins over version, and both win over conflicting requests, since those are checked
    // further down.
    if (o.parser.isSet(o.help)) {
        c.action = Action::Help;
        return c;
    }
    if (o.parser.isSet(o.version)) {
        c.action = Action::Version;
        return c;
    }
    c.files = o.parser.positionalArguments();
    c.wait = o.parser.isSet(o.wait);
    const QStringList says = o.parser.values(o.say), plays = o.parser.values(o.play);
    // Each --say and --play counts, so "--say a --say b" makes two and is turned down. --stop and
    // --animations count once however often they are given.
    const int requests = int(says.size() + plays.size()) + (o.parser.isSet(o.stop) ? 1 : 0) +
                         (o.parser.isSet(o.animations) ? 1 : 0);
    // Returns a copy of c with the action and reason filled in; files and wait keep what was read
    // above.
    auto usage = [&c](const QString &why) {
        c.action = Action::Usage;
        c.error = why;
        return c;
    };
    if (requests > 1)
        return usage(QStringLiteral("give one of --say, --play, --stop and --animations at a time"));
    // A request goes to the running genie, while files go through Open, so one command line cannot
    // do both.
    if (requests == 1 && !c.files.isEmpty())
        return usage(QStringLiteral("files cannot be opened together with a request"));
    if (!says.isEmpty()) {
        c.action = Action::Say;
        // The count above has already ruled out a second value, so first() drops nothing.
        c.argument = says.first();
    } else if (!plays.isEmpty()) {
        c.action = Action::Play;
        c.argument = plays.first();
    } else if (o.parser.isSet(o.stop)) {
        c.action = Action::Stop;
    } else if (o.parser.isSet(o.animations)) {
        c.action = Action::Animations;
    }
    // Runs after the action is settled. Only speech and animations hand back an id to wait for, so
    // "--stop --wait" is a usage error, as is --wait alone with files.
    if (c.wait && c.action != Action::Say && c.action != Action::Play)
        return usage(QStringLiteral("--wait goes with --say or --play"));
    // Without any request option the action is still the one a new CommandLine starts with, and
    // files may be empty.
    return c;
}

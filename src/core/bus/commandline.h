// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the user asked for on the command line: start (or raise) Lampa, open files, or hand one
// request to the running genie. Parsing only; BusClient and main carry it out.
struct CommandLine
{
    enum class Action
    {
        Start,   // no request: start Lampa, or raise the running one, opening `files`
        Help,
        Version,
        Say,
        Play,
        Stop,
        Animations,
        Usage // wrong usage: `error` says what
    };

    Action action = Action::Start;
    QString argument; // the text to say or the animation to play
    bool wait = false;
    QStringList files;
    QString error;

    static CommandLine parse(const QStringList &arguments);
    static QString helpText();

    // Exit statuses, for scripts: the man page lists them.
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitDropped = 3;
};

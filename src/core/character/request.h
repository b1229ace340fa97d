// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>

// One queued request, as the queue log names it.
struct Request
{
    enum class Kind : quint8
    {
        Show,
        Play,
        Speak,
        Hide,
        Move
    };

    quint64 id = 0;
    Kind kind = Kind::Show;
    QString argument; // animation name or text, exactly as given
    QPoint at;        // where a Move puts the genie's window

    // `Show`, `Play "<name>"`, `Speak "<text>"`, `Hide`, `MoveTo <x> <y>`: the words of the request log.
    QString describe() const;
};

// What becomes of a request, for those who follow it from outside the window.
enum class RequestEvent : quint8
{
    Started,
    Done,
    Dropped
};

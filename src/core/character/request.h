#pragma once

#include <QString>

// One queued request, as the queue log names it.
struct Request
{
    enum class Kind : quint8
    {
        Show,
        Play,
        Speak
    };

    quint64 id = 0;
    Kind kind = Kind::Show;
    QString argument; // animation name or text, exactly as given

    // `Show`, `Play "<name>"`, `Speak "<text>"`: the same words as the request log.
    QString describe() const;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// What the window asks of the character service, in the service's own terms: a control whose
// character collection loads characters, and characters that take requests. The window holds
// these interfaces only, so tests can stand a recording service in for the real one.

// Handle to a queued request. Callers may keep or drop it; nothing waits on it.
struct AgentRequest
{
    quint64 id = 0;
};

// A failure the service reports. Raised only from Load, before the window runs its event loop.
class AgentError : public std::runtime_error
{
public:
    explicit AgentError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class AgentCharacter
{
public:
    virtual ~AgentCharacter() = default;
    virtual void setLanguageID(qint32 id) = 0;
    virtual AgentRequest Show() = 0;
    virtual AgentRequest Play(const QString &animation) = 0;
    virtual AgentRequest Speak(const QString &text) = 0;
    // Requests only other programs make: the window never hides the genie nor moves him in turn.
    virtual AgentRequest Hide() = 0;
    virtual AgentRequest MoveTo(qint16 x, qint16 y) = 0;
    // Drops every queued request and cuts the one under way short.
    virtual void Stop() = 0;
    virtual void setLeft(qint16 x) = 0;
    virtual void setTop(qint16 y) = 0;
    virtual qint16 Left() const = 0;
    virtual qint16 Top() const = 0;
    // Told the id of each request as the character starts performing it, and 0 once nothing is
    // under way. One observer at a time; it must not make requests.
    virtual void setPerformingObserver(std::function<void(quint64 id)> observer) = 0;
};

class AgentCharacters
{
public:
    virtual ~AgentCharacters() = default;
    // Throws AgentError when the character cannot be loaded, or one is already loaded under the id.
    virtual AgentRequest Load(const QString &characterId, const QString &fileName) = 0;
    // The loaded character, owned by the collection; throws AgentError for an unknown id.
    virtual AgentCharacter *Item(const QString &characterId) = 0;
};

class Agent
{
public:
    virtual ~Agent() = default;
    virtual AgentCharacters &Characters() = 0;
};

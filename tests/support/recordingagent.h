// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/agent.h"

#include <QStringList>

#include <functional>

// Stands in for the character service where only the order of requests matters: every call is
// written down in the words of the request log.
class RecordingCharacter : public AgentCharacter
{
public:
    void setLanguageID(qint32 id) override { requests << QStringLiteral("LanguageID %1").arg(id); }
    AgentRequest Show() override { return record(QStringLiteral("Show")); }
    AgentRequest Play(const QString &a) override { return record(QStringLiteral("Play \"%1\"").arg(a)); }
    AgentRequest Speak(const QString &t) override { return record(QStringLiteral("Speak \"%1\"").arg(t)); }
    AgentRequest Hide() override { return record(QStringLiteral("Hide")); }
    AgentRequest MoveTo(qint16 x, qint16 y) override { return record(QStringLiteral("MoveTo %1 %2").arg(x).arg(y)); }
    void Stop() override { requests << QStringLiteral("Stop"); }
    void setLeft(qint16 x) override
    {
        m_left = x;
        requests << QStringLiteral("Left %1").arg(x);
    }
    void setTop(qint16 y) override
    {
        m_top = y;
        requests << QStringLiteral("Top %1").arg(y);
    }
    qint16 Left() const override { return m_left; }
    qint16 Top() const override { return m_top; }
    void setPerformingObserver(std::function<void(quint64)> observer) override { m_observer = std::move(observer); }

    // Plays the service's part: the request with this id starts; 0: nothing is under way any more.
    void perform(quint64 id)
    {
        if (m_observer)
            m_observer(id);
    }

    // The id of the last request taken; ids count up from 1 and never come again.
    quint64 lastId() const { return m_lastId; }

    QStringList requests;
    // Like a genie with nothing to do: each request starts before the call returns.
    bool startsAtOnce = false;

private:
    AgentRequest record(const QString &r)
    {
        requests << r;
        ++m_lastId;
        if (startsAtOnce)
            perform(m_lastId);
        return AgentRequest{m_lastId};
    }
    qint16 m_left = 0;
    qint16 m_top = 0;
    std::function<void(quint64)> m_observer;
    quint64 m_lastId = 0;
};

class RecordingAgent : public Agent, public AgentCharacters
{
public:
    AgentCharacters &Characters() override { return *this; }
    AgentRequest Load(const QString &id, const QString &file) override
    {
        character.requests << QStringLiteral("Load \"%1\" \"%2\"").arg(id, file);
        if (!failLoad.isEmpty())
            throw AgentError(failLoad);
        loaded = id;
        return AgentRequest{1};
    }
    AgentCharacter *Item(const QString &id) override
    {
        if (id.compare(loaded, Qt::CaseInsensitive) != 0)
            throw AgentError(QStringLiteral("not loaded: %1").arg(id));
        return &character;
    }

    RecordingCharacter character;
    QString loaded;
    QString failLoad; // set to make Load fail with this message
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class AgentCharacter;
class CharacterAdaptor;
class QDBusMessage;

// Lampa's object on the session bus: checks what other programs ask of the genie and hands it to
// the same character the window uses, so it joins the same queue and the same log. Raising the
// window and opening files are left to handlers the program sets.
class BusService : public QObject
{
    Q_OBJECT

public:
    // A request's id, or the error a caller gets instead and nothing queued.
    struct Reply
    {
        quint64 request = 0;
        QString error;
        QString message;
        bool ok() const { return error.isEmpty(); }
    };
    using OpenHandler = std::function<QString(const QStringList &paths)>; // an error message, or empty

    explicit BusService(QObject *parent = nullptr);
    ~BusService() override;

    // Calls are taken from the event loop only, so the character may come once the object is on the bus.
    void setCharacter(AgentCharacter *character) { m_character = character; }
    void setActivateHandler(std::function<void()> handler) { m_activate = std::move(handler); }
    void setOpenHandler(OpenHandler handler) { m_open = std::move(handler); }

    // Puts the object on the connection; false when its path is taken.
    bool exportOn(QDBusConnection &connection);

    Reply speak(const QString &text);
    Reply play(const QString &name);
    Reply show();
    Reply hide();
    Reply moveTo(qint32 x, qint32 y);
    void stop();
    QStringList animations() const;
    void activate();
    Reply open(const QStringList &uris);

    // Answers call with reply's error instead of the call's own result.
    void refuse(const QDBusMessage &call, const Reply &reply);

    // Requests from the bus still queued or under way.
    int waiting() const { return int(m_waiting.size()); }

    // Longest line a caller may ask the genie to say, in characters: about a minute of speech,
    // as much as his balloon shows.
    static constexpr int kMaxTextLength = 1000;
    // Bus requests that may wait at once; a flood beyond it is refused, not queued.
    static constexpr int kMaxWaiting = 100;
    // Files one Open may name.
    static constexpr int kMaxFiles = 64;

public Q_SLOTS:
    // The character's own account of its queue, for every request whoever made it.
    void requestStarted(quint64 id);
    void requestEnded(quint64 id, bool dropped);

private:
    Reply refusal() const;
    Reply queued(quint64 id);

    AgentCharacter *m_character = nullptr;
    CharacterAdaptor *m_characterAdaptor = nullptr;
    std::function<void()> m_activate;
    OpenHandler m_open;
    QSet<quint64> m_waiting;
    QDBusConnection m_connection{QString()};
};

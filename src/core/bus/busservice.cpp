// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busservice.h"

#include "core/bus/applicationadaptor.h"
#include "core/bus/busnames.h"
#include "core/bus/characteradaptor.h"
#include "core/character/agent.h"
#include "core/character/logging.h"
#include "core/character/performer.h"
#include "core/sequence/catalogue.h"

#include <QDBusMessage>
#include <QUrl>

#include <limits>

namespace {

BusService::Reply error(const QString &name, const QString &message)
{
    return BusService::Reply{0, name, message};
}

// Characters, not UTF-16 units; a huge text is judged by its size before it is counted.
qsizetype characterCount(const QString &text)
{
    // A character takes at most two UTF-16 units, so more than 2000 units is already more than
    // 1000 characters. The size returned is then over the limit, which is all that speak() asks.
    if (text.size() > 2 * qsizetype(BusService::kMaxTextLength))
        return text.size();
    qsizetype n = 0;
    // A surrogate pair counts once, by its high half: "a" followed by one emoji is three units but
    // two characters.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++n;
    return n;
}

} // namespace

BusService::BusService(QObject *parent)
    : QObject(parent), m_characterAdaptor(new CharacterAdaptor(this))
{
    // Not stored, because the parent owns it and the export finds it among the children.
    new ApplicationAdaptor(this);
}

BusService::~BusService() = default;

bool BusService::exportOn(QDBusConnection &connection)
{
    // Kept because refuse() sends its errors over the same connection; the export must therefore
    // come before any refusal.
    m_connection = connection;
    return connection.registerObject(BusNames::path, this, QDBusConnection::ExportAdaptors);
}

void BusService::refuse(const QDBusMessage &call, const Reply &reply)
{
    // Marks the call as answered by hand, so QtDBus does not also send the slot's return value
    // after the error.
    call.setDelayedReply(true);
    m_connection.send(call.createErrorReply(reply.error, reply.message));
}

// The checks shared by every queued request. An empty Reply means go ahead; callers run it before
// touching m_character, which may still be null.
BusService::Reply BusService::refusal() const
{
    if (!m_character)
        return error(BusNames::notSupported, QStringLiteral("The genie is not loaded yet"));
    // With 99 waiting one more is let in; with 100 the next is refused until requestEnded()
    // removes one.
    if (m_waiting.size() >= kMaxWaiting)
        return error(BusNames::queueFull,
                     QStringLiteral("%1 requests from other programs are already waiting; try again later")
                         .arg(kMaxWaiting));
    return {};
}

// Counts an id as waiting from the moment the character has given it out; requestEnded() takes it
// off again.
BusService::Reply BusService::queued(quint64 id)
{
    m_waiting.insert(id);
    return Reply{id, {}, {}};
}

// The text is judged before the genie's state, so a blank or overlong text gets its own error even
// while no character is set or the queue is full.
BusService::Reply BusService::speak(const QString &text)
{
    if (!Performer::hasWords(text))
        return error(BusNames::emptyText, QStringLiteral("There is nothing to say: the text is empty or blank"));
    if (characterCount(text) > kMaxTextLength)
        return error(BusNames::tooLong,
                     QStringLiteral("The text is longer than %1 characters").arg(kMaxTextLength));
    if (Reply r = refusal(); !r.ok())
        return r;
    return queued(m_character->Speak(text).id);
}

BusService::Reply BusService::play(const QString &name)
{
    const QStringList names = Catalogue::names();
    // Case is ignored in the check, and the name goes on to the character as the caller spelled
    // it.
    if (!names.contains(name, Qt::CaseInsensitive))
        return error(BusNames::unknownAnimation,
                     QStringLiteral("The genie has no animation named \"%1\"").arg(name.left(100)));
    if (Reply r = refusal(); !r.ok())
        return r;
    return queued(m_character->Play(name).id);
}

BusService::Reply BusService::show()
{
    if (Reply r = refusal(); !r.ok())
        return r;
    return queued(m_character->Show().id);
}

BusService::Reply BusService::hide()
{
    if (Reply r = refusal(); !r.ok())
        return r;
    return queued(m_character->Hide().id);
}

BusService::Reply BusService::moveTo(qint32 x, qint32 y)
{
    // The window's own Left and Top are 16-bit; the genie is brought back on screen after a move.
    constexpr qint32 lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
    // Checked before the casts below, which would otherwise turn 40000 into -25536. The accepted
    // range is -32768 to 32767 for each coordinate.
    if (x < lo || x > hi || y < lo || y > hi)
        return error(BusNames::invalidArgs,
                     QStringLiteral("The place %1, %2 is outside %3..%4").arg(x).arg(y).arg(lo).arg(hi));
    if (Reply r = refusal(); !r.ok())
        return r;
    return queued(m_character->MoveTo(qint16(x), qint16(y)).id);
}

// Leaves m_waiting alone: ids leave it through requestEnded(). Without a character there is
// nothing to stop, and that is no error.
void BusService::stop()
{
    if (m_character)
        m_character->Stop();
}

QStringList BusService::animations() const
{
    return Catalogue::names();
}

void BusService::activate()
{
    qCDebug(lcBus) << "Activate";
    if (m_activate)
        m_activate();
}

BusService::Reply BusService::open(const QStringList &uris)
{
    // Without a handler even an empty list is refused.
    if (!m_open)
        return error(BusNames::notSupported, QStringLiteral("This Lampa has no window to open sequence files in"));
    if (uris.size() > kMaxFiles)
        return error(BusNames::invalidArgs, QStringLiteral("At most %1 files may be opened at once").arg(kMaxFiles));
    QStringList paths;
    // The whole list is checked before the handler sees any of it, so one bad address means that
    // no file is opened.
    for (const QString &uri : uris) {
        const QUrl url(uri, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || url.toLocalFile().isEmpty())
            return error(BusNames::invalidArgs,
                         QStringLiteral("\"%1\" is not the address of a local file").arg(uri.left(200)));
        paths << url.toLocalFile();
    }
    qCDebug(lcBus).noquote() << "Open" << paths.join(QLatin1Char(' '));
    if (const QString failed = m_open(paths); !failed.isEmpty())
        return error(QStringLiteral("org.lampa.Error.OpenFailed"), failed);
    // No error makes this Reply ok(); its request stays 0, since opening files is not queued with
    // the character.
    return {};
}

void BusService::requestStarted(quint64 id)
{
    // Narrowed just as CharacterAdaptor::answer() does it, so the signal carries the number the
    // caller was given.
    Q_EMIT m_characterAdaptor->RequestStarted(uint(id));
}

void BusService::requestEnded(quint64 id, bool dropped)
{
    // Removing an id that did not come from the bus changes nothing, but the signal below still
    // goes out for it.
    m_waiting.remove(id);
    Q_EMIT m_characterAdaptor->RequestEnded(uint(id), dropped ? QStringLiteral("dropped") : QStringLiteral("done"));
}

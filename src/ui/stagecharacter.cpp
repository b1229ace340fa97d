// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stagecharacter.h"

#include "ui/balloon.h"
#include "ui/compositor.h"
#include "core/character/logging.h"
#include "core/drawing/posemotion.h"
#include "core/drawing/screenplacement.h"
#include "ui/stage.h"

#include <QGuiApplication>
#include <QScreen>

StageCharacter::StageCharacter(CharacterFile file, std::unique_ptr<Clock> clock, Voice voice, QObject *parent)
    : QObject(parent), m_file(std::move(file)), m_clock(std::move(clock)), m_voice(std::move(voice)),
      m_performer(m_file, *m_clock)
{
    m_performer.setSpeechSource(m_voice.speech.get());
    m_performer.setVoiceOutput(m_voice.output.get());
    m_performer.setFrameGridMs(kFrameMs, kIdleFrameMs);
    m_performer.setRequestWatcher([this](quint64 id, RequestEvent event) {
        if (event == RequestEvent::Started)
            Q_EMIT requestStarted(id);
        else
            Q_EMIT requestEnded(id, event == RequestEvent::Dropped);
    });
    const bool translucent = Compositor::isRunning();
    m_stage = std::make_unique<Stage>(QSize(m_file.frameWidth(), m_file.frameHeight()), m_file.skeleton(),
                                       translucent);
    m_balloon = std::make_unique<Balloon>(translucent);
    connect(m_stage.get(), &Stage::moved, this, [this] { m_balloon->placeBeside(m_stage->frameGeometry()); });

    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &StageCharacter::tick);
    m_wakeTimer.setSingleShot(true);
    connect(&m_wakeTimer, &QTimer::timeout, this, &StageCharacter::tick);

    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(0);
    connect(&m_showTimer, &QTimer::timeout, this, &StageCharacter::showWindowNow);

    m_placeTimer.setSingleShot(true);
    m_placeTimer.setInterval(0);
    connect(&m_placeTimer, &QTimer::timeout, this, &StageCharacter::keepOnScreen);
    connect(m_stage.get(), &Stage::dropped, &m_placeTimer, qOverload<>(&QTimer::start));
    // A screen unplugged or rearranged can leave the genie where nothing shows him.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watchScreen(screen);
            m_placeTimer.start();
        });
        connect(app, &QGuiApplication::screenRemoved, &m_placeTimer, qOverload<>(&QTimer::start));
    }
}

void StageCharacter::showWindowNow()
{
    m_showTimer.stop();
    if (m_performer.isVisible())
        m_stage->show();
}

void StageCharacter::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, &m_placeTimer, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &m_placeTimer, qOverload<>(&QTimer::start));
}

void StageCharacter::keepOnScreen()
{
    m_placeTimer.stop();
    QList<ScreenPlacement::Screen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    const QPoint at = ScreenPlacement::place(m_stage->frameGeometry(), screens);
    if (at == m_stage->pos())
        return;
    qCInfo(lcCharacter).noquote() << "the genie's place is on no screen; moved to" << at.x() << at.y();
    m_stage->move(at);
    m_balloon->placeBeside(m_stage->frameGeometry());
}

StageCharacter::~StageCharacter() = default;

void StageCharacter::setLanguageID(qint32 id)
{
    qCDebug(lcRequests).noquote() << "LanguageID" << id;
    m_languageId = id;
    if (m_voice.speech)
        m_voice.speech->setLanguageId(id);
}

AgentRequest StageCharacter::enqueue(Request::Kind kind, const QString &argument)
{
    // Behind a request already queued or under way the new one changes nothing on the screen yet;
    // skipping the frame keeps queueing a long list quick.
    const bool waits = m_performer.isBusy();
    return queued(waits, m_performer.enqueue(kind, argument));
}

AgentRequest StageCharacter::queued(bool waits, quint64 id)
{
    if (!waits)
        tick();
    return AgentRequest{id};
}

AgentRequest StageCharacter::Show()
{
    qCDebug(lcRequests).noquote() << "Show";
    return enqueue(Request::Kind::Show, QString());
}

AgentRequest StageCharacter::Play(const QString &animation)
{
    qCDebug(lcRequests).noquote() << QStringLiteral("Play \"%1\"").arg(animation);
    return enqueue(Request::Kind::Play, animation);
}

AgentRequest StageCharacter::Speak(const QString &text)
{
    qCDebug(lcRequests).noquote() << QStringLiteral("Speak \"%1\"").arg(text);
    return enqueue(Request::Kind::Speak, text);
}

AgentRequest StageCharacter::Hide()
{
    qCDebug(lcRequests).noquote() << "Hide";
    return enqueue(Request::Kind::Hide, QString());
}

AgentRequest StageCharacter::MoveTo(qint16 x, qint16 y)
{
    qCDebug(lcRequests).noquote() << "MoveTo" << x << y;
    const bool waits = m_performer.isBusy();
    return queued(waits, m_performer.enqueueMove(QPoint(x, y)));
}

void StageCharacter::Stop()
{
    qCDebug(lcRequests).noquote() << "Stop";
    m_performer.stop();
    tick();
}

void StageCharacter::setLeft(qint16 x)
{
    qCDebug(lcRequests).noquote() << "Left" << x;
    m_stage->move(x, m_stage->y());
    m_balloon->placeBeside(m_stage->frameGeometry());
    m_placeTimer.start();
}

void StageCharacter::setTop(qint16 y)
{
    qCDebug(lcRequests).noquote() << "Top" << y;
    m_stage->move(m_stage->x(), y);
    m_balloon->placeBeside(m_stage->frameGeometry());
    m_placeTimer.start();
}

qint16 StageCharacter::Left() const
{
    return qint16(std::clamp(m_stage->x(), -32768, 32767));
}

qint16 StageCharacter::Top() const
{
    return qint16(std::clamp(m_stage->y(), -32768, 32767));
}

void StageCharacter::setPerformingObserver(std::function<void(quint64 id)> observer)
{
    m_performingObserver = std::move(observer);
}

void StageCharacter::tick()
{
    m_performer.update();
    if (const auto at = m_performer.takeMove()) {
        m_stage->move(*at);
        m_balloon->placeBeside(m_stage->frameGeometry());
        m_placeTimer.start();
    }
    if (const quint64 id = m_performer.currentId(); id != m_performingTold) {
        m_performingTold = id;
        if (m_performingObserver)
            m_performingObserver(id);
    }
    // A frame is drawn once the change would show (but for an animation's opening): idle life, which
    // moves slowly and for hours on end, by a coarser step. A loop's frames are kept and cost nothing
    // to show again, and the last pose before he stands still is drawn exactly. A new step's first
    // frame is shown as soon as the step starts, not a frame later.
    const Pose &pose = m_performer.pose();
    const float step = m_performer.isIdling() ? kIdleStepPx : kPerformStepPx;
    const qint64 origin = m_performer.frameOriginMs();
    const bool opening = !m_performer.isIdling() && origin >= 0 && m_clock->nowMs() - origin < kOpeningMs;
    // Not while his window is down: at start-up that frame would be drawn before the main window
    // goes up, for nobody to see.
    const std::optional<Pose> ahead = m_stage->isVisible() ? m_performer.nextOpeningFrame() : std::nullopt;
    if (ahead)
        m_stage->setPose(*ahead, false);
    else if (opening || m_performer.poseRepeats() || !m_performer.isMoving() ||
             PoseMotion::pixels(m_stage->pose(), pose) >= step)
        m_stage->setPose(pose, m_performer.poseRepeats());
    if (!m_performer.isVisible()) {
        m_showTimer.stop();
        m_stage->hide();
    } else if (!m_stage->isVisible() && !m_showTimer.isActive()) {
        m_stage->winId(); // the window exists from the Show on; only going up waits
        m_showTimer.start();
    }
    const Performer::Balloon &b = m_performer.balloon();
    if (b.shown && m_performer.isVisible()) {
        m_balloon->setSpeech(b.text, b.revealed, b.wordStart, b.wordLength);
        if (!m_balloon->isVisible()) {
            m_balloon->placeBeside(m_stage->frameGeometry());
            m_balloon->show();
        }
    } else if (m_balloon->isVisible()) {
        m_balloon->hide();
    }
    schedule();
}

void StageCharacter::schedule()
{
    if (m_performer.isMoving()) {
        m_wakeTimer.stop();
        // Ticks fall just after the points of the animation's frame grid: a late tick neither
        // shows the same frame twice nor pushes every later one back.
        const qint64 now = m_clock->nowMs();
        const qint64 origin = m_performer.frameOriginMs();
        const qint64 grid = m_performer.frameGridMs();
        qint64 wait = grid > 0 ? grid : kFrameMs;
        if (grid > 0 && origin >= 0 && origin <= now)
            wait = grid - (now - origin) % grid + kTickAfterGridMs;
        m_frameTimer.start(int(wait));
        return;
    }
    m_frameTimer.stop();
    m_stage->forgetLoop();
    if (const auto wake = m_performer.nextWakeMs()) {
        const qint64 in = std::max<qint64>(0, *wake - m_clock->nowMs());
        m_wakeTimer.start(int(std::min<qint64>(in, 24 * 3600 * 1000)));
    } else {
        m_wakeTimer.stop();
    }
}

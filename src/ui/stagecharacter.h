// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/agent.h"
#include "core/character/characterfile.h"
#include "core/character/clock.h"
#include "core/character/performer.h"
#include "core/speech/speechsource.h"

#include <QObject>
#include <QTimer>

#include <memory>

class Balloon;
class QScreen;
class Stage;

// The real character: takes the window's requests, logs them, hands them to the performer, and
// shows what the performer says in the genie's window and balloon. A frame timer runs only while
// something moves; otherwise a single wake-up waits for the next thing to happen.
class StageCharacter : public QObject, public AgentCharacter
{
    Q_OBJECT

public:
    // How the character sounds: lines made ready ahead of time, and where they are heard. Either
    // may be missing: without a source lines are paced by reading speed, without an output silent.
    struct Voice
    {
        std::unique_ptr<SpeechSource> speech;
        std::unique_ptr<VoiceOutput> output;
    };

    StageCharacter(CharacterFile file, std::unique_ptr<Clock> clock, Voice voice = {},
                   QObject *parent = nullptr);
    ~StageCharacter() override;

    void setLanguageID(qint32 id) override;
    AgentRequest Show() override;
    AgentRequest Play(const QString &animation) override;
    AgentRequest Speak(const QString &text) override;
    AgentRequest Hide() override;
    AgentRequest MoveTo(qint16 x, qint16 y) override;
    void Stop() override;
    void setLeft(qint16 x) override;
    void setTop(qint16 y) override;
    qint16 Left() const override;
    qint16 Top() const override;
    void setPerformingObserver(std::function<void(quint64 id)> observer) override;

    Performer &performer() { return m_performer; }
    Stage *stage() const { return m_stage.get(); }
    Balloon *balloon() const { return m_balloon.get(); }
    qint32 languageId() const { return m_languageId; }
    bool framesRunning() const { return m_frameTimer.isActive(); }
    // How long after the last tick the next frame is due; -1 when no frames run.
    int frameDueInMs() const { return m_frameTimer.isActive() ? m_frameTimer.interval() : -1; }

    // Brings the windows up to the clock's time; the timers call it, tests may too.
    void tick();
    // Puts up the genie's window now when a Show is still waiting for the event loop to do it.
    void showWindowNow();
    // Brings the genie back onto the nearest screen when his place is on none; runs by itself
    // after Left/Top, a drag, or a change of screens.
    void keepOnScreen();

    static constexpr int kFrameMs = 30;
    // Idle life is slow and may go on for hours: ten frames a second show it well enough, and
    // every frame drawn while nothing is asked of the genie is a cost on an idle desktop (a frame
    // of the livelier idle moments takes about 2 ms to draw here).
    static constexpr int kIdleFrameMs = 100;
    // How long after a point of the frame grid its tick is due; room for a timer's jitter.
    static constexpr int kTickAfterGridMs = 2;
    // Idle motion smaller than this, in logical pixels, waits for the next frame.
    static constexpr float kIdleStepPx = 0.5f;
    // The same for what is asked of the genie: a breathing hold or a line's float moves less
    // than this on many frames, and drawing them would cost a frame's work for no change.
    static constexpr float kPerformStepPx = 0.25f;
    // Except in an animation's first frames: easing out of a pose, they are the answer to whoever
    // asked, and a click's answer shows at once.
    static constexpr int kOpeningMs = 100;

Q_SIGNALS:
    // A request has started, and has ended, done or dropped: emitted from inside tick() and Stop().
    void requestStarted(quint64 id);
    void requestEnded(quint64 id, bool dropped);

private:
    AgentRequest enqueue(Request::Kind kind, const QString &argument);
    AgentRequest queued(bool waits, quint64 id);
    void schedule();
    void watchScreen(QScreen *screen);

    CharacterFile m_file;
    std::unique_ptr<Clock> m_clock;
    Voice m_voice;
    Performer m_performer;
    std::unique_ptr<Stage> m_stage;
    std::unique_ptr<Balloon> m_balloon;
    QTimer m_frameTimer;
    QTimer m_wakeTimer;
    // Left and Top arrive one after the other; the place is judged once both are in.
    QTimer m_placeTimer;
    // The window goes up on the next pass of the event loop, once the Left and Top that usually
    // follow a Show have placed it: moving a window that is up makes the display server copy it.
    QTimer m_showTimer;
    qint32 m_languageId = 0;
    std::function<void(quint64)> m_performingObserver;
    quint64 m_performingTold = 0;
};

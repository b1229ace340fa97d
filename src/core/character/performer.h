// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/characterfile.h"
#include "core/character/clock.h"
#include "core/character/idlelife.h"
#include "core/character/pose.h"
#include "core/character/request.h"
#include "core/character/timeline.h"
#include "core/speech/speechsource.h"
#include "core/speech/utterance.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

// The character's performance as a state machine driven by the clock: takes requests in order,
// plays animations, speaks lines, and says what the genie looks like now. It draws nothing and
// owns no timer; whoever shows the genie calls update() while isMoving() and at nextWakeMs().
class Performer
{
public:
    struct Balloon
    {
        bool shown = false;
        QString text;
        int wordStart = 0; // the word being spoken, in UTF-16 units of text; length 0 for none
        int wordLength = 0;
        int revealed = 0; // how much of text has been spoken so far, in UTF-16 units
    };

    Performer(const CharacterFile &file, const Clock &clock);

    void setSpeechSource(SpeechSource *source) { m_speech = source; }
    void setVoiceOutput(VoiceOutput *output) { m_voice = output; }
    // Animations are sampled on this grid of their own time (0: at any time), so a loop gives the
    // same poses every cycle and its frames can be kept and shown again. Idle life, slow and
    // going on for hours, may have a coarser grid of its own; sleep, which never ends, twice that.
    void setFrameGridMs(qint64 ms, qint64 idleMs)
    {
        m_gridMs = std::max<qint64>(0, ms);
        m_idleGridMs = std::max<qint64>(0, idleMs);
    }

    quint64 enqueue(Request::Kind kind, const QString &argument);
    quint64 enqueueMove(QPoint at);
    // Told when a request starts, and when it ends or is dropped. Called from inside update() and
    // stop(), so it must not make requests itself.
    using RequestWatcher = std::function<void(quint64 id, RequestEvent event)>;
    void setRequestWatcher(RequestWatcher watcher) { m_watcher = std::move(watcher); }
    // Where a Move that has just started puts the window; taken once.
    std::optional<QPoint> takeMove() { return std::exchange(m_move, std::nullopt); }
    // Drops every queued request and cuts the one under way short.
    void stop();

    // Brings everything up to the clock's time: finishes and starts requests, computes the pose.
    void update();

    bool isMoving() const;
    // When nothing moves: the time at which update() next has something to do, if any.
    std::optional<qint64> nextWakeMs() const;

    const Pose &pose() const { return m_pose; }
    // The pose is a frame of a loop, on the grid: it comes round again every cycle.
    bool poseRepeats() const { return m_repeats; }
    // Where the grid of what is playing starts, on the clock; -1 when nothing plays.
    qint64 frameOriginMs() const;
    // The grid what is playing is sampled on.
    qint64 frameGridMs() const;
    // Within the first frame of an animation step: the pose of its next frame. A step starts where
    // the genie already stands, so its first change shows a frame later; shown at once instead, the
    // genie answers a request a frame sooner.
    std::optional<Pose> nextOpeningFrame() const;
    bool isVisible() const { return m_visible; }
    const Balloon &balloon() const { return m_balloon; }
    int queuedCount() const { return int(m_queue.size()); }
    bool isBusy() const { return m_current.has_value() || !m_queue.empty(); }
    // The request under way, 0 when none.
    quint64 currentId() const { return m_current ? m_current->request.id : 0; }
    // Playing an idle moment of its own: nothing asked of it is under way or waiting.
    bool isIdling() const { return m_idleRun.has_value() && !isBusy(); }

    // How long a move takes to blend in from wherever the genie stood.
    static constexpr qint64 kBlendMs = 160;
    // A line's balloon stays up this long after its last word.
    static constexpr qint64 kBalloonLingerMs = 1500;
    // Pause after a line before the next request starts.
    static constexpr qint64 kAfterSpeechMs = 250;
    // How far the voice may fall behind the clock before the line goes on without it. Generous:
    // some outputs (Bluetooth, a sound server waking up) take a second or two to get going.
    static constexpr qint64 kVoiceSlackMs = 3000;

    // Whether a line has anything to show or say; one of blanks alone is passed over like an empty one.
    static bool hasWords(const QString &text);

private:
    struct Current
    {
        Request request;
        QVector<const Animation *> steps; // animations to play before the request is done
        int step = 0;
        qint64 stepStart = 0;
        qint64 stepEnd = -1; // set once a looping step has been asked to finish
        bool speaking = false;
        bool voiced = false; // audio is playing and gives the time
        qint64 speechStart = 0;
        qint64 heardMs = 0; // the voice's last reported position, and when it was reported
        qint64 heardAt = 0;
        std::optional<Utterance> utterance;
    };

    bool startNext(qint64 now);
    // True when the current request is done at time now.
    bool advance(qint64 now);
    void finishCurrent(RequestEvent how);
    void tell(quint64 id, RequestEvent event) const
    {
        if (m_watcher)
            m_watcher(id, event);
    }
    void startStep(qint64 now);
    void beginSpeech(qint64 now);
    qint64 speechTime(qint64 now);
    // target, or on its way there from the pose a new request set off from.
    Pose blendedAt(const Pose &target, qint64 now) const;
    Pose composePose(qint64 now);
    Pose sampleOnGrid(const Animation &animation, qint64 t, qint64 grid, Timeline::Life life);
    void setBlendFrom(qint64 now);
    // Idle life: plays what IdleLife picks while nothing is asked of the genie. Not a request.
    void live(qint64 now);

    const CharacterFile &m_file;
    const Clock &m_clock;
    SpeechSource *m_speech = nullptr;
    VoiceOutput *m_voice = nullptr;

    std::deque<Request> m_queue;
    std::optional<Current> m_current;
    quint64 m_nextId = 1;
    RequestWatcher m_watcher;
    std::optional<QPoint> m_move;

    bool m_visible = false;
    Pose m_pose;
    bool m_repeats = false;
    qint64 m_gridMs = 0;
    qint64 m_idleGridMs = 0;
    Pose m_held; // where the last animation left the genie
    Pose m_blendFrom;
    qint64 m_blendStart = -1;
    Balloon m_balloon;
    qint64 m_balloonHideAt = -1;

    struct IdleRun
    {
        const Animation *animation = nullptr;
        qint64 start = 0;
    };
    IdleLife m_idle;
    std::optional<IdleRun> m_idleRun;
    const Animation *m_lastPlayed = nullptr; // the request's animation that left the genie where it is
};

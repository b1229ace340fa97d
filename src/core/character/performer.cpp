// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/performer.h"

#include "core/character/logging.h"
#include "core/character/timeline.h"
#include "core/speech/wordpacer.h"

#include <algorithm>

namespace {

// Turns queued requests into a pose and a balloon as the clock advances. Each update() reads the
// clock once and hands that time on: startNext() takes the front request and lists its animation
// steps, advance() plays them and then any speech, and finishCurrent() reports the end. Then
// live() fills idle time, and composePose() samples what is playing and mixes it with m_blendFrom.
// m_held carries the last finished pose from one step or request to the next, and a negative
// m_blendStart means no blend is under way.
void applyMouth(Pose &pose, MouthShape shape)
{
    float open = 0, width = 0, teeth = 0;
    switch (shape) {
    case MouthShape::Closed:
        break;
    case MouthShape::Open:
        open = 0.75f;
        break;
    case MouthShape::Wide:
        open = 0.45f;
        width = 0.8f;
        break;
    case MouthShape::Round:
        open = 0.55f;
        width = -0.8f;
        break;
    case MouthShape::Teeth:
        open = 0.25f;
        width = 0.5f;
        teeth = 1.0f;
        break;
    }
    // Opening and teeth take the larger value, so a mouth the pose already holds further open
    // stays so. Width adds instead: 0.1 in the pose with Round gives -0.7.
    pose[Channel::MouthOpen] = std::max(pose[Channel::MouthOpen], open);
    pose[Channel::MouthWidth] += width;
    pose[Channel::Teeth] = std::max(pose[Channel::Teeth], teeth);
}

} // namespace

// The file and the clock are kept by reference and must outlive the performer.
Performer::Performer(const CharacterFile &file, const Clock &clock)
    : m_file(file), m_clock(clock), m_pose(Pose::rest()), m_held(Pose::rest()), m_blendFrom(Pose::rest()),
      m_idle(file)
{}

// Hands a line to the speech source at once, so it can be prepared while earlier requests still
// play. Ids count from 1, which leaves 0 free for currentId() to mean none.
quint64 Performer::enqueue(Request::Kind kind, const QString &argument)
{
    Request r{m_nextId++, kind, argument, {}};
    if (kind == Request::Kind::Speak && m_speech && hasWords(argument))
        m_speech->prepare(r.id, argument);
    m_queue.push_back(std::move(r));
    // r has been moved from, so the id is read from the queue's copy.
    return m_queue.back().id;
}

quint64 Performer::enqueueMove(QPoint at)
{
    Request r{m_nextId++, Request::Kind::Move, QString(), at};
    m_queue.push_back(std::move(r));
    return m_queue.back().id;
}

void Performer::stop()
{
    const qint64 now = m_clock.nowMs();
    if (m_current) {
        // The voice and the speech source are dealt with first, because finishCurrent() clears
        // m_current. A line without an utterance has not been taken from the source yet, so it is
        // cancelled there.
        if (m_voice && m_current->voiced)
            m_voice->stop();
        if (m_speech && m_current->request.kind == Request::Kind::Speak && !m_current->utterance)
            m_speech->cancel(m_current->request.id);
        finishCurrent(RequestEvent::Dropped);
    }
    QVector<quint64> dropped;
    for (const Request &r : m_queue) {
        if (r.kind == Request::Kind::Speak)
            dropped.push_back(r.id);
        qCDebug(lcQueue).noquote() << "drop" << r.describe();
        // The watcher runs while m_queue is being walked; a request added from it would invalidate
        // the iteration.
        tell(r.id, RequestEvent::Dropped);
    }
    if (m_speech && !dropped.isEmpty())
        m_speech->cancelMany(dropped);
    m_queue.clear();
    m_balloon = Balloon();
    m_balloonHideAt = -1;
    // Settle back to rest from wherever the cut left the genie.
    setBlendFrom(now);
    m_held = Pose::rest();
    m_idleRun.reset();
    m_idle.reset(now);
}

// Starts from the pose last composed, even one in mid-blend, so a cut during a blend doesn't jump.
void Performer::setBlendFrom(qint64 now)
{
    m_blendFrom = m_pose;
    m_blendStart = now;
}

void Performer::finishCurrent(RequestEvent how)
{
    qCDebug(lcQueue).noquote() << (how == RequestEvent::Done ? "end" : "drop") << m_current->request.describe();
    // The id is copied because the reset destroys the request, and the reset comes first so that
    // the watcher already finds no request under way.
    const quint64 id = m_current->request.id;
    m_current.reset();
    tell(id, how);
}

// Returns true once a request is taken, even if it has no steps; advance() then finishes that one
// at once. Started is told before m_current is set.
bool Performer::startNext(qint64 now)
{
    if (m_queue.empty())
        return false;
    if (m_idleRun) {
        // A request cuts idle life short at once, moving on from wherever it had got to.
        m_idleRun.reset();
        setBlendFrom(now);
    }
    Current c;
    c.request = std::move(m_queue.front());
    m_queue.pop_front();
    qCDebug(lcQueue).noquote() << "start" << c.request.describe();
    tell(c.request.id, RequestEvent::Started);

    // Whatever brings the genie on stage comes first when it is not shown.
    const Animation *appear = m_file.find(QStringLiteral("Show"));
    switch (c.request.kind) {
    case Request::Kind::Show:
        if (!m_visible && appear)
            c.steps.append(appear);
        m_visible = true;
        break;
    case Request::Kind::Play: {
        const Animation *a = m_file.find(c.request.argument);
        if (!a) {
            qCWarning(lcCharacter).noquote()
                << QStringLiteral("the character has no animation named \"%1\"; skipped")
                       .arg(c.request.argument);
            break;
        }
        // Playing "Show" itself must not put the same animation in twice.
        if (!m_visible && appear && a != appear)
            c.steps.append(appear);
        c.steps.append(a);
        m_visible = true;
        break;
    }
    case Request::Kind::Speak:
        if (!hasWords(c.request.argument))
            break;
        if (!m_visible && appear)
            c.steps.append(appear);
        m_visible = true;
        break;
    case Request::Kind::Hide:
        if (!m_visible)
            break;
        // A vanishing animation has to be seen, so m_visible stays true until advance() reaches
        // its end. Without one the genie is gone at once.
        if (const Animation *vanish = m_file.find(QStringLiteral("Hide")); vanish && vanish->hides)
            c.steps.append(vanish);
        else
            m_visible = false;
        break;
    case Request::Kind::Move:
        // A Move has no steps and ends in the same update; the position waits here for takeMove().
        m_move = c.request.at;
        break;
    }
    m_current = std::move(c);
    if (!m_current->steps.isEmpty())
        startStep(now);
    return true;
}

// now may lie before the clock's time when one step follows another, since advance() passes the
// exact end of the step before.
void Performer::startStep(qint64 now)
{
    m_current->stepStart = now;
    m_current->stepEnd = -1;
    setBlendFrom(now);
}

void Performer::beginSpeech(qint64 now)
{
    Current &c = *m_current;
    c.speaking = true;
    c.speechStart = now;
    c.heardMs = 0;
    c.heardAt = now;
    // If the voice is missing, has no audio or fails to start, voiced stays false and speechTime()
    // runs on the clock.
    c.voiced = m_voice && !c.utterance->pcm.isEmpty() && m_voice->start(*c.utterance);
    m_balloon = Balloon();
    m_balloon.shown = true;
    m_balloon.text = c.request.argument;
    m_balloonHideAt = -1;
}

bool Performer::hasWords(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return !c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format;
    });
}

// Called from both advance() and composePose() with the same now; the second call adds nothing, as
// heardAt already equals now.
qint64 Performer::speechTime(qint64 now)
{
    Current &c = *m_current;
    if (!c.voiced)
        return now - c.speechStart;
    if (const auto position = m_voice->positionMs()) {
        c.heardMs = *position;
        c.heardAt = now;
    } else {
        // Playback ended or broke off: the line goes on by the clock from where the voice was.
        c.heardMs += now - c.heardAt;
        c.heardAt = now;
    }
    // A voice that stalls must not hold the queue up for ever.
    c.heardMs = std::max(c.heardMs, now - c.speechStart - kVoiceSlackMs);
    // With a voice stuck at 2000 ms, 10000 ms after the start, the line counts as 7000 ms in.
    return c.heardMs;
}

// Passes through as many finished steps as now covers, then the speech. False means the request
// needs more time.
bool Performer::advance(qint64 now)
{
    Current &c = *m_current;
    while (c.step < c.steps.size()) {
        const Animation *a = c.steps.at(c.step);
        const qint64 t = now - c.stepStart;
        qint64 end = a->durationMs();
        if (a->loops) {
            // A loop plays on while nothing waits; once something does, it finishes its cycle.
            if (m_queue.empty() && c.stepEnd < 0)
                return false;
            if (c.stepEnd < 0) {
                // Rounds up to the end of the cycle under way. With loopFromMs 400 and an end of
                // 1000, a cycle is 600; at t = 1700 that makes 3 cycles and a stepEnd of 2200. The
                // minimum of 1 avoids dividing by zero when the loop has no length.
                const qint64 cycle = std::max<qint64>(1, end - a->loopFromMs);
                if (t <= end) {
                    c.stepEnd = end;
                } else {
                    const qint64 cycles = (t - a->loopFromMs + cycle - 1) / cycle;
                    c.stepEnd = a->loopFromMs + cycles * cycle;
                }
            }
            end = c.stepEnd;
        }
        if (t < end)
            return false;
        m_held = Timeline::sample(*a, end);
        m_lastPlayed = a;
        if (a->hides)
            m_visible = false;
        ++c.step;
        // The next step starts where this one ended, not at now, so late updates add no time. A
        // step begun at 1000 and lasting 500 hands over at 1500 even if update() comes at 1530.
        if (c.step < c.steps.size())
            startStep(c.stepStart + end);
    }
    if (c.request.kind != Request::Kind::Speak || !hasWords(c.request.argument))
        return true;

    if (!c.speaking) {
        if (!c.utterance) {
            // take() giving nothing leaves the request waiting, and the next update() asks again.
            // With no speech source the line is paced from its text alone.
            c.utterance =
                m_speech ? m_speech->take(c.request.id) : std::optional(WordPacer::pace(c.request.argument));
            if (!c.utterance)
                return false; // still being synthesized
        }
        beginSpeech(now);
    }
    const qint64 t = speechTime(now);
    const Utterance &u = *c.utterance;
    const int word = u.wordAt(t);
    if (word >= 0) {
        const UtteranceWord &w = u.words.at(word);
        m_balloon.wordStart = w.start;
        // Between words the highlight goes out, while revealed keeps the word just spoken.
        m_balloon.wordLength = t < w.endMs ? w.length : 0;
        m_balloon.revealed = w.start + w.length;
    }
    if (t < u.durationMs + kAfterSpeechMs)
        return false;
    // The line ended kAfterSpeechMs ago, so the balloon goes 1500 - 250 = 1250 ms from now.
    m_balloon.wordLength = 0;
    m_balloon.revealed = int(m_balloon.text.size());
    // Counted from the end of the line as heard, which a slow voice puts later than the clock.
    m_balloonHideAt = now - kAfterSpeechMs + kBalloonLingerMs;
    if (c.voiced)
        m_voice->stop();
    return true;
}

void Performer::update()
{
    const qint64 now = m_clock.nowMs();
    // Requests that finish at once (an unknown name, empty text) must not hold up the next one.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        if (!m_current && !startNext(now))
            break;
        if (!advance(now))
            break;
        finishCurrent(RequestEvent::Done);
        // Idle life counts its wait from the end of the latest request.
        m_idle.reset(now);
    }
    // Runs before composePose(), so an idle animation picked now is already in this update's pose.
    live(now);
    if (m_balloonHideAt >= 0 && now >= m_balloonHideAt && !(m_current && m_current->speaking)) {
        m_balloon = Balloon();
        m_balloonHideAt = -1;
    }
    m_pose = composePose(now);
}

// A current request overrides idle life. One still waiting for its utterance has neither steps nor
// speech to sample and shows m_held.
Pose Performer::composePose(qint64 now)
{
    m_repeats = false;
    Pose target = m_held;
    if (m_idleRun)
        target = sampleOnGrid(*m_idleRun->animation, now - m_idleRun->start, frameGridMs(), Timeline::Life::Idling);
    if (m_current) {
        const Current &c = *m_current;
        if (c.step < c.steps.size()) {
            target = sampleOnGrid(*c.steps.at(c.step), now - c.stepStart, m_gridMs, Timeline::Life::Performing);
        } else if (c.speaking) {
            // Speaking floats like an animation does; standing still while talking looks frozen.
            const qint64 t = speechTime(now);
            applyMouth(target, c.utterance->mouthAt(t));
            target[Channel::BodyY] -= Timeline::floatRise(t, c.utterance->durationMs);
            const Timeline::TalkingHead head = Timeline::talkingHead(t, c.utterance->durationMs);
            target[Channel::HeadNod] += head.nod;
            target[Channel::HeadTilt] += head.tilt;
        }
    }
    if (m_blendStart >= 0 && now - m_blendStart >= kBlendMs)
        m_blendStart = -1;
    if (m_blendStart >= 0)
        m_repeats = false; // a blended frame is not the loop's own
    return blendedAt(target, now);
}

// Changes no state, so nextOpeningFrame() can ask about a moment that has not come yet.
Pose Performer::blendedAt(const Pose &target, qint64 now) const
{
    if (m_blendStart < 0 || now - m_blendStart >= kBlendMs)
        return target;
    return Pose::blend(m_blendFrom, target,
                       Timeline::ease(Easing::InOut, float(now - m_blendStart) / kBlendMs),
                       m_file.skeleton());
}

// Sets m_repeats as well as returning the pose. If the local time is 530 at t = 1730, a grid of 40
// takes off 530 % 40 = 10 and samples at 1720.
Pose Performer::sampleOnGrid(const Animation &animation, qint64 t, qint64 grid, Timeline::Life life)
{
    const qint64 local = Timeline::localTime(animation, t);
    m_repeats = grid > 0 && animation.loops && t >= Timeline::repeatsFrom(animation);
    // The end of a one-off is shown exactly; it is what the genie holds afterwards. Sampled on
    // the animation's own running time, not the wrapped one: parts that lag must wrap later.
    if (grid <= 0 || local >= animation.durationMs())
        return Timeline::sample(animation, t, life);
    return Timeline::sample(animation, t - local % grid, life);
}

std::optional<Pose> Performer::nextOpeningFrame() const
{
    if (!m_current || m_gridMs <= 0)
        return std::nullopt;
    const Current &c = *m_current;
    const qint64 now = m_clock.nowMs();
    if (c.step >= c.steps.size() || now < c.stepStart || now - c.stepStart >= m_gridMs)
        return std::nullopt;
    const Animation &a = *c.steps.at(c.step);
    // An animation no longer than one grid step has no second frame to show early.
    if (a.durationMs() <= m_gridMs)
        return std::nullopt;
    return blendedAt(Timeline::sample(a, m_gridMs, Timeline::Life::Performing), c.stepStart + m_gridMs);
}

// A step comes before an idle run, and a bare blend comes last; its start is already -1 when there
// is none.
qint64 Performer::frameOriginMs() const
{
    if (m_current && m_current->step < m_current->steps.size())
        return m_current->stepStart;
    if (m_idleRun && !m_current)
        return m_idleRun->start;
    return m_blendStart;
}

qint64 Performer::frameGridMs() const
{
    if (!isIdling())
        return m_gridMs;
    // isIdling() guarantees that m_idleRun is set.
    return m_idleRun->animation->loops ? 2 * m_idleGridMs : m_idleGridMs;
}

bool Performer::isMoving() const
{
    return m_current.has_value() || !m_queue.empty() || m_blendStart >= 0 || m_idleRun.has_value();
}

std::optional<qint64> Performer::nextWakeMs() const
{
    std::optional<qint64> wake;
    if (m_balloonHideAt >= 0)
        wake = m_balloonHideAt;
    // A negative nextAt() sets no wake time. Otherwise the earlier of balloon and idle moment
    // wins.
    if (m_visible && !isBusy() && !m_idleRun && m_idle.nextAt() >= 0)
        wake = std::min(wake.value_or(m_idle.nextAt()), m_idle.nextAt());
    return wake;
}

void Performer::live(qint64 now)
{
    if (m_current || !m_queue.empty() || !m_visible) {
        m_idleRun.reset();
        // While hidden, the idle wait starts afresh at each update, so none of it has run down
        // when the genie appears.
        if (!m_visible)
            m_idle.reset(now);
        return;
    }
    if (m_idleRun) {
        const Animation &a = *m_idleRun->animation;
        // A looping idle animation ends only when a request arrives or the genie is hidden.
        if (a.loops || now - m_idleRun->start < a.durationMs())
            return;
        m_held = Timeline::sample(a, a.durationMs(), Timeline::Life::Idling);
        m_idleRun.reset();
    }
    if (const Animation *a = m_idle.due(now)) {
        // A pose left for its family's "...Return" is taken back by that, not dropped in a blink.
        const Animation *back = m_lastPlayed ? m_file.find(m_lastPlayed->returnsTo) : nullptr;
        if (back && m_held != Pose::rest())
            a = back;
        // Cleared so that the return is tried once; later idle moments play as picked.
        m_lastPlayed = nullptr;
        m_idleRun = IdleRun{a, now};
        setBlendFrom(now);
    }
}

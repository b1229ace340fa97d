// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/idlelife.h"
#include "core/character/performer.h"
#include "support/performerfixture.h"

#include <QTest>

// A small character: appearing 300 ms, a wave 1000 ms, three idle moments, a yawn of 1500 ms, a
// sleep that loops every second after its first half second, and a look that its return takes back.
static const char kFixture[] =
    R"({"format":"lampa-character","version":1,"name":"Genie","frame":{"width":200,"height":200},
"animations":[
 {"name":"Show","keyframes":[{"t":0,"pose":{"opacity":0}},{"t":300,"pose":{"opacity":1}}]},
 {"name":"Wave","keyframes":[{"t":0},{"t":500,"pose":{"rightShoulder":120}},{"t":1000,"pose":{"rightShoulder":0}}]},
 {"name":"Blink","keyframes":[{"t":0},{"t":200,"pose":{"lidLeft":1,"lidRight":1}},{"t":400,"pose":{"lidLeft":0,"lidRight":0}}]},
 {"name":"Idle1_1","keyframes":[{"t":0},{"t":500,"pose":{"scale":1.05}},{"t":1000,"pose":{"scale":1}}]},
 {"name":"Idle1_2","keyframes":[{"t":0},{"t":500,"pose":{"gazeX":1}},{"t":1000,"pose":{"gazeX":0}}]},
 {"name":"Idle3_1","keyframes":[{"t":0},{"t":700,"pose":{"mouthOpen":1}},{"t":1500,"pose":{"mouthOpen":0}}]},
 {"name":"Idle3_2","loop":true,"loopFrom":500,"keyframes":[{"t":0},{"t":500,"pose":{"sleep":1,"lidLeft":1,"lidRight":1}},{"t":1500,"pose":{"sleep":2}}]},
 {"name":"Hide","hides":true,"keyframes":[{"t":0},{"t":400,"pose":{"opacity":0}}]},
 {"name":"LookLeft","returnsTo":"LookLeftReturn","keyframes":[{"t":0},{"t":600,"pose":{"gazeX":-1}}]},
 {"name":"LookLeftReturn","keyframes":[{"t":0,"pose":{"gazeX":-1}},{"t":800,"pose":{"gazeX":0}}]}
]})";

class TestIdleLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void scheduleFromQuietToSleep();
    void stillBetweenMoments_data();
    void stillBetweenMoments();
    void requestCutsIdleAtOnce_data();
    void requestCutsIdleAtOnce();
    void heldPoseIsTakenBackFirst_data();
    void heldPoseIsTakenBackFirst();

private:
    // Drives the performer the way the stage does: frames while it moves, a wake-up timer while
    // it is still. step() makes one update and says whether it came from the wake-up timer;
    // live() steps until the time given and counts those.
    bool step(qint64 untilMs);
    int live(qint64 untilMs);
    void showAndSettle();

    std::unique_ptr<PerformerFixture> m_f;
    qint64 m_quietFrom = 0;
};

void TestIdleLife::init()
{
    m_f = std::make_unique<PerformerFixture>(kFixture);
    QVERIFY(m_f->performer);
}

void TestIdleLife::cleanup()
{
    m_f.reset();
}

bool TestIdleLife::step(qint64 untilMs)
{
    const bool still = !m_f->performer->isMoving();
    if (still) {
        const auto wake = m_f->performer->nextWakeMs();
        m_f->clock.setMs(wake ? std::clamp(*wake, m_f->clock.nowMs(), untilMs) : untilMs);
    } else {
        m_f->clock.setMs(std::min(untilMs, m_f->clock.nowMs() + 33));
    }
    m_f->performer->update();
    return still;
}

int TestIdleLife::live(qint64 untilMs)
{
    int stillUpdates = 0;
    while (m_f->clock.nowMs() < untilMs)
        stillUpdates += step(untilMs) ? 1 : 0;
    return stillUpdates;
}

void TestIdleLife::showAndSettle()
{
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->update();
    live(1000 + 300 + Performer::kBlendMs + 100);
    QVERIFY(!m_f->performer->isBusy());
    // Quiet began when the appearing ended.
    m_quietFrom = 1000 + 300;
    m_f->log->clear();
}

void TestIdleLife::scheduleFromQuietToSleep()
{
    IdleLife idle(*m_f->file, 7);
    idle.reset(5000);
    QCOMPARE(idle.nextAt(), 5000 + IdleLife::kFirstAfterMs);
    QVERIFY(!idle.due(5000 + IdleLife::kFirstAfterMs - 1));

    QStringList names;
    QVector<qint64> times;
    for (int guard = 0; guard < 1000 && idle.nextAt() >= 0; ++guard) {
        const qint64 at = idle.nextAt();
        const Animation *a = idle.due(at);
        QVERIFY(a);
        names << a->name;
        times << at;
    }
    QVERIFY(idle.asleep());
    QVERIFY(!idle.due(5000 + 3600 * 1000));
    QVERIFY(names.size() >= 4);
    // Moments until two minutes of quiet, spaced by their length and a pause, never one twice
    // running; then the yawn, straight into sleep.
    QCOMPARE(names.mid(names.size() - 2), (QStringList{"Idle3_1", "Idle3_2"}));
    QVERIFY(times.at(names.size() - 2) >= 5000 + IdleLife::kSleepAfterMs);
    QCOMPARE(times.last() - times.at(times.size() - 2), m_f->file->find("Idle3_1")->durationMs());
    QCOMPARE(times.first(), 5000 + IdleLife::kFirstAfterMs);
    for (int i = 0; i + 2 < names.size(); ++i) {
        QVERIFY2(names.at(i) == "Blink" || names.at(i).startsWith("Idle1_"), qPrintable(names.at(i)));
        if (i > 0)
            QVERIFY2(names.at(i) != names.at(i - 1), qPrintable(names.join(' ')));
        const qint64 gap = times.at(i + 1) - times.at(i) - m_f->file->find(names.at(i))->durationMs();
        QVERIFY2(gap >= IdleLife::kMinGapMs && gap <= IdleLife::kMaxGapMs, qPrintable(QString::number(gap)));
    }
}

void TestIdleLife::stillBetweenMoments_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void TestIdleLife::stillBetweenMoments()
{
    QFETCH(bool, hide);
    showAndSettle();
    if (hide) {
        m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Hide"));
        live(m_f->clock.nowMs() + 400 + Performer::kBlendMs + 100);
        QVERIFY(!m_f->performer->isVisible());
        m_f->log->clear();
    }
    const Pose still = m_f->performer->pose();
    const qint64 from = m_f->clock.nowMs();
    bool moved = false;
    int stillUpdates = 0;
    // A hundred seconds, and then two more frame by frame to see whatever the last wake-up began.
    while (m_f->clock.nowMs() < from + 102'000) {
        const bool first = m_f->clock.nowMs() < from + 100'000;
        const bool wokeUp = step(first ? from + 100'000 : m_f->clock.nowMs() + 33);
        stillUpdates += first && wokeUp ? 1 : 0;
        moved = moved || m_f->performer->pose() != still;
        if (!m_f->performer->isMoving()) {
            // Between moments the genie stands exactly as before, and the wake-up is ahead.
            QCOMPARE(m_f->performer->pose(), still);
            if (const auto wake = m_f->performer->nextWakeMs())
                QVERIFY(*wake > m_f->clock.nowMs());
        }
    }
    if (hide) {
        QVERIFY(!moved);
        QVERIFY(!m_f->performer->nextWakeMs());
    } else {
        QVERIFY(moved);
        // A few wake-ups for 100 s of idle life, not a timer running all along.
        QVERIFY2(stillUpdates < 40, qPrintable(QString::number(stillUpdates)));
    }
    // Idle life is never a request: nothing of it is logged.
    QCOMPARE(m_f->log->lines("lampa.character.queue"), QStringList());
    QCOMPARE(m_f->log->lines("lampa.character.requests"), QStringList());
}

void TestIdleLife::requestCutsIdleAtOnce_data()
{
    QTest::addColumn<qint64>("quietMs");
    QTest::addColumn<bool>("asleep");
    QTest::newRow("before idle life begins") << qint64(5'000) << false;
    QTest::newRow("during the first idle moment") << IdleLife::kFirstAfterMs + 300 << false;
    // Sleep begins with the first moment due after the long quiet, then a yawn: time for both.
    QTest::newRow("after a long quiet, asleep")
        << IdleLife::kSleepAfterMs + IdleLife::kMaxGapMs + 15'000 << true;
}

void TestIdleLife::requestCutsIdleAtOnce()
{
    QFETCH(qint64, quietMs);
    QFETCH(bool, asleep);
    showAndSettle();
    live(m_quietFrom + quietMs);
    QCOMPARE(m_f->performer->pose()[Channel::Sleep] > 0.5f, asleep);
    const Pose before = m_f->performer->pose();

    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    QCOMPARE(m_f->log->lines("lampa.character.queue"), QStringList{"start Play \"Wave\""});
    // It moves on from where idle life left it, without a jump.
    QVERIFY(m_f->performer->pose().distance(before) < 1e-3f);
    const qint64 start = m_f->clock.nowMs();
    live(start + 1000 + 40);
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"start Play \"Wave\"", "end Play \"Wave\""}));
    QCOMPARE(m_f->performer->pose()[Channel::Sleep], 0.0f);
    // Quiet starts again when the request ends (seen at the next frame, 33 ms at most later).
    QVERIFY(!m_f->performer->isMoving());
    const auto wake = m_f->performer->nextWakeMs();
    QVERIFY(wake);
    QVERIFY2(*wake >= start + 1000 + IdleLife::kFirstAfterMs &&
                 *wake <= start + 1000 + 33 + IdleLife::kFirstAfterMs,
             qPrintable(QString::number(*wake - start)));
}

void TestIdleLife::heldPoseIsTakenBackFirst_data()
{
    QTest::addColumn<QString>("animation");
    QTest::addColumn<bool>("held");
    QTest::newRow("a look, left for its return") << "LookLeft" << true;
    QTest::newRow("a wave, back at rest") << "Wave" << false;
}

void TestIdleLife::heldPoseIsTakenBackFirst()
{
    QFETCH(QString, animation);
    QFETCH(bool, held);
    showAndSettle();
    m_f->performer->enqueue(Request::Kind::Play, animation);
    m_f->performer->update();
    const qint64 start = m_f->clock.nowMs();
    live(start + 1000 + 40);
    QVERIFY(!m_f->performer->isBusy());
    QCOMPARE(m_f->performer->pose()[Channel::GazeX], held ? -1.0f : 0.0f);
    // Still held until idle life begins, then the family's return brings it back smoothly.
    const auto wake = m_f->performer->nextWakeMs();
    QVERIFY(wake);
    live(*wake - 50);
    QCOMPARE(m_f->performer->pose()[Channel::GazeX], held ? -1.0f : 0.0f);
    live(*wake + 400);
    if (held) {
        const float halfway = m_f->performer->pose()[Channel::GazeX];
        QVERIFY2(halfway > -0.95f && halfway < -0.05f, qPrintable(QString::number(halfway)));
        live(*wake + 1000);
        QCOMPARE(m_f->performer->pose(), Pose::rest());
    }
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"start Play \"" + animation + "\"", "end Play \"" + animation + "\""}));
}

QTEST_GUILESS_MAIN(TestIdleLife)
#include "tst_idlelife.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/performer.h"
#include "core/character/timeline.h"
#include "support/performerfixture.h"

#include <QTest>

// A small character: appearing takes 300 ms, waving 1000 ms, a spin loops every 400 ms after its
// first 200, hiding takes 400 ms.
static const char kFixture[] =
    R"({"format":"lampa-character","version":1,"name":"Genie","frame":{"width":200,"height":200},
"animations":[
 {"name":"Show","keyframes":[{"t":0,"pose":{"opacity":0}},{"t":300,"pose":{"opacity":1}}]},
 {"name":"Wave","keyframes":[{"t":0},{"t":500,"pose":{"rightShoulder":120}},{"t":1000,"pose":{"rightShoulder":0}}]},
 {"name":"Spin","loop":true,"loopFrom":200,"keyframes":[{"t":0},{"t":200,"pose":{"scaleX":0}},{"t":600,"pose":{"scaleX":1}}]},
 {"name":"Hide","hides":true,"keyframes":[{"t":0},{"t":400,"pose":{"opacity":0}}]}
]})";

// Each test queues requests on a Performer, moves a hand-driven clock forward and then checks the
// log, the pose and the balloon. Nothing happens between updates: time passes when the clock is
// advanced or set, and update() lets the performer act on it. The log category
// "lampa.character.queue" records the start, end or drop of a request, while warnings go to
// "lampa.character". The expected times count from 1000, so a Show requested at the outset ends at
// 1300.
class TestPerformer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void performsInOrderOneAfterAnother();
    void requestMadeDuringAnotherWaits();
    void stopDropsQueuedAndCutsCurrent_data();
    void stopDropsQueuedAndCutsCurrent();
    void namesFoundWithoutCase();
    void unknownNameIsSkippedAndQueueGoesOn();
    void loopPlaysOnUntilSomethingWaits();
    void speechRevealsWordsAndClosesBalloon();
    void emptySpeechEndsAtOnce();
    void hiddenUntilNextRequestBringsItBack();
    void stillWhenNothingToDo();
    void loopFramesComeRoundAgain();

private:
    // untilMs is a point on the fixture's clock, not a duration. If that time is already reached,
    // nothing runs, not even one update().
    void run(qint64 untilMs, qint64 stepMs = 20);

    std::unique_ptr<PerformerFixture> m_f;
};

// Qt Test calls this before each test function and each data row, so no queue, log or clock time
// carries over from one to the next.
void TestPerformer::init()
{
    m_f = std::make_unique<PerformerFixture>(kFixture);
    QVERIFY(m_f->performer);
}

void TestPerformer::cleanup()
{
    m_f.reset();
}

void TestPerformer::run(qint64 untilMs, qint64 stepMs)
{
    while (m_f->clock.nowMs() < untilMs) {
        // The last step is cut short to land exactly on untilMs: from 1800 to 2290, 24 steps of 20
        // reach 2280 and a step of 10 does the rest. Tests that check the moment before and the
        // moment of a change depend on this.
        m_f->clock.advance(std::min(stepMs, untilMs - m_f->clock.nowMs()));
        m_f->performer->update();
    }
}

void TestPerformer::performsInOrderOneAfterAnother()
{
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->enqueue(Request::Kind::Speak, QStringLiteral("Hallo, and wellcome"));
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    // Starts the Show at the present clock time. Without this call the first update would come
    // from run(), 20 ms later, and all that follows would shift with it.
    m_f->performer->update();
    run(20000);
    const QStringList expected = {"start Show",
                                  "end Show",
                                  "start Play \"Wave\"",
                                  "end Play \"Wave\"",
                                  "start Speak \"Hallo, and wellcome\"",
                                  "end Speak \"Hallo, and wellcome\"",
                                  "start Play \"Wave\"",
                                  "end Play \"Wave\""};
    QCOMPARE(m_f->log->lines("lampa.character.queue"), expected);
    QVERIFY(!m_f->performer->isBusy());
}

// The first wave runs from 1300 to 2300, and the second is asked for at 1800. Nothing may be
// logged up to 2290; at 2300 the end of one and the start of the other come in the same update.
void TestPerformer::requestMadeDuringAnotherWaits()
{
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->update();
    run(1300); // Show done
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    run(1800);
    m_f->log->clear();
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    run(2290);
    QCOMPARE(m_f->log->lines("lampa.character.queue"), QStringList());
    QVERIFY(m_f->performer->pose()[Channel::RightShoulder] > 0); // the first wave is still under way
    run(2300);
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"end Play \"Wave\"", "start Play \"Wave\""}));
}

void TestPerformer::stopDropsQueuedAndCutsCurrent_data()
{
    QTest::addColumn<QString>("current");
    QTest::newRow("cuts an animation") << "Wave";
    QTest::newRow("cuts a looping animation") << "Spin";
    QTest::newRow("cuts speech") << "";
}

void TestPerformer::stopDropsQueuedAndCutsCurrent()
{
    QFETCH(QString, current);
    m_f->performer->enqueue(Request::Kind::Show, {});
    // No update() comes before this, so the Show may start as late as 1020 and end at 1320.
    // Running to 1400 leaves the queue idle before the request to be cut is made.
    run(1400);
    const QString describe = current.isEmpty() ? QStringLiteral("Speak \"one two three four five\"")
                                               : QStringLiteral("Play \"%1\"").arg(current);
    if (current.isEmpty())
        m_f->performer->enqueue(Request::Kind::Speak, QStringLiteral("one two three four five"));
    else
        m_f->performer->enqueue(Request::Kind::Play, current);
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->enqueue(Request::Kind::Speak, QStringLiteral("later"));
    // The current request must still be under way here, about 300 ms in: Wave lasts 1000 ms, and
    // Spin's first turn ends 600 ms after its start.
    run(1700);
    m_f->log->clear();
    m_f->performer->stop();
    // The drops are logged by stop() itself, with no update() in between: the current request
    // first, then the waiting ones in queue order. A request cut short is logged as "drop", not
    // "end".
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"drop " + describe, "drop Play \"Wave\"", "drop Speak \"later\""}));
    QVERIFY(!m_f->performer->balloon().shown);
    // The next request starts at once, without the clock moving.
    m_f->log->clear();
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    QCOMPARE(m_f->log->lines("lampa.character.queue"), QStringList{"start Play \"Wave\""});
    // Exactly the 1000 ms of a Wave that started at 1700, so a start delayed by even one step
    // would leave the "end" line missing.
    run(2700);
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"start Play \"Wave\"", "end Play \"Wave\""}));
    QVERIFY(m_f->performer->pose().distance(Pose::rest()) < 1e-3f);
}

void TestPerformer::namesFoundWithoutCase()
{
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("wAVE"));
    m_f->performer->update();
    run(1400 + 1000);
    const QStringList lines = m_f->log->lines("lampa.character.queue");
    // The log repeats the name as it was requested, not as the character file spells it.
    QCOMPARE(lines.value(0), QStringLiteral("start Play \"wAVE\""));
    QVERIFY(lines.contains(QStringLiteral("end Play \"wAVE\"")));
    QVERIFY(m_f->log->lines("lampa.character").isEmpty()); // no warning
}

void TestPerformer::unknownNameIsSkippedAndQueueGoesOn()
{
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Moonwalk"));
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    // A single update() goes through the unknown request and on to the next one, so a bad name
    // costs no time. It still gets its start and end lines, and one warning that names it.
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"start Play \"Moonwalk\"", "end Play \"Moonwalk\"", "start Play \"Wave\""}));
    QCOMPARE(m_f->log->lines("lampa.character").size(), 1);
    QVERIFY(m_f->log->lines("lampa.character").constFirst().contains(QStringLiteral("Moonwalk")));
}

// A loop with nothing queued behind it goes on. Once a request waits, the loop finishes its
// current turn first, so that it ends on a whole cycle.
void TestPerformer::loopPlaysOnUntilSomethingWaits()
{
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Spin"));
    m_f->performer->update();
    run(1300);        // Show ends, Spin starts at 1300
    // 5000 ms is itself the end of a turn (200 + 12 * 400), and it has passed before Wave is
    // queued. The spin therefore plays one more full turn, up to 200 + 13 * 400 = 5400.
    run(1300 + 5000); // plays on and on
    QVERIFY(m_f->performer->isBusy());
    QVERIFY(m_f->performer->isMoving());
    m_f->log->clear();
    // 5000 ms in: cycles of 400 after 200 end at 5400 ms into the spin.
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    run(1300 + 5390, 10);
    QCOMPARE(m_f->log->lines("lampa.character.queue"), QStringList());
    run(1300 + 5400, 10);
    QCOMPARE(m_f->log->lines("lampa.character.queue"),
             (QStringList{"end Play \"Spin\"", "start Play \"Wave\""}));
}

void TestPerformer::speechRevealsWordsAndClosesBalloon()
{
    const QString text = QStringLiteral("Hallo, and wellcome");
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->enqueue(Request::Kind::Speak, text);
    m_f->performer->update();
    run(1300);
    QVERIFY(m_f->performer->balloon().shown);
    QCOMPARE(m_f->performer->balloon().text, text);
    QCOMPARE(m_f->performer->balloon().revealed, 6); // "Hallo," and no more
    QCOMPARE(m_f->performer->balloon().wordStart, 0);
    int lastRevealed = 6;
    bool mouthMoved = false;
    while (m_f->performer->isBusy()) {
        run(m_f->clock.nowMs() + 20);
        // Revealed text may grow or stand still from one step to the next, but not shrink. It ends
        // at the full 19 characters.
        QVERIFY(m_f->performer->balloon().revealed >= lastRevealed);
        lastRevealed = m_f->performer->balloon().revealed;
        mouthMoved = mouthMoved || m_f->performer->pose()[Channel::MouthOpen] > 0.3f;
        // Makes the test fail instead of looping forever if the speech does not end.
        QVERIFY(m_f->clock.nowMs() < 10000);
    }
    QVERIFY(mouthMoved);
    QCOMPARE(lastRevealed, int(text.size()));
    QVERIFY(m_f->performer->balloon().shown); // stays a moment after the line
    QVERIFY(!m_f->performer->isMoving());
    // The wake time is a point on the clock, not a delay, so it can be set directly. The picture
    // is still while the balloon lingers, and this is what tells a caller to update again to close
    // it.
    const auto wake = m_f->performer->nextWakeMs();
    QVERIFY(wake);
    m_f->clock.setMs(*wake);
    m_f->performer->update();
    QVERIFY(!m_f->performer->balloon().shown);
    QVERIFY(!m_f->performer->nextWakeMs());
}

void TestPerformer::emptySpeechEndsAtOnce()
{
    m_f->performer->enqueue(Request::Kind::Speak, QString());
    m_f->performer->update();
    QCOMPARE(m_f->log->lines("lampa.character.queue"), (QStringList{"start Speak \"\"", "end Speak \"\""}));
    QVERIFY(!m_f->performer->balloon().shown);
}

void TestPerformer::hiddenUntilNextRequestBringsItBack()
{
    QVERIFY(!m_f->performer->isVisible());
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Hide"));
    // Show and Hide take 700 ms together. Even with the first update at 1020 they are over by
    // 1720.
    run(1800);
    QVERIFY(!m_f->performer->isVisible());
    run(5000);
    QVERIFY(!m_f->performer->isVisible());
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    QVERIFY(m_f->performer->isVisible());
    // It appears first: transparent at the start of the appearing, the wave only after it.
    run(5000 + 20);
    QVERIFY(m_f->performer->pose()[Channel::Opacity] < 0.5f);
    QCOMPARE(m_f->performer->pose()[Channel::RightShoulder], 0.0f);
    run(5000 + 300 + 500);
    // 500 ms into the wave the shoulder is at its keyframe of 120. The 300 ms before it are the
    // appearing, which the performer put in without a Show request.
    QVERIFY(m_f->performer->pose()[Channel::RightShoulder] > 100.0f);
}

void TestPerformer::stillWhenNothingToDo()
{
    QVERIFY(!m_f->performer->isMoving());
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    // A request that is merely queued already counts as movement, before any update(), so a caller
    // that watches isMoving() knows it has work to do.
    QVERIFY(m_f->performer->isMoving());
    // Start time, appearing, wave and the blend after it, plus 40 ms to cover the first update
    // coming one step late.
    run(1000 + 300 + 1000 + Performer::kBlendMs + 40);
    QVERIFY(!m_f->performer->isBusy());
    QVERIFY(!m_f->performer->isMoving());
    QVERIFY(!m_f->performer->nextWakeMs());
}


void TestPerformer::loopFramesComeRoundAgain()
{
    m_f->performer->setFrameGridMs(30, 60);
    m_f->performer->enqueue(Request::Kind::Show, {});
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Spin"));
    m_f->performer->update();
    run(1300); // Spin starts at 1300, its loop at 1500, 400 ms a cycle
    const Animation &spin = *m_f->file->find(QStringLiteral("Spin"));

    // Before the loop and while blending in from the Show, nothing comes round again.
    m_f->clock.setMs(1300 + 100);
    m_f->performer->update();
    QVERIFY(!m_f->performer->poseRepeats());

    // Nor on the loop's first turn, while the parts that lag and the float come in.
    m_f->clock.setMs(1500 + 50);
    m_f->performer->update();
    QVERIFY(!m_f->performer->poseRepeats());

    QList<Pose> seen;
    // Starts at 1 because the loop's first turn does not repeat yet, as checked above.
    for (int cycle = 1; cycle < 5; ++cycle) {
        for (qint64 into = 0; into < 400; into += 7) {
            // Ticks come a little late, and by a different amount each cycle.
            const qint64 jitter = (cycle * 3 + into) % 5;
            m_f->clock.setMs(1500 + cycle * 400 + into + jitter);
            m_f->performer->update();
            QVERIFY(m_f->performer->poseRepeats());
            const qint64 local = 200 + (into + jitter) % 400;
            const qint64 sinceStart = 200 + cycle * 400 + into + jitter;
            // The grid is counted on the animation's own time, not on the time since the start.
            // With cycle 1 and into 14, jitter is 2, local 216 and sinceStart 616, so the pose is
            // that of 610. Just after the loop point the grid point lies in the turn before: local
            // 207 with sinceStart 607 gives 580.
            QCOMPARE(m_f->performer->pose(), Timeline::sample(spin, sinceStart - local % 30));
            if (!seen.contains(m_f->performer->pose()))
                seen.append(m_f->performer->pose());
        }
    }
    // Four cycles of ticks at odd moments show no more pictures than one cycle of grid points.
    QVERIFY2(seen.size() <= 400 / 30 + 1, qPrintable(QString::number(seen.size())));

    // A one-off ends on its very last pose, not the grid point before it.
    m_f->performer->stop();
    m_f->performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_f->performer->update();
    const qint64 waveStart = m_f->clock.nowMs();
    run(waveStart + 995, 5);
    QVERIFY(!m_f->performer->poseRepeats());
    // 995 falls back to the grid point 990.
    QCOMPARE(m_f->performer->pose(), Timeline::sample(*m_f->file->find(QStringLiteral("Wave")), 990));
    run(waveStart + 1200, 5);
    // Wave's length of 1000 is not on the grid. Held to grid points it would stop at 990, short of
    // the keyframe that brings the shoulder back to 0.
    QCOMPARE(m_f->performer->pose()[Channel::RightShoulder], 0.0f);
}

QTEST_GUILESS_MAIN(TestPerformer)
#include "tst_performer.moc"

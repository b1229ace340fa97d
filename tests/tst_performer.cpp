#include "core/character/performer.h"
#include "core/character/timeline.h"
#include "support/logcapture.h"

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
    void run(qint64 untilMs, qint64 stepMs = 20);

    std::optional<CharacterFile> m_file;
    ManualClock m_clock;
    std::unique_ptr<Performer> m_performer;
    std::unique_ptr<LogCapture> m_log;
};

void TestPerformer::init()
{
    auto result = CharacterFile::parse(kFixture);
    QVERIFY2(result.file, qPrintable(result.error));
    m_file = std::move(result.file);
    m_clock.setMs(1000);
    m_performer = std::make_unique<Performer>(*m_file, m_clock);
    m_log = std::make_unique<LogCapture>();
}

void TestPerformer::cleanup()
{
    m_log.reset();
    m_performer.reset();
}

void TestPerformer::run(qint64 untilMs, qint64 stepMs)
{
    while (m_clock.nowMs() < untilMs) {
        m_clock.advance(std::min(stepMs, untilMs - m_clock.nowMs()));
        m_performer->update();
    }
}

void TestPerformer::performsInOrderOneAfterAnother()
{
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->enqueue(Request::Kind::Speak, QStringLiteral("Hallo, and wellcome"));
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    run(20000);
    const QStringList expected = {"start Show",
                                  "end Show",
                                  "start Play \"Wave\"",
                                  "end Play \"Wave\"",
                                  "start Speak \"Hallo, and wellcome\"",
                                  "end Speak \"Hallo, and wellcome\"",
                                  "start Play \"Wave\"",
                                  "end Play \"Wave\""};
    QCOMPARE(m_log->lines("lampa.character.queue"), expected);
    QVERIFY(!m_performer->isBusy());
}

void TestPerformer::requestMadeDuringAnotherWaits()
{
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->update();
    run(1300); // Show done
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    run(1800);
    m_log->clear();
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    run(2290);
    QCOMPARE(m_log->lines("lampa.character.queue"), QStringList());
    QVERIFY(m_performer->pose()[Channel::RightShoulder] > 0); // the first wave is still under way
    run(2300);
    QCOMPARE(m_log->lines("lampa.character.queue"),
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
    m_performer->enqueue(Request::Kind::Show, {});
    run(1400);
    const QString describe = current.isEmpty() ? QStringLiteral("Speak \"one two three four five\"")
                                               : QStringLiteral("Play \"%1\"").arg(current);
    if (current.isEmpty())
        m_performer->enqueue(Request::Kind::Speak, QStringLiteral("one two three four five"));
    else
        m_performer->enqueue(Request::Kind::Play, current);
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->enqueue(Request::Kind::Speak, QStringLiteral("later"));
    run(1700);
    m_log->clear();
    m_performer->stop();
    QCOMPARE(m_log->lines("lampa.character.queue"),
             (QStringList{"drop " + describe, "drop Play \"Wave\"", "drop Speak \"later\""}));
    QVERIFY(!m_performer->balloon().shown);
    // The next request starts at once, without the clock moving.
    m_log->clear();
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    QCOMPARE(m_log->lines("lampa.character.queue"), QStringList{"start Play \"Wave\""});
    run(2700);
    QCOMPARE(m_log->lines("lampa.character.queue"),
             (QStringList{"start Play \"Wave\"", "end Play \"Wave\""}));
    QVERIFY(m_performer->pose().distance(Pose::rest()) < 1e-3f);
}

void TestPerformer::namesFoundWithoutCase()
{
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("wAVE"));
    m_performer->update();
    run(1400 + 1000);
    const QStringList lines = m_log->lines("lampa.character.queue");
    QCOMPARE(lines.value(0), QStringLiteral("start Play \"wAVE\""));
    QVERIFY(lines.contains(QStringLiteral("end Play \"wAVE\"")));
    QVERIFY(m_log->lines("lampa.character").isEmpty()); // no warning
}

void TestPerformer::unknownNameIsSkippedAndQueueGoesOn()
{
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Moonwalk"));
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    QCOMPARE(m_log->lines("lampa.character.queue"),
             (QStringList{"start Play \"Moonwalk\"", "end Play \"Moonwalk\"", "start Play \"Wave\""}));
    QCOMPARE(m_log->lines("lampa.character").size(), 1);
    QVERIFY(m_log->lines("lampa.character").constFirst().contains(QStringLiteral("Moonwalk")));
}

void TestPerformer::loopPlaysOnUntilSomethingWaits()
{
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Spin"));
    m_performer->update();
    run(1300);        // Show ends, Spin starts at 1300
    run(1300 + 5000); // plays on and on
    QVERIFY(m_performer->isBusy());
    QVERIFY(m_performer->isMoving());
    m_log->clear();
    // 5000 ms in: cycles of 400 after 200 end at 5400 ms into the spin.
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    run(1300 + 5390, 10);
    QCOMPARE(m_log->lines("lampa.character.queue"), QStringList());
    run(1300 + 5400, 10);
    QCOMPARE(m_log->lines("lampa.character.queue"),
             (QStringList{"end Play \"Spin\"", "start Play \"Wave\""}));
}

void TestPerformer::speechRevealsWordsAndClosesBalloon()
{
    const QString text = QStringLiteral("Hallo, and wellcome");
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->enqueue(Request::Kind::Speak, text);
    m_performer->update();
    run(1300);
    QVERIFY(m_performer->balloon().shown);
    QCOMPARE(m_performer->balloon().text, text);
    QCOMPARE(m_performer->balloon().revealed, 6); // "Hallo," and no more
    QCOMPARE(m_performer->balloon().wordStart, 0);
    int lastRevealed = 6;
    bool mouthMoved = false;
    while (m_performer->isBusy()) {
        run(m_clock.nowMs() + 20);
        QVERIFY(m_performer->balloon().revealed >= lastRevealed);
        lastRevealed = m_performer->balloon().revealed;
        mouthMoved = mouthMoved || m_performer->pose()[Channel::MouthOpen] > 0.3f;
        QVERIFY(m_clock.nowMs() < 10000);
    }
    QVERIFY(mouthMoved);
    QCOMPARE(lastRevealed, int(text.size()));
    QVERIFY(m_performer->balloon().shown); // stays a moment after the line
    QVERIFY(!m_performer->isMoving());
    const auto wake = m_performer->nextWakeMs();
    QVERIFY(wake);
    m_clock.setMs(*wake);
    m_performer->update();
    QVERIFY(!m_performer->balloon().shown);
    QVERIFY(!m_performer->nextWakeMs());
}

void TestPerformer::emptySpeechEndsAtOnce()
{
    m_performer->enqueue(Request::Kind::Speak, QString());
    m_performer->update();
    QCOMPARE(m_log->lines("lampa.character.queue"), (QStringList{"start Speak \"\"", "end Speak \"\""}));
    QVERIFY(!m_performer->balloon().shown);
}

void TestPerformer::hiddenUntilNextRequestBringsItBack()
{
    QVERIFY(!m_performer->isVisible());
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Hide"));
    run(1800);
    QVERIFY(!m_performer->isVisible());
    run(5000);
    QVERIFY(!m_performer->isVisible());
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    QVERIFY(m_performer->isVisible());
    // It appears first: transparent at the start of the appearing, the wave only after it.
    run(5000 + 20);
    QVERIFY(m_performer->pose()[Channel::Opacity] < 0.5f);
    QCOMPARE(m_performer->pose()[Channel::RightShoulder], 0.0f);
    run(5000 + 300 + 500);
    QVERIFY(m_performer->pose()[Channel::RightShoulder] > 100.0f);
}

void TestPerformer::stillWhenNothingToDo()
{
    QVERIFY(!m_performer->isMoving());
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    QVERIFY(m_performer->isMoving());
    run(1000 + 300 + 1000 + Performer::kBlendMs + 40);
    QVERIFY(!m_performer->isBusy());
    QVERIFY(!m_performer->isMoving());
    QVERIFY(!m_performer->nextWakeMs());
}


void TestPerformer::loopFramesComeRoundAgain()
{
    m_performer->setFrameGridMs(30, 60);
    m_performer->enqueue(Request::Kind::Show, {});
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Spin"));
    m_performer->update();
    run(1300); // Spin starts at 1300, its loop at 1500, 400 ms a cycle
    const Animation &spin = *m_file->find(QStringLiteral("Spin"));

    // Before the loop and while blending in from the Show, nothing comes round again.
    m_clock.setMs(1300 + 100);
    m_performer->update();
    QVERIFY(!m_performer->poseRepeats());

    // Nor on the loop's first turn, while the parts that lag and the float come in.
    m_clock.setMs(1500 + 50);
    m_performer->update();
    QVERIFY(!m_performer->poseRepeats());

    QList<Pose> seen;
    for (int cycle = 1; cycle < 5; ++cycle) {
        for (qint64 into = 0; into < 400; into += 7) {
            // Ticks come a little late, and by a different amount each cycle.
            const qint64 jitter = (cycle * 3 + into) % 5;
            m_clock.setMs(1500 + cycle * 400 + into + jitter);
            m_performer->update();
            QVERIFY(m_performer->poseRepeats());
            const qint64 local = 200 + (into + jitter) % 400;
            const qint64 sinceStart = 200 + cycle * 400 + into + jitter;
            QCOMPARE(m_performer->pose(), Timeline::sample(spin, sinceStart - local % 30));
            if (!seen.contains(m_performer->pose()))
                seen.append(m_performer->pose());
        }
    }
    // Four cycles of ticks at odd moments show no more pictures than one cycle of grid points.
    QVERIFY2(seen.size() <= 400 / 30 + 1, qPrintable(QString::number(seen.size())));

    // A one-off ends on its very last pose, not the grid point before it.
    m_performer->stop();
    m_performer->enqueue(Request::Kind::Play, QStringLiteral("Wave"));
    m_performer->update();
    const qint64 waveStart = m_clock.nowMs();
    run(waveStart + 995, 5);
    QVERIFY(!m_performer->poseRepeats());
    QCOMPARE(m_performer->pose(), Timeline::sample(*m_file->find(QStringLiteral("Wave")), 990));
    run(waveStart + 1200, 5);
    QCOMPARE(m_performer->pose()[Channel::RightShoulder], 0.0f);
}

QTEST_GUILESS_MAIN(TestPerformer)
#include "tst_performer.moc"

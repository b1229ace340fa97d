// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "ui/mainform.h"
#include "support/formservices.h"
#include "ui/balloon.h"
#include "ui/stage.h"
#include "ui/stageagent.h"
#include "core/drawing/posemotion.h"
#include "ui/stagecharacter.h"
#include "core/character/timeline.h"
#include "support/logcapture.h"
#include "support/manualgenie.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real character service: finding and loading the file, the request log, the genie's window,
// and the program's exit when the character cannot be loaded.
class TestStageAgent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadFailures_data();
    void loadFailures();
    void secondLoadOfAnIdIsRefused();
    void heldVoiceComesLater_data();
    void heldVoiceComesLater();
    void preloadStandsInForItsOwnFileOnly_data();
    void preloadStandsInForItsOwnFileOnly();
    void requestsAreLoggedAndPerformed();
    void placesTheGenieAndDragsIt_data();
    void placesTheGenieAndDragsIt();
    void framesOnlyWhileMoving();
    void tellsWhichRequestIsUnderWay();
    void idleMotionDrawnWhenItShows();
    void answersARequestAtOnce_data();
    void answersARequestAtOnce();
    void loopFramesKeptOnceAndLetGo();
    void keptFrameLooksLikeADrawnOne_data();
    void keptFrameLooksLikeADrawnOne();
    void goesUpWithItsFigure_data();
    void goesUpWithItsFigure();
    void programEndsWhenCharacterCannotLoad_data();
    void programEndsWhenCharacterCannotLoad();
    void closingTheWindowEndsTheProgramWithTheGenieShown();
};

static void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

static QByteArray shippedFile()
{
    QFile f(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestStageAgent::loadFailures_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::addColumn<QString>("characterId");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("missing") << QByteArray() << "Genie"
                             << QStringList{"\"Genie.acs\" was not found", "Searched:", "share/lampa"};
    QTest::newRow("syntax error") << QByteArray("{\n\"format\": }") << "Genie"
                                  << QStringList{"cannot be loaded", "line 2, column 11", "Searched:"};
    QTest::newRow("another character")
        << shippedFile() << "Merlin" << QStringList{"holds the character \"Genie\", not \"Merlin\""};
    QTest::newRow("animation without frames")
        << QByteArray(
               R"({"format":"lampa-character","version":1,"name":"Genie","frame":{"width":99,"height":99},)"
               R"("animations":[{"name":"Greet","keyframes":[]}]})")
        << "Genie" << QStringList{"animation \"Greet\" has no keyframes"};
}

void TestStageAgent::loadFailures()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, characterId);
    QFETCH(QStringList, mentions);
    QTemporaryDir root;
    if (!contents.isEmpty())
        writeFile(root.filePath(QStringLiteral("share/lampa/Genie.acs")), contents);
    StageAgent agent(root.filePath(QStringLiteral("bin")));
    try {
        agent.Characters().Load(characterId, QStringLiteral("Genie.acs"));
        QFAIL("Load did not fail");
    } catch (const AgentError &e) {
        for (const QString &m : mentions)
            QVERIFY2(e.message().contains(m), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(AgentError, agent.Characters().Item(characterId));
}

// The window keeps the pointer Item() gave it: a load under the same id, in any case, must not
// put another character in its place.
void TestStageAgent::secondLoadOfAnIdIsRefused()
{
    ManualGenie g;
    AgentCharacter *first = g.agent.Characters().Item(QStringLiteral("Genie"));
    try {
        g.agent.Characters().Load(QStringLiteral("GENIE"), QStringLiteral("Genie.acs"));
        QFAIL("the second load was taken");
    } catch (const AgentError &e) {
        QCOMPARE(e.message(), QStringLiteral("The character \"GENIE\" is already loaded."));
    }
    QCOMPARE(g.agent.Characters().Item(QStringLiteral("genie")), first);
    QCOMPARE(g.agent.character(QStringLiteral("Genie")), g.c);
    g.showAndSettle();
    QVERIFY(!g.c->performer().isBusy());
}

void TestStageAgent::heldVoiceComesLater_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("released by the first paint") << true;
    QTest::newRow("released by the time limit") << false;
}

// A held voice is not loaded before it is released, and is loaded even when nothing releases it.
void TestStageAgent::heldVoiceComesLater()
{
    QFETCH(bool, released);
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    agent.holdVoices();
    agent.Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    QElapsedTimer since;
    since.start();
    QTest::qWait(100);
    QVERIFY(!agent.voiceSettled());
    if (released)
        agent.startVoices();
    QTRY_VERIFY_WITH_TIMEOUT(agent.voiceSettled(), 20000);
    if (!released)
        QVERIFY(since.elapsed() >= StageAgent::kHoldLimitMs);
}

void TestStageAgent::preloadStandsInForItsOwnFileOnly_data()
{
    QTest::addColumn<QString>("preloaded"); // under the program's root
    QTest::addColumn<QByteArray>("preloadedContents");
    QTest::addColumn<QByteArray>("foundContents"); // what Load finds in share/lampa
    QTest::addColumn<QString>("failure");          // empty: Load succeeds
    QByteArray merlin = shippedFile();
    merlin.replace("\"name\": \"Genie\"", "\"name\": \"Merlin\"");
    QTest::newRow("the file Load finds") << "share/lampa/Genie.acs" << shippedFile() << shippedFile() << "";
    QTest::newRow("another file of that name") << "elsewhere/Genie.acs" << merlin << shippedFile() << "";
    QTest::newRow("the file Load finds, broken") << "share/lampa/Genie.acs" << QByteArray("{\n\"format\": }")
                                                 << QByteArray("{\n\"format\": }") << "line 2, column 11";
}

void TestStageAgent::preloadStandsInForItsOwnFileOnly()
{
    QFETCH(QString, preloaded);
    QFETCH(QByteArray, preloadedContents);
    QFETCH(QByteArray, foundContents);
    QFETCH(QString, failure);
    QTemporaryDir root;
    writeFile(root.filePath(preloaded), preloadedContents);
    writeFile(root.filePath(QStringLiteral("share/lampa/Genie.acs")), foundContents);
    StageAgent agent(root.filePath(QStringLiteral("bin")));
    agent.usePreload(CharacterPreload(QFileInfo(root.filePath(preloaded)).absoluteFilePath()));
    try {
        agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
        QVERIFY2(failure.isEmpty(), "Load did not fail");
        QVERIFY(agent.character(QStringLiteral("Genie")));
    } catch (const AgentError &e) {
        QVERIFY2(!failure.isEmpty() && e.message().contains(failure), qPrintable(e.message()));
    }
}

void TestStageAgent::requestsAreLoggedAndPerformed()
{
    LogCapture log;
    auto *clock = new ManualClock;
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR), [clock] { return std::unique_ptr<Clock>(clock); });
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    AgentCharacter *c = agent.Characters().Item(QStringLiteral("genie"));
    c->setLanguageID(1033);
    c->Show();
    c->Play(QStringLiteral("gestureleft"));
    c->Speak(QStringLiteral("Say \"this\", then that"));
    c->setLeft(-12);
    c->setTop(250);
    c->Stop();
    QCOMPARE(log.lines("lampa.character.requests"),
             (QStringList{"Load \"Genie\" \"Genie.acs\"", "LanguageID 1033", "Show", "Play \"gestureleft\"",
                          "Speak \"Say \"this\", then that\"", "Left -12", "Top 250", "Stop"}));
    QCOMPARE(log.lines("lampa.character.queue"),
             (QStringList{"start Show", "drop Show", "drop Play \"gestureleft\"",
                          "drop Speak \"Say \"this\", then that\""}));
}

// Counts the moves a widget makes while it is on the screen.
class MovesWhileShown : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move && static_cast<QWidget *>(watched)->isVisible())
            ++count;
        return false;
    }
};

void TestStageAgent::placesTheGenieAndDragsIt_data()
{
    QTest::addColumn<bool>("placedFirst");
    QTest::addColumn<bool>("upAtOnce"); // put up by the agent, not left to the event loop
    QTest::newRow("placed, then shown") << true << false;
    // As the window does it: the window must go up where it is placed, not go up and then move.
    QTest::newRow("shown, then placed") << false << false;
    QTest::newRow("shown, placed, put up at once") << false << true;
}

void TestStageAgent::placesTheGenieAndDragsIt()
{
    QFETCH(bool, placedFirst);
    QFETCH(bool, upAtOnce);
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    agent.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    MovesWhileShown moves;
    c->stage()->installEventFilter(&moves);
    if (!placedFirst)
        c->Show();
    c->setLeft(250);
    c->setTop(250);
    if (placedFirst)
        c->Show();
    if (upAtOnce) {
        agent.showWindowsNow();
        QVERIFY(c->stage()->isVisible());
    }
    QVERIFY(QTest::qWaitForWindowExposed(c->stage()));
    QCOMPARE(c->stage()->pos(), QPoint(250, 250));
    QCOMPARE(c->stage()->windowHandle()->position(), QPoint(250, 250));
    QCOMPARE(moves.count, 0);
    QCOMPARE(c->Left(), qint16(250));
    QCOMPARE(c->Top(), qint16(250));
    QVERIFY(c->stage()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(c->stage()->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(c->stage()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCOMPARE(c->stage()->focusPolicy(), Qt::NoFocus);

    const QPoint grab(c->stage()->width() / 2, c->stage()->height() / 2);
    QTest::mousePress(c->stage(), Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(40, -30)),
                     QPointF(c->stage()->mapToGlobal(grab + QPoint(40, -30))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(c->stage(), &move);
    QTest::mouseRelease(c->stage(), Qt::LeftButton, {}, grab + QPoint(40, -30));
    QCOMPARE(c->Left(), qint16(290));
    QCOMPARE(c->Top(), qint16(220));
}

void TestStageAgent::framesOnlyWhileMoving()
{
    ManualGenie genie;
    ManualClock *clock = genie.clock;
    StageCharacter *c = genie.c;
    QVERIFY(!c->framesRunning());
    c->Show();
    c->Speak(QStringLiteral("Hallo there"));
    QVERIFY(c->framesRunning());
    QTRY_VERIFY(c->stage()->isVisible());
    for (int i = 0; i < 2000 && c->performer().isBusy(); ++i) {
        clock->advance(StageCharacter::kFrameMs);
        c->tick();
        if (c->performer().balloon().shown)
            QVERIFY(c->balloon()->isVisible());
    }
    QVERIFY(!c->performer().isBusy());
    clock->advance(Performer::kBlendMs);
    c->tick();
    // Still, with only the balloon's closing to wait for.
    QVERIFY(!c->framesRunning());
    QVERIFY(c->balloon()->isVisible());
    clock->advance(Performer::kBalloonLingerMs);
    c->tick();
    QVERIFY(!c->balloon()->isVisible());
    QVERIFY(!c->framesRunning());
}

void TestStageAgent::tellsWhichRequestIsUnderWay()
{
    ManualGenie genie;
    genie.showAndSettle();
    StageCharacter *c = genie.c;
    QList<quint64> told;
    c->setPerformingObserver([&told](quint64 id) { told << id; });
    // An idle genie starts the first at once, before the call returns.
    const quint64 wave = c->Play(QStringLiteral("Wave")).id;
    QCOMPARE(told, QList<quint64>{wave});
    const quint64 line = c->Speak(QStringLiteral("Hallo there")).id;
    const quint64 sad = c->Play(QStringLiteral("Sad")).id;
    QCOMPARE(told, QList<quint64>{wave});
    for (int i = 0; i < 2000 && c->performer().currentId() != sad; ++i) {
        genie.clock->advance(StageCharacter::kFrameMs);
        c->tick();
    }
    QCOMPARE(told, (QList<quint64>{wave, line, sad}));
    c->Stop();
    QCOMPARE(told, (QList<quint64>{wave, line, sad, 0}));
    // Once a Stop has cut it short, nothing more is told until something new starts.
    genie.clock->advance(StageCharacter::kFrameMs);
    c->tick();
    QCOMPARE(told.size(), 4);
}

void TestStageAgent::idleMotionDrawnWhenItShows()
{
    ManualGenie genie;
    ManualClock *clock = genie.clock;
    StageCharacter *c = genie.c;
    genie.showAndSettle();
    QVERIFY(!c->performer().isBusy());

    // Straight to each idle moment: waiting the longest gap each time would reach the yawn.
    const auto untilNextMoment = [&] {
        const std::optional<qint64> wake = c->performer().nextWakeMs();
        QVERIFY(wake.has_value());
        clock->advance(std::max<qint64>(0, *wake - clock->nowMs()));
        c->tick();
    };
    int ticks = 0;
    int drawn = 0;
    for (int moment = 0; moment < 3; ++moment) {
        untilNextMoment();
        QVERIFY(c->performer().isIdling());
        for (int i = 0; i < 1000 && c->performer().isIdling(); ++i) {
            const Pose before = c->stage()->pose();
            clock->advance(StageCharacter::kFrameMs);
            c->tick();
            ++ticks;
            drawn += c->stage()->pose() == before ? 0 : 1;
            // What is on the screen never lags by a change that would show.
            QVERIFY(PoseMotion::pixels(c->stage()->pose(), c->performer().pose()) < StageCharacter::kIdleStepPx);
        }
        // The moment over, the genie stands exactly where it ended.
        QVERIFY(!c->performer().isIdling());
        QCOMPARE(c->stage()->pose(), c->performer().pose());
    }
    QVERIFY2(drawn > 10 && drawn < ticks * 9 / 10,
             qPrintable(QStringLiteral("%1 frames drawn in %2 ticks").arg(drawn).arg(ticks)));

    // A request in the middle of a moment is drawn by the finer step of what is asked of him, its
    // opening on every frame, and it ends drawn exactly.
    untilNextMoment();
    QVERIFY(c->performer().isIdling());
    clock->advance(StageCharacter::kFrameMs * 5);
    c->tick();
    c->Play(QStringLiteral("Wave"));
    for (int i = 0; i < 1000 && c->performer().isBusy(); ++i) {
        clock->advance(StageCharacter::kFrameMs);
        c->tick();
        QVERIFY(!c->performer().isIdling());
        QVERIFY(PoseMotion::pixels(c->stage()->pose(), c->performer().pose()) <
                StageCharacter::kPerformStepPx);
        // Its opening, the answer to whoever asked, is drawn frame by frame.
        if ((i + 1) * StageCharacter::kFrameMs < StageCharacter::kOpeningMs)
            QCOMPARE(c->stage()->pose(), c->performer().pose());
    }
    QVERIFY(!c->performer().isBusy());
    QCOMPARE(c->stage()->pose(), c->performer().pose());
}

void TestStageAgent::answersARequestAtOnce_data()
{
    QTest::addColumn<int>("framesBefore");
    QTest::newRow("from rest") << 0;
    QTest::newRow("cutting another short, as a preview does") << 12;
}

void TestStageAgent::answersARequestAtOnce()
{
    QFETCH(int, framesBefore);
    ManualGenie genie;
    StageCharacter *c = genie.c;
    // At start-up his window is not up yet: no frame is drawn ahead for nobody to see.
    c->Show();
    QVERIFY(!c->stage()->isVisible());
    QCOMPARE(c->stage()->pose(), c->performer().pose());
    genie.settle();
    QTRY_VERIFY(c->stage()->isVisible());
    if (framesBefore > 0) {
        c->Play(QStringLiteral("Sad"));
        for (int i = 0; i < framesBefore; ++i) {
            genie.clock->advance(StageCharacter::kFrameMs);
            c->tick();
        }
        c->Stop();
    }
    const Pose before = c->stage()->pose();
    c->Play(QStringLiteral("Wave"));
    // Before any time has passed, the genie already shows the first frame of his answer...
    QVERIFY(c->stage()->pose() != before);
    const Pose first = c->stage()->pose();
    // ...which is the frame the grid would have brought one step later, so nothing jumps.
    genie.clock->advance(StageCharacter::kFrameMs);
    c->tick();
    QCOMPARE(c->stage()->pose(), first);
    QCOMPARE(c->performer().pose(), first);
}

void TestStageAgent::programEndsWhenCharacterCannotLoad_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("missing") << QByteArray() << "\"Genie.acs\" was not found";
    QTest::newRow("truncated") << shippedFile().left(500) << "syntax error at line";
}

void TestStageAgent::programEndsWhenCharacterCannotLoad()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, mentions);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    const QString program = root.filePath(QStringLiteral("bin/lampa"));
    QVERIFY(QFile::copy(QStringLiteral(LAMPA_BINARY), program));
    if (!contents.isEmpty())
        writeFile(root.filePath(QStringLiteral("share/lampa/Genie.acs")), contents);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    p.setProcessEnvironment(env);
    p.start(program, {});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(mentions), qPrintable(err));
    QVERIFY2(err.contains(root.filePath(QStringLiteral("share/lampa"))), qPrintable(err));
}

void TestStageAgent::closingTheWindowEndsTheProgramWithTheGenieShown()
{
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR));
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    QVERIFY(c->stage()->isVisible());
    // The genie's windows must not keep the program running.
    bool timedOut = false;
    QTimer::singleShot(50, &form, [&form] { form.close(); });
    QTimer::singleShot(5000, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(3);
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!timedOut);
}

void TestStageAgent::loopFramesKeptOnceAndLetGo()
{
    ManualGenie genie;
    ManualClock *clock = genie.clock;
    StageCharacter *c = genie.c;
    genie.showAndSettle();
    QCOMPARE(c->stage()->keptFrames(), 0);

    // Ticks are due just after the animation's next grid point, however late this one came.
    c->Play(QStringLiteral("Hearing_1"));
    const qint64 origin = clock->nowMs();
    const int slack = StageCharacter::kTickAfterGridMs;
    QCOMPARE(c->frameDueInMs(), StageCharacter::kFrameMs + slack);
    for (const int late : {7, 0, 29, 15, 1}) {
        const qint64 into = clock->nowMs() - origin;
        const qint64 nextGridPoint = origin + (into / StageCharacter::kFrameMs + 1) * StageCharacter::kFrameMs;
        clock->advance(nextGridPoint + late - clock->nowMs());
        c->tick();
        QCOMPARE(c->frameDueInMs(), StageCharacter::kFrameMs - late + slack);
    }

    // Hearing_1 loops every 1600 ms after its first 500: its frames are drawn in the first cycle
    // and shown again after that.
    const qint64 start = origin;
    const auto playUntil = [&](qint64 ms) {
        while (clock->nowMs() < start + ms) {
            clock->advance(c->frameDueInMs());
            c->tick();
            // A loop's own frames are shown exactly; on the way in a change too small to see may wait.
            if (c->performer().poseRepeats())
                QCOMPARE(c->stage()->pose(), c->performer().pose());
        }
    };
    playUntil(2300);
    const int kept = c->stage()->keptFrames();
    QVERIFY2(kept > 20 && kept <= 1600 / StageCharacter::kFrameMs + 1, qPrintable(QString::number(kept)));
    playUntil(2300 + 3 * 1600);
    QCOMPARE(c->stage()->keptFrames(), kept);

    // Once the genie stands still, the loop's pictures go.
    c->Stop();
    for (int i = 0; i < 100 && c->framesRunning(); ++i) {
        clock->advance(StageCharacter::kFrameMs);
        c->tick();
    }
    QVERIFY(!c->framesRunning());
    QCOMPARE(c->stage()->keptFrames(), 0);
}

void TestStageAgent::keptFrameLooksLikeADrawnOne_data()
{
    QTest::addColumn<bool>("translucent");
    QTest::newRow("blended by a compositor") << true;
    QTest::newRow("cut to the figure") << false;
}

void TestStageAgent::keptFrameLooksLikeADrawnOne()
{
    QFETCH(bool, translucent);
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(loaded.file);
    const Animation *loop = loaded.file->find(QStringLiteral("Hearing_1"));
    QVERIFY(loop);
    const QSize frame(loaded.file->frameWidth(), loaded.file->frameHeight());
    const Pose first = Timeline::sample(*loop, 900);
    const Pose second = Timeline::sample(*loop, 1500);

    Stage drawn(frame, loaded.file->skeleton(), translucent);
    drawn.setPose(first);
    const QImage expected = drawn.grab().toImage();

    // Shown again from what was kept, over a different picture that filled more of the window.
    Stage kept(frame, loaded.file->skeleton(), translucent);
    kept.setPose(first, true);
    kept.setPose(Pose::rest());
    kept.setPose(second, true);
    kept.setPose(first, true);
    QCOMPARE(kept.keptFrames(), 2);
    QCOMPARE(kept.grab().toImage(), expected);
    QCOMPARE(kept.mask(), drawn.mask());
}

void TestStageAgent::goesUpWithItsFigure_data()
{
    keptFrameLooksLikeADrawnOne_data();
}

// A stage is drawn only once it goes up: the window must still be cut to the figure as it maps,
// and show the pose from its first paint.
void TestStageAgent::goesUpWithItsFigure()
{
    QFETCH(bool, translucent);
    const auto loaded = CharacterFile::load(QStringLiteral(LAMPA_DATA_DIR "/Genie.acs"));
    QVERIFY(loaded.file);
    const QSize frame(loaded.file->frameWidth(), loaded.file->frameHeight());
    const Pose wave = Timeline::sample(*loaded.file->find(QStringLiteral("Wave")), 1200);

    Stage drawn(frame, loaded.file->skeleton(), translucent);
    drawn.setPose(Pose::rest());
    drawn.setPose(wave);
    const QImage expected = drawn.grab().toImage();

    Stage stage(frame, loaded.file->skeleton(), translucent);
    stage.setPose(wave);
    stage.show();
    QCOMPARE(stage.mask(), drawn.mask());
    QVERIFY(QTest::qWaitForWindowExposed(&stage));
    QCOMPARE(stage.grab().toImage(), expected);

    // Never given a pose: up at rest.
    Stage resting(frame, loaded.file->skeleton(), translucent);
    resting.show();
    drawn.setPose(Pose::rest());
    QCOMPARE(resting.mask(), drawn.mask());
    QCOMPARE(resting.grab().toImage(), drawn.grab().toImage());
}

QTEST_MAIN(TestStageAgent)
#include "tst_stageagent.moc"

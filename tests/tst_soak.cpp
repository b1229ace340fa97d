// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "ui/mainform.h"
#include "support/formservices.h"
#include "core/sequence/catalogue.h"
#include "core/character/clock.h"
#include "ui/stageagent.h"
#include "ui/stagecharacter.h"
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"

#include <QFile>

#include <QHash>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// A full sequence played, cut short by Stop and played again, many times over on a fast clock:
// the queue performs or drops each request exactly once, and memory does not grow. LAMPA_SOAK_ROUNDS
// sets the number of rounds (200 for the long run; CI uses the default).
namespace {

// Counts the service's log per request text; nothing is kept beyond the counts of one round.
struct QueueTally
{
    QHash<QString, int> asked;   // lampa.character.requests: Play/Speak
    QHash<QString, int> started; // lampa.character.queue: start
    QHash<QString, int> ended;   // lampa.character.queue: end
    QHash<QString, int> dropped; // lampa.character.queue: drop
    int otherLines = 0;
    QStringList firstOthers;

    void clear() { *this = QueueTally(); }
};

QueueTally tally;

void other(const QString &line)
{
    if (++tally.otherLines <= 3)
        tally.firstOthers << line;
}

void countLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "");
    const auto rest = [&message](qsizetype from) { return message.mid(from); };
    if (category == QLatin1String("lampa.character.requests")) {
        if (message.startsWith(u"Play \"") || message.startsWith(u"Speak \""))
            ++tally.asked[message];
    } else if (category == QLatin1String("lampa.character.queue")) {
        if (message.startsWith(u"start "))
            ++tally.started[rest(6)];
        else if (message.startsWith(u"end "))
            ++tally.ended[rest(4)];
        else if (message.startsWith(u"drop "))
            ++tally.dropped[rest(5)];
        else
            other(message);
    } else if (type >= QtWarningMsg && category == QLatin1String("lampa.character")) {
        // Every entry names a real animation: the service has nothing to complain of but a
        // missing sound device, which only makes the voice silent.
        if (message.startsWith(u"no sound:"))
            return;
        other(category + QStringLiteral(": ") + message);
    }
}

// Memory the program holds: what the heap keeps free for later is handed back first, so that a
// round that happened to churn the pool threads' arenas does not read as growth.
qint64 residentKiB()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playStopRepeat();
};

void TestSoak::playStopRepeat()
{
    const int rounds = qEnvironmentVariableIsSet("LAMPA_SOAK_ROUNDS")
                           ? qEnvironmentVariableIntValue("LAMPA_SOAK_ROUNDS")
                           : 12;
    QVERIFY(rounds >= 5);
    QVERIFY(SettingsStore().write(SettingsStore::applicationName(), Introduction::sectionWritten(),
                                  Introduction::key(), QStringLiteral("False")));
    auto *clock = new ManualClock;
    StageAgent agent(QStringLiteral(LAMPA_DATA_DIR), [clock] { return std::unique_ptr<Clock>(clock); });
    TestForm testForm(agent);
    MainForm &form = testForm.form;
    const FormControls &ui = testForm.ui;
    form.Form_Load();
    form.show();
    StageCharacter *c = agent.character(QStringLiteral("Genie"));
    QVERIFY(c);
    // The voice module maps its libraries and voice data once; that is no growth of the rounds'.
    QTRY_VERIFY_WITH_TIMEOUT(agent.voiceSettled(), 20000);

    // Every entry's text is its own, so each request can be followed through the log.
    QStringList entries;
    for (int i = 0; i < SequenceEditor::maxEntries; ++i) {
        entries << (i % 3 ? QStringLiteral("Play: %1").arg(Catalogue::name(i % Catalogue::count()))
                          : QStringLiteral("Talk: line %1, said once.").arg(i));
    }
    QVERIFY(form.sequence().replaceAll(entries));
    QCOMPARE(ui.List1->count(), 32767);

    QLoggingCategory::setFilterRules(QStringLiteral("lampa.character.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(countLine);
    QRandomGenerator random(7);
    // Memory is compared from the end of the second round: the first builds the caches for good.
    qint64 before = -1;
    qint64 after = -1;
    int performed = 0;
    int dropped = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Let the start-up's greeting and anything left over end first, so a round counts only its own.
        clock->advance(60000);
        c->tick();
        c->Stop();
        tally.clear();

        QTest::mouseClick(ui.Playlist, Qt::LeftButton);
        // Between none and a few dozen requests get to play, so Stop lands in every state.
        const int steps = int(random.bounded(400));
        for (int s = 0; s < steps; ++s) {
            clock->advance(StageCharacter::kFrameMs * 4);
            c->tick();
        }
        QCoreApplication::processEvents();
        c->Stop();
        c->tick();
        QVERIFY(!c->performer().isBusy());

        int asked = 0;
        for (auto it = tally.asked.cbegin(); it != tally.asked.cend(); ++it) {
            // "Play \"X\"" is logged as asked and as queued alike.
            const QString &request = it.key();
            const int ends = tally.ended.value(request);
            const int drops = tally.dropped.value(request);
            QVERIFY2(ends + drops == it.value(),
                     qPrintable(QStringLiteral("round %1: %2 asked %3 times, ended %4, dropped %5")
                                    .arg(round)
                                    .arg(request)
                                    .arg(it.value())
                                    .arg(ends)
                                    .arg(drops)));
            QVERIFY2(tally.started.value(request) <= it.value(), qPrintable(request));
            QVERIFY2(ends <= tally.started.value(request), qPrintable(request));
            asked += it.value();
            performed += ends;
            dropped += drops;
        }
        QCOMPARE(asked, 32767);
        // Nothing ended or dropped that was not asked for in this round.
        for (const auto *outcomes : {&tally.ended, &tally.dropped})
            for (auto it = outcomes->cbegin(); it != outcomes->cend(); ++it)
                QVERIFY2(tally.asked.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(tally.otherLines == 0, qPrintable(tally.firstOthers.join(u'\n')));

        // A leak raises every round after it; a round that merely holds more at its end (a frame in
        // flight, a cache filled for a while) does not: the least of the last three rounds counts.
        const qint64 now = residentKiB();
        if (round == 2)
            before = now;
        if (round > rounds - 3)
            after = after < 0 ? now : std::min(after, now);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    qInfo("%d rounds of %d requests: %d performed, %d dropped; resident %lld KiB after round 2, %lld KiB "
          "after the least of rounds %d to %d (%+.2f %%)",
          rounds, 32767, performed, dropped, before, after, rounds - 2, rounds,
          100.0 * double(after - before) / double(before));
    QVERIFY(before > 0);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed blocks in its quarantine, so resident memory climbs without a leak;
    // that build checks leaks with LeakSanitizer instead.
    qInfo("resident memory not judged under AddressSanitizer");
#else
    QVERIFY2(after <= before * 102 / 100, "resident memory grew by more than 2 %");
#endif
    QCOMPARE(performed + dropped, rounds * 32767);
    QVERIFY(performed > 0);
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchdriver.h"

#include "procstat.h"

#include "ui/mainform.h"
#include "core/sequence/catalogue.h"
#include "ui/balloon.h"
#include "core/character/characterfile.h"
#include "ui/stage.h"
#include "ui/stagecharacter.h"
#include "core/sequence/sequenceentry.h"

#include <QEventLoop>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

const QString kTwentyWords = QStringLiteral(
    "Now I will tell you a short story about a lamp that stood in a window and waited for the night");

// Takes a copy, so sorting leaves the caller's samples in order. An empty set gives -1, the value
// reported when there is no figure; an even count averages the middle two, so 4, 1, 3, 2 gives
// 2.5.
double median(QVector<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time of the window's thread: what the handler costs when other programs hold the cores.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A negative end mark means the event was not seen and gives -1. Otherwise nanoseconds become
// milliseconds: 2,000,000 to 5,500,000 is 3.5.
double msSince(qint64 fromNs, qint64 toNs)
{
    return toNs < 0 ? -1 : double(toNs - fromNs) / 1e6;
}

// The window's controls by the names it gives them.
template<class T>
T *child(const MainForm &form, const char *name)
{
    // findChild matches both type and object name and returns null otherwise, so the names passed
    // here must equal those the window sets.
    return form.findChild<T *>(QLatin1String(name));
}

} // namespace

// A Qt message handler is a plain function without a context pointer, so onMessage reaches the
// driver through this static. It is set only while measureSpeechStart runs.
BenchDriver *BenchDriver::s_driver = nullptr;
QtMessageHandler BenchDriver::s_previousHandler = nullptr;

BenchDriver::BenchDriver(MainForm &form, StageCharacter &character, QString characterFile)
    : m_form(form), m_character(character), m_characterFile(std::move(characterFile))
{
    m_clock.start();
    // m_afterNs arms the time marks. While it is negative, paints are only counted; once it is
    // set, the first paint is stamped and later ones leave the mark alone.
    connect(m_character.stage(), &Stage::framePainted, this, [this] {
        ++m_framesPainted;
        if (m_afterNs >= 0 && m_stagePaintNs < 0)
            m_stagePaintNs = m_clock.nsecsElapsed();
    });
    // A balloon painted before any text is revealed does not count as a word shown.
    connect(m_character.balloon(), &Balloon::painted, this, [this] {
        if (m_afterNs >= 0 && m_wordShownNs < 0 && m_character.balloon()->revealed() > 0)
            m_wordShownNs = m_clock.nsecsElapsed();
    });
}

// The order matters: measureFarewell subtracts the load found by measureAnimating, and it presses
// the exit button, so it has to come last.
void BenchDriver::run()
{
    waitUntilIdle();
    measureSpeechStart();
    measureQueueAndPreview();
    measureAnimating();
    measureFarewell();
}

// Runs a nested event loop, so painting, timers and the character's queue carry on during the
// wait; a plain sleep would freeze them.
void BenchDriver::waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before waiting, so one that already holds costs nothing. Polling every 5 ms
// does not blur the figures, because the time marks are taken in the signal and message handlers.
bool BenchDriver::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        waitMs(5);
    }
    return true;
}

// On a timeout it prints a note and carries on, so a run is not cut short. The two seconds are
// added even when the genie was idle from the start.
void BenchDriver::waitUntilIdle()
{
    if (!waitUntil([this] { return !m_character.performer().isBusy(); }, 60000))
        std::fprintf(stderr, "bench: the genie was still busy after a minute\n");
    waitMs(2000);
}

void BenchDriver::report(const char *name, double value)
{
    std::printf("figure %s %.4f\n", name, value);
    // Flushed at once because piped output is buffered, and an exit through _Exit could lose
    // figures already measured.
    std::fflush(stdout);
}

void BenchDriver::measureSpeechStart()
{
    // The queue's own log line marks the moment the line reaches its head.
    s_driver = this;
    s_previousHandler = qInstallMessageHandler(&BenchDriver::onMessage);
    QLoggingCategory::setFilterRules(QStringLiteral("lampa.character.queue.debug=true"));
    QVector<double> samples;
    for (int i = 0; i < 7; ++i) {
        // Both marks are cleared before arming; left over from the last round, they would satisfy
        // the wait below at once.
        m_speakStartNs = -1;
        m_wordShownNs = -1;
        m_afterNs = m_clock.nsecsElapsed();
        // Something short plays first, so the line is made ready while it waits its turn.
        m_form.character()->Play(QStringLiteral("Acknowledge"));
        m_form.character()->Speak(kTwentyWords);
        // The word mark keeps the first paint only. If a balloon showed text before the line
        // started, the mark stays too early, the wait runs out after 20 seconds and the round is
        // dropped.
        const bool shown =
            waitUntil([this] { return m_speakStartNs >= 0 && m_wordShownNs >= m_speakStartNs; }, 20000);
        m_afterNs = -1;
        if (shown)
            samples << msSince(m_speakStartNs, m_wordShownNs);
        m_form.character()->Stop();
        waitUntilIdle();
    }
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(s_previousHandler);
    s_driver = nullptr;
    // Needs at least five good rounds out of seven; with fewer it reports -1 rather than a median
    // of too few samples.
    report("speech_start_ms", samples.size() >= 5 ? median(samples) : -1);
}

void BenchDriver::onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Queue messages are consumed here and not printed. Only the first "start Speak" of a round
    // sets the mark; other categories go on to the previous handler.
    if (s_driver && qstrcmp(context.category, "lampa.character.queue") == 0) {
        if (message.startsWith(QLatin1String("start Speak")) && s_driver->m_speakStartNs < 0)
            s_driver->m_speakStartNs = s_driver->m_clock.nsecsElapsed();
        return;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

void BenchDriver::fillSequence()
{
    // Every kind of entry, with texts that differ, as a user's long list would.
    const QStringList names = Catalogue::names();
    QStringList entries;
    // Odd entries play and even ones talk. The remainder wraps around a catalogue shorter than the
    // list, which must not be empty because its size is the divisor.
    for (int i = 0; i < SequenceEditor::maxEntries; ++i) {
        if (i % 2)
            entries << QStringLiteral("Play: ") + names.at(i % names.size());
        else
            entries << QStringLiteral("Talk: Line %1 of the long list, said by the genie").arg(i);
    }
    m_form.sequence().replaceAll(entries);
}

void BenchDriver::measureQueueAndPreview()
{
    fillSequence();
    const QStringList names = Catalogue::names();
    QVector<double> handlerMs, handlerCpuMs, bytesPerRequest, previewMs;
    for (int i = 0; i < 7; ++i) {
        m_form.character()->Stop();
        waitUntilIdle();
        // Hands freed heap pages back to the system. Otherwise the new requests could fill memory
        // still counted from the last round, and the growth would look too small.
        malloc_trim(0);
        const qint64 before = ProcStat::rssKb();
        QElapsedTimer handler;
        const double cpu0 = threadCpuMs();
        handler.start();
        // QTest delivers the click synchronously, so the timer covers the whole button handler.
        QTest::mouseClick(child<QPushButton>(m_form, "Playlist"), Qt::LeftButton);
        handlerMs << double(handler.nsecsElapsed()) / 1e6;
        handlerCpuMs << threadCpuMs() - cpu0;
        const int queued = m_character.performer().queuedCount();
        waitMs(1500);
        // Growth in kB becomes bytes per waiting request: 2,048 kB over 16,384 requests is 128.
        // The max avoids dividing by zero when nothing was queued.
        bytesPerRequest << double(ProcStat::rssKb() - before) * 1024.0 / double(std::max(1, queued));

        // Preview a different animation each time, with the whole list still waiting.
        const int row = 5 + 9 * i;
        // The rows run 5, 14 and so on up to 59, so List2 needs at least 60 entries.
        QListWidgetItem *item = child<QListWidget>(m_form, "List2")->item(row);
        // visualItemRect is in viewport coordinates, so the row has to be scrolled into view
        // before its centre can be clicked.
        child<QListWidget>(m_form, "List2")->scrollToItem(item);
        const QPoint at = child<QListWidget>(m_form, "List2")->visualItemRect(item).center();
        // The first press selects the row; the second, the double-click, previews it.
        QTest::mouseClick(child<QListWidget>(m_form, "List2")->viewport(), Qt::LeftButton, {}, at);
        m_stagePaintNs = -1;
        m_afterNs = m_clock.nsecsElapsed();
        QTest::mouseDClick(child<QListWidget>(m_form, "List2")->viewport(), Qt::LeftButton, {}, at);
        const bool painted = waitUntil([this] { return m_stagePaintNs >= 0; }, 5000);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "preview %d: painted %d queued %d after %.1f ms\n", i, int(painted),
                         m_character.performer().queuedCount(), msSince(m_afterNs, m_stagePaintNs));
        // An empty queue shows that the preview replaced the waiting list; with requests left
        // over, the paint could belong to the old list.
        if (painted && m_character.performer().queuedCount() == 0)
            previewMs << msSince(m_afterNs, m_stagePaintNs);
        m_afterNs = -1;
        Q_UNUSED(names);
    }
    m_form.character()->Stop();
    m_form.sequence().clear();
    report("queue_handler_ms", median(handlerMs));
    report("queue_handler_cpu_ms", median(handlerCpuMs));
    report("queue_bytes_per_request", median(bytesPerRequest));
    report("preview_latency_ms", previewMs.size() >= 5 ? median(previewMs) : -1);
    waitUntilIdle();
}

void BenchDriver::measureAnimating()
{
    // One looping animation when the genie has one; otherwise every animation in turn, which
    // keeps him moving just the same.
    const CharacterFile::Result loaded = CharacterFile::load(m_characterFile);
    QStringList plays;
    if (loaded.file) {
        for (const Animation &a : loaded.file->animations()) {
            // Animations that hide the genie are passed over here and in the fallback below.
            if (a.loops && !a.hides) {
                plays << a.name;
                break;
            }
        }
    }
    if (plays.isEmpty()) {
        for (const QString &name : Catalogue::names()) {
            const Animation *a = loaded.file ? loaded.file->find(name) : nullptr;
            if (a && !a->hides)
                plays << name;
        }
    }
    for (const QString &name : plays)
        m_form.character()->Play(name);
    // The first second is left out, so starting the animation does not count towards the figures.
    waitMs(1000);
    const double cpu0 = ProcStat::cpuSeconds();
    const quint64 frames0 = m_framesPainted;
    QElapsedTimer wall;
    wall.start();
    waitMs(20000);
    // Divides by the time that really passed, since the wait can overrun. 5 processor seconds in
    // 20 give 25 percent.
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    m_animatingCpu = 100.0 * (ProcStat::cpuSeconds() - cpu0) / seconds;
    report("animating_cpu_percent", m_animatingCpu);
    report("animating_fps", double(m_framesPainted - frames0) / seconds);
    m_form.character()->Stop();
    waitUntilIdle();
}

void BenchDriver::measureFarewell()
{
    // The exit button returns only when the farewell's ten seconds are over and the program ends.
    // What is measured is the farewell, not the question about unsaved changes that would hold it.
    m_form.history().markSaved();
    const double cpu0 = ProcStat::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The synchronous click keeps this call inside the exit handler, so the wall time spans the
    // whole farewell.
    QTest::mouseClick(child<QPushButton>(m_form, "ExitMe"), Qt::LeftButton);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = 100.0 * (ProcStat::cpuSeconds() - cpu0) / seconds;
    report("pause_cpu_percent", cpu);
    // The difference in percentage points from the animating load: 27 against 25 reports 2, and a
    // negative value means the farewell was cheaper.
    report("pause_cpu_above_animating", cpu - m_animatingCpu);
    report("pause_seconds", seconds);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// How long speech takes where it matters: what the window's thread spends handing a line over,
// and how soon the worker has it ready. Run build/bench/bench_speech.

#include "core/speech/espeakspeech.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kWelcome = QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.");

} // namespace

class BenchSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void prepareOnWindowThread();
    void takeReadyLine();
    void synthesizeLine_data();
    void synthesizeLine();

private:
    EspeakSpeech m_speech;
    quint64 m_nextId = 1;
};

void BenchSpeech::initTestCase()
{
    // Let the engine start before anything is measured.
    QSignalSpy ready(&m_speech, &EspeakSpeech::utteranceReady);
    m_speech.prepare(m_nextId++, QStringLiteral("Warm up"));
    QVERIFY(ready.wait(20000));
}

void BenchSpeech::prepareOnWindowThread()
{
    QBENCHMARK
    {
        const quint64 id = m_nextId++;
        m_speech.prepare(id, kWelcome);
        m_speech.cancel(id);
    }
}

void BenchSpeech::takeReadyLine()
{
    const quint64 id = m_nextId++;
    QSignalSpy ready(&m_speech, &EspeakSpeech::utteranceReady);
    m_speech.prepare(id, kWelcome);
    QVERIFY(ready.wait(20000));
    // One take per line, so timed by hand.
    QElapsedTimer timer;
    timer.start();
    const std::optional<Utterance> u = m_speech.take(id);
    QTest::setBenchmarkResult(qreal(timer.nsecsElapsed()), QTest::WalltimeNanoseconds);
    QVERIFY(u && !u->pcm.isEmpty());
}

void BenchSpeech::synthesizeLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("welcome line") << kWelcome;
    QTest::newRow("ten words") << QStringLiteral("Greatings, Maaster. Ahhhh. it is nice, to be free, again");
    QTest::newRow("a paragraph") << kWelcome.repeated(20);
}

void BenchSpeech::synthesizeLine()
{
    QFETCH(QString, text);
    QSignalSpy ready(&m_speech, &EspeakSpeech::utteranceReady);
    QBENCHMARK
    {
        const quint64 id = m_nextId++;
        m_speech.prepare(id, text);
        while (!m_speech.take(id))
            QThread::usleep(100);
    }
}

QTEST_GUILESS_MAIN(BenchSpeech)
#include "bench_speech.moc"

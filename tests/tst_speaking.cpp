// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/manualclock.h"
#include "core/speech/espeakspeech.h"
#include "core/character/performer.h"
#include "core/speech/wordpacer.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// A sound output whose position the test writes; start() fails when it has no sound.
class FakeVoice : public VoiceOutput
{
public:
    bool works = false;
    std::function<std::optional<qint64>(qint64)> position; // from ms since start
    const Clock *clock = nullptr;
    qint64 startedAt = -1;
    int starts = 0;
    int stops = 0;

    bool start(const Utterance &) override
    {
        ++starts;
        if (works)
            startedAt = clock->nowMs();
        return works;
    }
    void stop() override
    {
        ++stops;
        startedAt = -1;
    }
    std::optional<qint64> positionMs() const override
    {
        if (startedAt < 0)
            return std::nullopt;
        return position(clock->nowMs() - startedAt);
    }
};

// Hands out ready-made utterances, or keeps the performer waiting; remembers what it was asked.
class FakeSpeech : public SpeechSource
{
public:
    std::optional<Utterance> utterance; // the same for every line; none keeps it "synthesizing"
    QList<quint64> prepared;
    QList<quint64> cancelled;

    void prepare(quint64 requestId, const QString &) override { prepared << requestId; }
    std::optional<Utterance> take(quint64) override { return utterance; }
    void cancel(quint64 requestId) override { cancelled << requestId; }
};

Utterance withSound(Utterance u)
{
    u.sampleRate = 22050;
    u.pcm = QByteArray(int(u.durationMs * 22050 / 1000) * 2, '\1');
    return u;
}

// A performer that speaks through the fake synthesizer into a fake voice that has sound and
// plays at the clock's pace; tests change what they need before the first request.
struct SpeakingPerformer
{
    explicit SpeakingPerformer(const CharacterFile &file) : performer(file, clock)
    {
        voice.works = true;
        voice.clock = &clock;
        voice.position = [](qint64 t) { return t; };
        performer.setSpeechSource(&speech);
        performer.setVoiceOutput(&voice);
    }

    ManualClock clock;
    Performer performer;
    FakeSpeech speech;
    FakeVoice voice;
};

const QString kWelcome = QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.");

} // namespace

class TestSpeaking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void withoutSoundBalloonFollowsTiming_data();
    void withoutSoundBalloonFollowsTiming();
    void voiceKeepsTime_data();
    void voiceKeepsTime();
    void stopEndsSpeechAtOnce_data();
    void stopEndsSpeechAtOnce();
    void lineWithNothingToSayPassesAtOnce_data();
    void lineWithNothingToSayPassesAtOnce();
    void nextLineIsReadyWhenItsTurnComes();
    void mouthFollowsTheSounds();
    void floatsWhileSpeaking_data();
    void floatsWhileSpeaking();

private:
    CharacterFile m_file; // no animations: speech starts with the request
    std::optional<Utterance> m_synthesized;
};

void TestSpeaking::initTestCase()
{
    EspeakSpeech speech;
    speech.prepare(1, kWelcome);
    QSignalSpy ready(&speech, &EspeakSpeech::utteranceReady);
    QVERIFY(ready.wait(20000));
    m_synthesized = speech.take(1);
    QVERIFY(m_synthesized);
    QVERIFY(!m_synthesized->pcm.isEmpty());
    QCOMPARE(m_synthesized->words.size(), 12);
}

void TestSpeaking::withoutSoundBalloonFollowsTiming_data()
{
    QTest::addColumn<int>("source"); // 0 synthesizer, 1 none
    QTest::addColumn<bool>("hasOutput");

    QTest::newRow("synthesized, no sound device") << 0 << true;
    QTest::newRow("synthesized, no output") << 0 << false;
    QTest::newRow("no synthesizer, no sound device") << 1 << true;
}

void TestSpeaking::withoutSoundBalloonFollowsTiming()
{
    QFETCH(int, source);
    QFETCH(bool, hasOutput);

    ManualClock clock;
    clock.setMs(5000);
    Performer performer(m_file, clock);
    FakeSpeech speech;
    FakeVoice voice; // no sound: start() fails
    voice.clock = &clock;
    Utterance u;
    if (source == 0) {
        speech.utterance = m_synthesized;
        performer.setSpeechSource(&speech);
        u = *m_synthesized;
    } else {
        u = WordPacer::pace(kWelcome);
    }
    if (hasOutput)
        performer.setVoiceOutput(&voice);

    performer.enqueue(Request::Kind::Speak, kWelcome);
    performer.update();
    QVERIFY(performer.balloon().shown);
    QCOMPARE(performer.balloon().text, kWelcome);
    QCOMPARE(voice.starts, hasOutput && source == 0 ? 1 : 0);

    // In the middle of every word the balloon shows that word and everything before it.
    for (const UtteranceWord &w : u.words) {
        clock.setMs(5000 + (w.startMs + w.endMs) / 2);
        performer.update();
        const Performer::Balloon &b = performer.balloon();
        QVERIFY(b.shown);
        QCOMPARE(b.wordStart, w.start);
        QCOMPARE(b.wordLength, w.length);
        QCOMPARE(b.revealed, w.start + w.length);
        QVERIFY(performer.isBusy());
    }
    // The last word done, a short breath before the queue moves on; the balloon stays a while.
    clock.setMs(5000 + u.durationMs + Performer::kAfterSpeechMs - 1);
    performer.update();
    QVERIFY(performer.isBusy());
    clock.advance(1);
    performer.update();
    QVERIFY(!performer.isBusy());
    QVERIFY(performer.balloon().shown);
    QCOMPARE(performer.balloon().revealed, int(kWelcome.size()));
    QCOMPARE(performer.balloon().wordLength, 0);
    QCOMPARE(performer.nextWakeMs(), clock.nowMs() + Performer::kBalloonLingerMs - Performer::kAfterSpeechMs);
    clock.setMs(*performer.nextWakeMs());
    performer.update();
    QVERIFY(!performer.balloon().shown);
}

void TestSpeaking::voiceKeepsTime_data()
{
    using Position = std::function<std::optional<qint64>(qint64)>;
    using Expected = std::function<qint64(qint64)>;
    QTest::addColumn<Position>("position");
    QTest::addColumn<Expected>("expected"); // the line's time at each moment since it began

    QTest::newRow("voice behind the clock")
        << Position([](qint64 t) { return std::max<qint64>(0, t - 300); })
        << Expected([](qint64 t) { return std::max<qint64>(0, t - 300); });
    QTest::newRow("voice ends before the words do")
        << Position([](qint64 t) { return t < 1500 ? std::optional<qint64>(t) : std::nullopt; })
        << Expected([](qint64 t) { return t; });
    QTest::newRow("voice stalls") << Position([](qint64 t) {
        return std::min<qint64>(t, 500);
    }) << Expected([](qint64 t) {
        return std::max<qint64>(std::min<qint64>(t, 500), t - Performer::kVoiceSlackMs);
    });
}

void TestSpeaking::voiceKeepsTime()
{
    using Position = std::function<std::optional<qint64>(qint64)>;
    using Expected = std::function<qint64(qint64)>;
    QFETCH(Position, position);
    QFETCH(Expected, expected);

    SpeakingPerformer s(m_file);
    auto &[clock, performer, speech, voice] = s;
    const Utterance u = withSound(WordPacer::pace(kWelcome));
    speech.utterance = u;
    voice.position = position;

    performer.enqueue(Request::Kind::Speak, kWelcome);
    qint64 t = 0;
    for (; performer.isBusy() && t < 60000; t += 25) {
        clock.setMs(t);
        performer.update();
        if (!performer.isBusy())
            break;
        const int word = u.wordAt(expected(t));
        QCOMPARE(performer.balloon().revealed,
                 word < 0 ? 0 : u.words.at(word).start + u.words.at(word).length);
    }
    // Finished within a frame of the line's end as the voice heard it.
    QVERIFY2(expected(t) >= u.durationMs + Performer::kAfterSpeechMs, qPrintable(QString::number(t)));
    QVERIFY(expected(t - 25) < u.durationMs + Performer::kAfterSpeechMs);
    QCOMPARE(voice.starts, 1);
    QVERIFY(voice.stops >= 1);
}

void TestSpeaking::stopEndsSpeechAtOnce_data()
{
    QTest::addColumn<bool>("synthesized"); // false: the line is still being made when Stop comes
    QTest::addColumn<int>("queuedAfter");

    QTest::newRow("speaking") << true << 0;
    QTest::newRow("speaking, more queued") << true << 2;
    QTest::newRow("still synthesizing") << false << 0;
    QTest::newRow("still synthesizing, more queued") << false << 3;
}

void TestSpeaking::stopEndsSpeechAtOnce()
{
    QFETCH(bool, synthesized);
    QFETCH(int, queuedAfter);

    SpeakingPerformer s(m_file);
    auto &[clock, performer, speech, voice] = s;
    if (synthesized)
        speech.utterance = *m_synthesized;

    QList<quint64> ids{performer.enqueue(Request::Kind::Speak, kWelcome)};
    for (int i = 0; i < queuedAfter; ++i)
        ids << performer.enqueue(Request::Kind::Speak, QStringLiteral("Then this %1").arg(i));
    QCOMPARE(speech.prepared, ids);
    performer.update();
    clock.advance(1200);
    performer.update();
    QCOMPARE(performer.balloon().shown, synthesized);
    QCOMPARE(voice.positionMs().has_value(), synthesized);

    performer.stop();
    QVERIFY(!performer.balloon().shown);
    QVERIFY(!performer.isBusy());
    QVERIFY(!voice.positionMs()); // silent at once, not at the next frame
    QCOMPARE(voice.stops, synthesized ? 1 : 0);
    // Whatever was still being made, or waiting, is dropped at the synthesizer too.
    QCOMPARE(speech.cancelled, synthesized ? ids.mid(1) : ids);

    // And the genie speaks again when asked.
    speech.utterance = *m_synthesized;
    performer.enqueue(Request::Kind::Speak, QStringLiteral("Again"));
    performer.update();
    QVERIFY(performer.balloon().shown);
    QCOMPARE(performer.balloon().text, QStringLiteral("Again"));
}

void TestSpeaking::lineWithNothingToSayPassesAtOnce_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral(" ");
    QTest::newRow("tabs and line ends") << QStringLiteral("\t\r\n \t");
    QTest::newRow("wide blanks") << QString::fromUtf8("\u00A0\u3000\u2028");
    QTest::newRow("controls") << QStringLiteral("\x01\x02\x1b");
    QTest::newRow("invisible format characters") << QString::fromUtf8("\u200B\u200E\uFEFF \u2060");
}

void TestSpeaking::lineWithNothingToSayPassesAtOnce()
{
    QFETCH(QString, text);

    SpeakingPerformer s(m_file);
    auto &[clock, performer, speech, voice] = s;
    speech.utterance = *m_synthesized;

    performer.enqueue(Request::Kind::Speak, text);
    performer.update();
    QVERIFY(!performer.isBusy());
    QVERIFY(!performer.balloon().shown);
    QVERIFY(!performer.isVisible());
    QVERIFY(speech.prepared.isEmpty());
    QCOMPARE(voice.starts, 0);

    // It holds nothing up: a line behind it starts in the same frame.
    performer.enqueue(Request::Kind::Speak, text);
    const quint64 next = performer.enqueue(Request::Kind::Speak, kWelcome);
    performer.update();
    QCOMPARE(speech.prepared, QList<quint64>{next});
    QVERIFY(performer.balloon().shown);
    QCOMPARE(performer.balloon().text, kWelcome);
}

void TestSpeaking::nextLineIsReadyWhenItsTurnComes()
{
    ManualClock clock;
    Performer performer(m_file, clock);
    EspeakSpeech speech;
    FakeVoice voice; // no sound device
    voice.clock = &clock;
    performer.setSpeechSource(&speech);
    performer.setVoiceOutput(&voice);
    QSignalSpy ready(&speech, &EspeakSpeech::utteranceReady);

    const QStringList lines{QStringLiteral("If you look"), QStringLiteral("Good luck")};
    for (const QString &line : lines)
        performer.enqueue(Request::Kind::Speak, line);
    // Both are made while nothing is performed yet.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 20000);

    performer.update();
    QCOMPARE(performer.balloon().text, lines.at(0));
    int frames = 0;
    while (performer.balloon().text == lines.at(0) && frames < 1000) {
        clock.advance(25);
        performer.update();
        ++frames;
        // Between the two lines there is no frame without a line under way.
        QVERIFY(performer.isBusy());
        QVERIFY(performer.balloon().shown);
    }
    QCOMPARE(performer.balloon().text, lines.at(1));
    QVERIFY(frames > 20); // the first line took its time
    // The second line speaks its first word at once.
    QCOMPARE(performer.balloon().wordStart, 0);
    QCOMPARE(performer.balloon().wordLength, 4);
}

void TestSpeaking::mouthFollowsTheSounds()
{
    ManualClock clock;
    Performer performer(m_file, clock);
    FakeSpeech speech;
    speech.utterance = *m_synthesized;
    performer.setSpeechSource(&speech);
    performer.enqueue(Request::Kind::Speak, kWelcome);
    performer.update();

    const Pose rest = Pose::rest();
    const QVector<UtteranceViseme> &visemes = m_synthesized->visemes;
    QSet<MouthShape> seen;
    for (int i = 0; i + 1 < visemes.size(); ++i) {
        const UtteranceViseme &v = visemes.at(i);
        clock.setMs((v.atMs + visemes.at(i + 1).atMs) / 2);
        performer.update();
        const Pose &p = performer.pose();
        seen.insert(v.shape);
        switch (v.shape) {
        case MouthShape::Closed:
            QCOMPARE(p[Channel::MouthOpen], rest[Channel::MouthOpen]);
            break;
        case MouthShape::Open:
            QVERIFY(p[Channel::MouthOpen] > rest[Channel::MouthOpen] + 0.5f);
            break;
        case MouthShape::Wide:
            QVERIFY(p[Channel::MouthWidth] > rest[Channel::MouthWidth] + 0.5f);
            break;
        case MouthShape::Round:
            QVERIFY(p[Channel::MouthWidth] < rest[Channel::MouthWidth] - 0.5f);
            break;
        case MouthShape::Teeth:
            QVERIFY(p[Channel::Teeth] > rest[Channel::Teeth] + 0.5f);
            break;
        }
    }
    // A sentence of ordinary English uses every shape.
    QCOMPARE(seen.size(), 5);
    clock.setMs(m_synthesized->durationMs + Performer::kAfterSpeechMs);
    performer.update();
    QCOMPARE(performer.pose()[Channel::MouthOpen], rest[Channel::MouthOpen]);
}

void TestSpeaking::floatsWhileSpeaking_data()
{
    QTest::addColumn<qint64>("voiceLagMs"); // -1: no sound, the line keeps the clock's time

    QTest::newRow("by the clock") << qint64(-1);
    QTest::newRow("by a voice running late") << qint64(300);
}

// A long line floats the figure as an animation would and keeps the head moving, smoothly, and
// leaves it exactly at rest once the line's sounds are over.
void TestSpeaking::floatsWhileSpeaking()
{
    QFETCH(qint64, voiceLagMs);

    SpeakingPerformer s(m_file);
    auto &[clock, performer, speech, voice] = s;
    const Utterance u = withSound(WordPacer::pace(kWelcome));
    QVERIFY(u.durationMs > 2 * Timeline::kFloatMs);
    speech.utterance = u;
    if (voiceLagMs < 0)
        voice.works = false;
    else
        voice.position = [voiceLagMs](qint64 t) { return std::max<qint64>(0, t - voiceLagMs); };
    const qint64 lag = std::max<qint64>(0, voiceLagMs);
    const float restY = Pose::rest()[Channel::BodyY];

    performer.enqueue(Request::Kind::Speak, kWelcome);
    float low = restY, high = restY, last = restY;
    // The head: how far each channel may change in 10 ms without a visible snap, and its range.
    struct Head
    {
        Channel channel;
        float step;
        float low = 0, high = 0, last = 0;
    };
    Head head[] = {{Channel::HeadNod, 0.025f}, {Channel::HeadTilt, 0.2f}};
    for (qint64 t = 0; performer.isBusy(); t += 10) {
        QVERIFY(t < 60000);
        clock.setMs(t);
        performer.update();
        const float y = performer.pose()[Channel::BodyY];
        QVERIFY2(std::abs(y - last) < 0.1f, qPrintable(QStringLiteral("%1 ms: %2 after %3").arg(t).arg(y).arg(last)));
        last = y;
        const qint64 lineMs = std::max<qint64>(0, t - lag);
        if (lineMs == 0 || lineMs >= u.durationMs)
            QCOMPARE(y, restY);
        low = std::min(low, y);
        high = std::max(high, y);
        for (Head &h : head) {
            const float v = performer.pose()[h.channel];
            QVERIFY2(std::abs(v - h.last) < h.step, qPrintable(QStringLiteral("%1 at %2 ms: %3 after %4")
                                                                   .arg(Pose::channelName(h.channel))
                                                                   .arg(t)
                                                                   .arg(v)
                                                                   .arg(h.last)));
            if (lineMs == 0 || lineMs >= u.durationMs)
                QCOMPARE(v, Pose::rest()[h.channel]);
            h.last = v;
            h.low = std::min(h.low, v);
            h.high = std::max(h.high, v);
        }
    }
    QVERIFY2(high - low > 1.5f * Timeline::kFloatPx, qPrintable(QStringLiteral("%1 .. %2").arg(low).arg(high)));
    // Enough to see at 1x: a few px of nod, a couple of degrees of lean either way.
    QVERIFY2(head[0].high - head[0].low > 0.15f,
             qPrintable(QStringLiteral("nod %1 .. %2").arg(head[0].low).arg(head[0].high)));
    QVERIFY2(head[1].high - head[1].low > 3.0f,
             qPrintable(QStringLiteral("tilt %1 .. %2").arg(head[1].low).arg(head[1].high)));
    QCOMPARE(performer.pose(), Pose::rest());
}

QTEST_GUILESS_MAIN(TestSpeaking)
#include "tst_speaking.moc"

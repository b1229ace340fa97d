// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/espeakengine.h"
#include "core/speech/espeakspeech.h"
#include "core/speech/speechtext.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Checks speech synthesis end to end: text goes in through prepare under a fresh id, and the
// finished Utterance is fetched by that id with take, mostly by way of the polling helper await.
// Tests then compare word spans, word times, mouth shapes and raw samples with the text that was
// sent. The tests share one EspeakSpeech, so ids must not repeat and a changed language has to be
// put back. Cutting text into pieces is tested on SpeechText directly, with no audio involved.
const QString kWelcome = QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.");

// Waits for a prepared line; fails the test instead of hanging when it never comes.
std::optional<Utterance> await(EspeakSpeech &speech, quint64 id, std::chrono::milliseconds timeout = 20s)
{
    // Asking once before the loop lets a line that is already done return without any waiting.
    std::optional<Utterance> u = speech.take(id);
    QDeadlineTimer deadline(timeout);
    while (!u && !deadline.hasExpired()) {
        // qWait runs the event loop while it waits, so queued signals and events of this thread
        // are still delivered; a plain sleep would hold them back.
        QTest::qWait(5);
        u = speech.take(id);
    }
    // Empty after a timeout, which is why callers check it with QVERIFY before they dereference
    // it.
    return u;
}

// Root mean square loudness of the 16-bit samples between two times. At 22050 samples a second,
// 100 ms to 200 ms covers samples 2205 up to, but not including, 4410.
double rms(const Utterance &u, qint64 fromMs, qint64 toMs)
{
    const auto *samples = reinterpret_cast<const qint16 *>(u.pcm.constData());
    // Two bytes make one sample, so this counts samples and not bytes.
    const qint64 count = u.pcm.size() / 2;
    const qint64 from = std::clamp<qint64>(fromMs * u.sampleRate / 1000, 0, count);
    // Using from as the lower bound turns a reversed range into an empty one, and an end past the
    // audio stops at the last sample.
    const qint64 to = std::clamp<qint64>(toMs * u.sampleRate / 1000, from, count);
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    // An empty range counts as silence, which also avoids dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Cuts the highlighted words out of the utterance's own text, so a wrong offset shows up as a
// wrong string in the comparison.
QStringList spokenWords(const Utterance &u)
{
    QStringList words;
    for (const UtteranceWord &w : u.words)
        words << u.text.mid(w.start, w.length);
    return words;
}

// What holds for every utterance, whatever the text: the balloon and the mouth can trust it.
void checkSane(const Utterance &u)
{
    // Word positions are QString offsets, counted in UTF-16 units, so an emoji outside the basic
    // plane takes two of them.
    const int n = int(u.text.size());
    int previousEnd = 0;
    // Starts below zero so that a first word at 0 ms passes the strict comparison.
    qint64 previousMs = -1;
    for (const UtteranceWord &w : u.words) {
        // Starting no earlier than the previous end keeps words in text order and without overlap.
        // Gaps are allowed, since blanks and punctuation may lie between words.
        QVERIFY2(
            w.start >= previousEnd && w.length > 0 && w.start + w.length <= n,
            qPrintable(QStringLiteral("word at %1+%2 in a text of %3").arg(w.start).arg(w.length).arg(n)));
        // The test for 0 comes first because there is no character before the start of the text to
        // look at.
        QVERIFY2(w.start == 0 || !u.text.at(w.start).isLowSurrogate() ||
                     !u.text.at(w.start - 1).isHighSurrogate(),
                 "word starts inside a surrogate pair");
        // A word that reaches the end of the text has no following character, so the comparison
        // with n must come before the lookup.
        QVERIFY2(w.start + w.length == n || !u.text.at(w.start + w.length).isLowSurrogate() ||
                     !u.text.at(w.start + w.length - 1).isHighSurrogate(),
                 "word ends inside a surrogate pair");
        const QString shown = u.text.mid(w.start, w.length);
        QVERIFY2(std::none_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isSpace(); }),
                 qPrintable(QStringLiteral("word \"%1\" holds a blank").arg(shown)));
        QVERIFY(w.startMs > previousMs);
        QVERIFY(w.endMs > w.startMs);
        QVERIFY(w.endMs <= u.durationMs);
        previousEnd = w.start + w.length;
        previousMs = w.startMs;
    }
    // A word may start at the very moment the previous one ends, but not before it.
    for (int i = 1; i < u.words.size(); ++i)
        QVERIFY(u.words.at(i - 1).endMs <= u.words.at(i).startMs);
    // Unlike words, two mouth shapes may share the same time; they only must not run backwards.
    for (int i = 0; i < u.visemes.size(); ++i) {
        QVERIFY(u.visemes.at(i).atMs >= 0 && u.visemes.at(i).atMs <= u.durationMs);
        if (i > 0)
            QVERIFY(u.visemes.at(i - 1).atMs <= u.visemes.at(i).atMs);
    }
    QCOMPARE(u.pcm.size() % 2, 0);
    // An utterance without audio is valid here, so tests that need sound must check for it
    // themselves.
    if (!u.pcm.isEmpty()) {
        QCOMPARE(u.sampleRate, 22050);
        // Not an equality, because a long line goes on showing words after its audio has ended.
        QVERIFY(u.durationMs >= u.pcm.size() / 2 * 1000 / u.sampleRate);
    }
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. Helpers therefore have to stay outside the slots section.
class TestSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void synthesizesLine_data();
    void synthesizesLine();
    void commasArePauses();
    void badText_data();
    void badText();
    void longLineIsVoicedThenPaced();
    void linesComeInOrder();
    void cancelDropsWork();
    void languageChoosesVoice_data();
    void languageChoosesVoice();
    void chunksCoverText_data();
    void chunksCoverText();

private:
    EspeakSpeech m_speech;
    // Counts on across tests and data rows, so a late result of one line can't be taken for
    // another's.
    quint64 m_nextId = 1;
};

// The expected lists fix what counts as a word: commas and quotes around a word are left out,
// while commas inside 1,000,000 and the hyphen in déjà-vu stay. A mark standing alone between
// blanks, such as the dash or the last "!", is a word of its own.
void TestSpeech::synthesizesLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("welcome") << kWelcome
                             << QStringList{"Hallo", "and", "wellcome", "to",    "the", "How",
                                            "to",    "use", "MS",       "Agent", "By",  "Tovebrand"};
    QTest::newRow("ten words") << "Greatings, Maaster. Ahhhh. it is nice, to be free, again"
                               << QStringList{"Greatings", "Maaster", "Ahhhh", "it",   "is",
                                              "nice",      "to",      "be",    "free", "again"};
    QTest::newRow("farewell") << "Have a nice day, do not be foolish like Kalmbo !"
                              << QStringList{"Have", "a",       "nice", "day",    "do", "not",
                                             "be",   "foolish", "like", "Kalmbo", "!"};
    QTest::newRow("accents and quotes")
        << QString::fromUtf8("«Café» naïve — \"façade\" déjà-vu")
        << QStringList{QString::fromUtf8("Café"), QString::fromUtf8("naïve"), QString::fromUtf8("—"),
                       QString::fromUtf8("façade"), QString::fromUtf8("déjà-vu")};
    // Each emoji takes two UTF-16 units, so "Wait" starts at offset 5. Counting whole characters
    // would give 3 and shift every later highlight.
    QTest::newRow("after emoji") << QString::fromUtf8("\U0001F600\U0001F600 Wait a moment")
                                 << QStringList{QString::fromUtf8("\U0001F600\U0001F600"), "Wait", "a",
                                                "moment"};
    QTest::newRow("number") << "It costs 1,000,000 dollars."
                            << QStringList{"It", "costs", "1,000,000", "dollars"};
}

void TestSpeech::synthesizesLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);

    const quint64 id = m_nextId++;
    m_speech.prepare(id, text);
    const std::optional<Utterance> u = await(m_speech, id);
    QVERIFY(u);
    checkSane(*u);
    QCOMPARE(u->text, text);
    // checkSane skips its audio checks when there are no samples, so sound has to be demanded
    // here.
    QVERIFY(!u->pcm.isEmpty());
    // These lines are short enough to be voiced completely, so the duration must match the samples
    // exactly.
    QCOMPARE(u->durationMs, qint64(u->pcm.size() / 2) * 1000 / u->sampleRate);
    // Between a brisk 300 and a slow 60 words a minute.
    QVERIFY2(u->durationMs > words.size() * 200 && u->durationMs < words.size() * 1000,
             qPrintable(QString::number(u->durationMs)));
    QCOMPARE(spokenWords(*u), words);
    // The mouth moves through more than one shape and closes at the end.
    QVERIFY(u->visemes.size() > words.size());
    QSet<MouthShape> shapes;
    for (const UtteranceViseme &v : u->visemes)
        shapes.insert(v.shape);
    QVERIFY(shapes.size() >= 3);
    QCOMPARE(u->mouthAt(u->durationMs), MouthShape::Closed);
    // Sound where the words are.
    for (const UtteranceWord &w : u->words)
        QVERIFY(rms(*u, w.startMs, w.endMs) > 300);
}

void TestSpeech::commasArePauses()
{
    const quint64 id = m_nextId++;
    m_speech.prepare(id, kWelcome);
    const std::optional<Utterance> u = await(m_speech, id);
    QVERIFY(u);
    // Taken over the whole line, pauses included, as a yardstick that doesn't depend on how loud
    // the voice is.
    const double loud = rms(*u, 0, u->durationMs);
    qint64 shortestPause = std::numeric_limits<qint64>::max(), longestJoin = 0;
    // The last word has no gap after it. Twelve words give eleven gaps: seven behind a comma or
    // full stop and four plain joins.
    for (int i = 0; i + 1 < u->words.size(); ++i) {
        const UtteranceWord &w = u->words.at(i);
        const qint64 gap = u->words.at(i + 1).startMs - w.endMs;
        const QChar after = u->text.at(w.start + w.length);
        if (after == u',' || after == u'.') {
            shortestPause = std::min(shortestPause, gap);
            // Leaves out 20 ms at either end, where a word may still fade out or begin. A gap
            // under 40 ms leaves nothing to measure and passes as silent; the minimum of 100 ms
            // below catches that case.
            QVERIFY2(
                rms(*u, w.endMs + 20, u->words.at(i + 1).startMs - 20) < loud / 10,
                qPrintable(QStringLiteral("no silence after \"%1\"").arg(u->text.mid(w.start, w.length))));
        } else {
            longestJoin = std::max(longestJoin, gap);
        }
    }
    QVERIFY2(shortestPause >= 100, qPrintable(QString::number(shortestPause)));
    // Even the longest join between plain words must be shorter than the shortest pause at a mark.
    QVERIFY(longestJoin < shortestPause);
}

void TestSpeech::badText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("mustSay"); // highlighted in this order, others may come between
    QTest::addColumn<int>("maxSeconds");      // what the synthesizer makes of it may not run on

    // Added as a QChar because a zero byte inside a string literal would end the text there.
    const QChar nul(0);
    QTest::newRow("emoji") << QString::fromUtf8("I \u2764\uFE0F you \U0001F600\U0001F44D\U0001F3FD ok")
                           << QStringList{"I", "you", "ok"} << 5;
    QTest::newRow("family emoji") << QString::fromUtf8("a \U0001F468\u200D\U0001F469\u200D\U0001F467 b")
                                  << QStringList{"a", "b"} << 5;
    QTest::newRow("hebrew") << QString::fromUtf8("Shalom שָׁלוֹם עולם friend") << QStringList{"Shalom", "friend"}
                            << 15;
    QTest::newRow("arabic") << QString::fromUtf8("hello مرحبا بالعالم there") << QStringList{"hello", "there"}
                            << 15;
    QTest::newRow("bidi controls") << QString::fromUtf8("left \u202Eright\u202C \u2067isolate\u2069 end")
                                   << QStringList{"left", "end"} << 5;
    QTest::newRow("combining marks") << QString::fromUtf8(
                                            "Z\u0351\u0352\u0353\u0354\u0355\u0356alg\u0301\u0302o text")
                                     << QStringList{"text"} << 3;
    QTest::newRow("long run of marks")
        << "e" + QString(5000, QChar(0x0301)) + " end" << QStringList{"end"} << 3;
    QTest::newRow("leading mark") << QString::fromUtf8("\u0301start") << QStringList{} << 2;
    QTest::newRow("controls") << QString("one") + nul + "two\x01three\x1b[31mfour\tfive\r\nsix\x7fseven" +
                                     QChar(0x85) + "eight"
                              << QStringList{"one", "two", "three", "five", "six", "eight"} << 8;
    QTest::newRow("lone high surrogate")
        << QString("high ") + QChar(0xD83D) + " alone" << QStringList{"high", "alone"} << 3;
    QTest::newRow("lone low surrogate")
        << QString("low") + QChar(0xDE00) + "er case" << QStringList{"case"} << 3;
    QTest::newRow("surrogate at end") << QString("tail ") + QChar(0xD83D) << QStringList{"tail"} << 3;
    QTest::newRow("reversed pair") << QString("x ") + QChar(0xDE00) + QChar(0xD83D) + " y"
                                   << QStringList{"x", "y"} << 3;
    // A limit of 0 seconds means that blanks alone must take no time at all.
    QTest::newRow("only blanks") << QString(" \t\n  \u00A0\u3000 ") << QStringList{} << 0;
    QTest::newRow("only punctuation") << QString("... ?! ,,,") << QStringList{} << 1;
    QTest::newRow("markup") << QString("<speak>hi</speak> [[h@loU]] &amp; <break time=\"9999s\"/> done")
                            << QStringList{"done"} << 15;
    QTest::newRow("private use and unassigned")
        << QString("a \uE000\uF8FF\uFFFF\U0010FFFF b") << QStringList{"a", "b"} << 3;
    QTest::newRow("chinese without blanks")
        << QString::fromUtf8("你好世界").repeated(300) << QStringList{} << 600;
    // The limit bounds how long the speech lasts, not how long it takes to make; await allows 20
    // seconds for that.
    QTest::newRow("one long word") << QString(20000, QChar(u'a')) << QStringList{} << 300;
    QTest::newRow("digits") << QString(3000, QChar(u'7')) << QStringList{} << 300;
}

void TestSpeech::badText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, mustSay);
    QFETCH(int, maxSeconds);

    const quint64 id = m_nextId++;
    m_speech.prepare(id, text);
    const std::optional<Utterance> u = await(m_speech, id);
    QVERIFY(u);
    QCOMPARE(u->text, text);
    checkSane(*u);
    QVERIFY2(u->durationMs <= maxSeconds * 1000, qPrintable(QString::number(u->durationMs)));
    const QStringList said = spokenWords(*u);
    int at = 0;
    for (const QString &word : mustSay) {
        // Compares whole words and searches on from the last match. With a|x|b said, "a" is found
        // at 0 and "b", searched from 1, at 2.
        at = int(said.indexOf(word, at));
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" not in %2").arg(word, said.join(u'|'))));
        // Steps past the match so that a word listed twice would have to be said twice.
        ++at;
    }
}

void TestSpeech::longLineIsVoicedThenPaced()
{
    QString text;
    while (text.size() < 100000)
        text += kWelcome + u' ';
    // The sentence and its blank are 67 characters. 1492 of them fill 99964, and the remaining 36
    // end exactly after the second "to", which the check on the last word relies on. A change to
    // kWelcome moves this cut.
    text.truncate(100000);

    const quint64 id = m_nextId++;
    m_speech.prepare(id, text);
    const std::optional<Utterance> u = await(m_speech, id, 60s);
    QVERIFY(u);
    checkSane(*u);
    // Audio up to the limit, and every word still gets its turn in the balloon.
    const qint64 voicedMs = u->pcm.size() / 2 * 1000 / u->sampleRate;
    QVERIFY(voicedMs > EspeakSpeech::kMaxVoicedMs - 5000 && voicedMs <= EspeakSpeech::kMaxVoicedMs + 5000);
    QVERIFY(u->durationMs > voicedMs);
    const UtteranceWord &last = u->words.constLast();
    // Taking the rest of the text, not just the word's length, also proves that nothing follows
    // the last word.
    QCOMPARE(text.mid(last.start), QStringLiteral("to"));
    // 1492 full sentences of 12 words give 17904; the seven words of the cut sentence lift the
    // real count above that.
    QVERIFY(u->words.size() > 100000 / int(kWelcome.size() + 1) * 12);
}

void TestSpeech::linesComeInOrder()
{
    // Has to exist before the first prepare, or an early signal would go unrecorded.
    QSignalSpy ready(&m_speech, &EspeakSpeech::utteranceReady);
    const QStringList lines{"If you look", "To your right, you can see the animation that i can make",
                            "Good luck", "But please wait until i'm finished"};
    QList<quint64> ids;
    for (const QString &line : lines) {
        ids << m_nextId++;
        m_speech.prepare(ids.constLast(), line);
    }
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), lines.size(), 20000);
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(ready.at(i).at(0).value<quint64>(), ids.at(i));
        // Taken without waiting: once a line is announced, its result must be there.
        const std::optional<Utterance> u = m_speech.take(ids.at(i));
        QVERIFY(u);
        QCOMPARE(u->text, lines.at(i));
        // Splitting at blanks gives the right count because these lines have single blanks and no
        // mark standing alone.
        QCOMPARE(u->words.size(), lines.at(i).split(u' ').size());
    }
}

void TestSpeech::cancelDropsWork()
{
    // 99000 characters, to keep the engine busy while the cancels arrive.
    const QString longLine = kWelcome.repeated(1500);
    const quint64 first = m_nextId++, second = m_nextId++, third = m_nextId++;
    QSignalSpy ready(&m_speech, &EspeakSpeech::utteranceReady);
    m_speech.prepare(first, longLine);
    m_speech.prepare(second, longLine);
    m_speech.prepare(third, kWelcome);
    m_speech.cancel(first);
    m_speech.cancel(second);
    // The third line was queued behind the two dropped ones, so its arrival also shows that they
    // don't block the queue.
    const std::optional<Utterance> u = await(m_speech, third);
    QVERIFY(u);
    QVERIFY(!u->pcm.isEmpty());
    // Dropped lines give nothing to play, whether they were waiting, being made or done.
    for (quint64 id : {first, second}) {
        // A dropped id yields an empty utterance and not an empty optional, so a caller polling
        // for it comes to an end.
        const std::optional<Utterance> gone = m_speech.take(id);
        QVERIFY(gone);
        QVERIFY(gone->pcm.isEmpty() && gone->words.isEmpty());
    }
    // Only the second line is held to silence; the first may already have been in the making when
    // it was cancelled.
    QVERIFY(std::none_of(ready.cbegin(), ready.cend(),
                         [&](const QList<QVariant> &args) { return args.at(0).value<quint64>() == second; }));
}

void TestSpeech::languageChoosesVoice_data()
{
    QTest::addColumn<qint32>("languageId");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("text");

    QTest::newRow("US English") << 1033 << "en-us"
                                << "Hello there";
    QTest::newRow("British English") << 2057 << "en"
                                     << "Hello there";
    QTest::newRow("Swedish") << 1053 << "sv" << QString::fromUtf8("Lägg till prat");
    QTest::newRow("German") << 1031 << "de" << QString::fromUtf8("Guten Tag");
    // An id without a voice of its own falls back to US English.
    QTest::newRow("unknown") << 0x7f << "en-us"
                             << "Hello there";
}

void TestSpeech::languageChoosesVoice()
{
    QFETCH(qint32, languageId);
    QFETCH(QString, voice);
    QFETCH(QString, text);

    QCOMPARE(EspeakEngine::voiceFor(languageId), voice);
    // The voice must exist: a missing one warns and speaks with another.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("voice")));
    // Must come before prepare so that the line is made with the chosen voice.
    m_speech.setLanguageId(languageId);
    const quint64 id = m_nextId++;
    m_speech.prepare(id, text);
    const std::optional<Utterance> u = await(m_speech, id);
    // Restored before the checks, because a failing QVERIFY leaves the function at once and later
    // tests would go on in the wrong language.
    m_speech.setLanguageId(1033);
    QVERIFY(u);
    QVERIFY(!u->pcm.isEmpty());
    QCOMPARE(u->words.size(), text.split(u' ').size());
}

void TestSpeech::chunksCoverText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");

    QTest::newRow("sentences") << kWelcome.repeated(40) << 200;
    QTest::newRow("no stops") << QString("word ").repeated(500) << 64;
    QTest::newRow("no blanks") << QString(1000, QChar(u'a')) << 100;
    QTest::newRow("emoji without blanks") << QString::fromUtf8("\U0001F600").repeated(300) << 7;
    // Each "e" with its nine marks is ten characters, so a plain cut after 16 would land among the
    // marks of the second one.
    QTest::newRow("marks at the cut") << QString(QString("e") + QString(9, QChar(0x0301))).repeated(50) << 16;
    QTest::newRow("blank ends") << "   lead and trail   " << 5;
}

// Rebuilds the text from the pieces plus the blanks skipped between them; text lost, repeated or
// reordered makes the result differ from the original.
void TestSpeech::chunksCoverText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);

    const SpeechText speech(text);
    const QVector<SpeechText::Span> chunks = speech.chunks(maxLength);
    QVERIFY(!chunks.isEmpty());
    QString joined;
    int end = 0;
    for (const SpeechText::Span &c : chunks) {
        // Span positions are not QString offsets, so they go through utf16At before they index the
        // text.
        QVERIFY(c.length > 0 && c.length <= maxLength);
        // Between pieces only blanks are left out.
        const QString skipped = text.mid(speech.utf16At(end), speech.utf16At(c.start) - speech.utf16At(end));
        QVERIFY(skipped.trimmed().isEmpty());
        joined += skipped + QString::fromUtf8(speech.utf8(c));
        end = c.end();
    }
    // Blanks after the last piece belong to no span, which is why the comparison below covers only
    // the length that was joined.
    QVERIFY(text.mid(speech.utf16At(end)).trimmed().isEmpty());
    QCOMPARE(joined, text.left(joined.size()));
    // No piece starts with a mark that belongs to the character before it.
    for (const SpeechText::Span &c : chunks)
        QVERIFY(text.at(speech.utf16At(c.start)).category() != QChar::Mark_NonSpacing);
}

// Sets up an application object without a GUI, so the tests have the event loop that qWait and
// queued signals need but no display.
QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"

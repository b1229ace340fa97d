// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/utteranceassembly.h"

#include <QTest>

// Made-up synthesizer reports turned into utterances: the words a reader sees must each get
// their own stretch of time, in order, whatever the synthesizer said about them. One sample is
// a millisecond here, so the audio's length is the line's duration.
class TestUtteranceAssembly : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assemble_data();
    void assemble();
    void restOfACutLineIsPaced();
};

namespace {

using namespace UtteranceAssembly;

// "codePoint@ms" per word event.
QVector<WordEvent> wordEvents(const QStringList &list)
{
    QVector<WordEvent> events;
    // QString::section counts fields from 0, so "4@100" splits into code point 4 and 100 ms. The
    // position counts code points of the text, not the words in it.
    for (const QString &e : list)
        events.append({e.section(u'@', 0, 0).toInt(), e.section(u'@', 1).toLongLong()});
    return events;
}

// "ms:phoneme" per phoneme event, in espeak-ng's names ("_" is a pause).
QVector<PhonemeEvent> phonemeEvents(const QStringList &list)
{
    QVector<PhonemeEvent> events;
    for (const QString &e : list) {
        // Taking everything from field 1 onwards keeps a phoneme name whole even if it holds a
        // colon of its own.
        const QByteArray name = e.section(u':', 1).toLatin1();
        // The pause flag is set apart from the mouth shape, because a pause also ends the word
        // before it while a closed mouth within a word does not.
        events.append({e.section(u':', 0, 0).toLongLong(), mouthFor(name.constData()), name.startsWith('_')});
    }
    return events;
}

// Builds the report that assemble() takes in. The cut position keeps its default here, and
// restOfACutLineIsPaced() sets it afterwards.
Events events(const QStringList &words, const QStringList &phonemes, qint64 durationMs)
{
    Events e;
    e.sampleRate = 1000;
    // Two bytes make one 16-bit sample, and at 1000 samples a second one sample lasts a
    // millisecond. 300 ms thus needs 600 bytes.
    e.pcm = QByteArray(durationMs * 2, '\0');
    e.words = wordEvents(words);
    e.phonemes = phonemeEvents(phonemes);
    return e;
}

// "word@start-end" per word of the utterance.
QStringList shown(const Utterance &u)
{
    QStringList words;
    // Cutting the word out of the utterance's own text checks start and length too: an offset that
    // is off by one shows up as a wrong word, not just a wrong time.
    for (const UtteranceWord &w : u.words)
        words << QStringLiteral("%1@%2-%3").arg(u.text.mid(w.start, w.length)).arg(w.startMs).arg(w.endMs);
    return words;
}

// Gives "ms:shape" per viseme, with the enum as a plain number so that rows can list the expected
// shapes as strings.
QStringList mouths(const Utterance &u)
{
    QStringList shapes;
    for (const UtteranceViseme &v : u.visemes)
        shapes << QStringLiteral("%1:%2").arg(v.atMs).arg(int(v.shape));
    return shapes;
}

} // namespace

void TestUtteranceAssembly::assemble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("wordEvents");
    QTest::addColumn<QStringList>("phonemeEvents");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("visemes"); // "ms:shape", shape as MouthShape's number

    const QStringList none;
    // A word lasts until the next one starts, and the last one runs to the end of the audio:
    // "three" starts at 200 and ends at 300.
    QTest::newRow("each word named once")
        << "one two three" << QStringList{"0@0", "4@100", "8@200"} << none << 300
        << QStringList{"one@0-100", "two@100-200", "three@200-300"} << none;
    // Both events at code point 7 fall on "42", so they merge into one stretch from the first of
    // them, 200, to the start of "apples" at 400.
    QTest::newRow("a word named twice")
        << "I have 42 apples" << QStringList{"0@0", "2@100", "7@200", "7@300", "10@400"} << none << 500
        << QStringList{"I@0-100", "have@100-200", "42@200-400", "apples@400-500"} << none;
    // "not" has no event of its own, so it shares the 200 ms before "go" with "do" by letter
    // count, 2 to 3: 200 * 2 / 5 = 80.
    QTest::newRow("two words said as one, time shared by length")
        << "do not go" << QStringList{"0@0", "7@200"} << none << 300
        << QStringList{"do@0-80", "not@80-200", "go@200-300"} << none;
    // The same sharing with 3 and 5 letters: 200 * 3 / 8 = 75.
    QTest::newRow("a skipped word shares its neighbour's time")
        << "see xyzzy now" << QStringList{"0@0", "10@200"} << none << 300
        << QStringList{"see@0-75", "xyzzy@75-200", "now@200-300"} << none;
    // Code point 2 is the first blank, so "there" starts at 150 already, and its own event at 200
    // does not move it.
    QTest::newRow("an event at a blank names the next word")
        << "hi  there" << QStringList{"0@0", "2@150", "4@200"} << none << 300
        << QStringList{"hi@0-150", "there@150-300"} << none;
    QTest::newRow("punctuation is not shown as part of a word")
        << "\"Yes,\" he said." << QStringList{"1@0", "7@100", "10@200"} << none << 300
        << QStringList{"Yes@0-100", "he@100-200", "said@200-300"} << none;
    // The event at 300 leaves no time for "two". Without it the two words share the whole 300 ms
    // evenly, having three letters each.
    QTest::newRow("an event at the audio's end is dropped")
        << "one two" << QStringList{"0@0", "4@300"} << none << 300 << QStringList{"one@0-150", "two@150-300"}
        << none;
    QTest::newRow("an event past the last word is dropped")
        << "one two" << QStringList{"0@0", "4@100", "40@200"} << none << 300
        << QStringList{"one@0-100", "two@100-300"} << none;
    // Once "three" has started at 100, the event for "two" comes too late. "two" then counts as
    // skipped and shares the first 100 ms with "one".
    QTest::newRow("an event going back is dropped")
        << "one two three" << QStringList{"0@0", "8@100", "4@200"} << none << 300
        << QStringList{"one@0-50", "two@50-100", "three@100-300"} << none;
    // The pause at 80 ends "one" there rather than at 100, so nothing is highlighted between the
    // two words.
    QTest::newRow("a pause ends the word before it")
        << "one two" << QStringList{"0@0", "4@100"} << QStringList{"0:w", "80:_", "100:t"} << 200
        << QStringList{"one@0-80", "two@100-200"} << QStringList{"0:3", "80:0", "100:4"};
    QTest::newRow("a blank line")
        << "   " << none << QStringList{"0:_"} << 50 << QStringList{} << QStringList{"0:0"};
    QTest::newRow("no word events: nothing to highlight")
        << "one two" << none << QStringList{"0:a"} << 200 << QStringList{} << QStringList{"0:1"};
    // "p" and "m" give the same shape, as do "a" and "A", so the second of each pair adds no
    // entry. "o" falls at 100, where the audio ends, and is dropped.
    QTest::newRow("one mouth shape per change, none after the end")
        << "ah" << QStringList{"0@0"} << QStringList{"0:p", "10:m", "20:a", "30:A", "40:i", "100:o"} << 100
        << QStringList{"ah@0-100"} << QStringList{"0:0", "20:1", "40:2"};
}

void TestUtteranceAssembly::assemble()
{
    QFETCH(QString, text);
    QFETCH(QStringList, wordEvents);
    QFETCH(QStringList, phonemeEvents);
    QFETCH(int, durationMs);
    QFETCH(QStringList, words);
    QFETCH(QStringList, visemes);

    // The namespace is spelled out because a plain assemble would find this class's own test
    // method first.
    const Utterance u = UtteranceAssembly::assemble(SpeechText(text), events(wordEvents, phonemeEvents, durationMs));
    QCOMPARE(u.text, text);
    QCOMPARE(u.durationMs, qint64(durationMs));
    QCOMPARE(u.sampleRate, 1000);
    QCOMPARE(shown(u), words);
    QCOMPARE(mouths(u), visemes);
}

// The voice stopped at the third word: the rest is shown at reading pace after a pause.
void TestUtteranceAssembly::restOfACutLineIsPaced()
{
    Events e = events({"0@0", "4@100"}, {}, 200);
    // Code point 8 is where "three" starts. The audio covers just the two words before it.
    e.cutCodePoint = 8;
    const Utterance u = UtteranceAssembly::assemble(SpeechText(QStringLiteral("one two three four")), e);
    const QStringList words = shown(u);
    QCOMPARE(words.size(), 4);
    QCOMPARE(words.mid(0, 2), (QStringList{"one@0-100", "two@100-200"}));
    // Just the start is exact: the 200 ms of audio plus the pause. The end depends on the reading
    // pace, which this test leaves open.
    QVERIFY2(words.at(2).startsWith(QStringLiteral("three@%1-").arg(200 + kCutPauseMs)), qPrintable(words.at(2)));
    QVERIFY(words.at(3).startsWith(QStringLiteral("four@")));
    QVERIFY(u.words.at(3).startMs >= u.words.at(2).endMs);
    // The duration now reaches beyond the audio, to the end of the last paced word.
    QCOMPARE(u.durationMs, u.words.at(3).endMs);
    QVERIFY(!u.visemes.isEmpty());
    // The report holds no phonemes, so this shape comes from the assembly itself: the mouth closes
    // where the voice stops.
    QCOMPARE(u.visemes.first().atMs, 200);
    QCOMPARE(u.visemes.first().shape, MouthShape::Closed);
}

// Nothing here needs a display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUtteranceAssembly)
#include "tst_utteranceassembly.moc"

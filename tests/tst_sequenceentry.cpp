// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recordingagent.h"
#include "core/sequence/sequenceentry.h"

#include <QTest>

namespace {

const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, a surrogate pair
// Followed by low this would be smile again, so the rows put other text after it, or the halves in
// reverse order.
const QString high = QString(QChar(0xD83D));                 // a lone high surrogate
const QString low = QString(QChar(0xDE00));                  // a lone low surrogate

} // namespace

// Lets a test column carry the kind and QFETCH read it back. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(SequenceEntry::Kind)

class TestSequenceEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifyAndPerform_data();
    void classifyAndPerform();
    void writtenEntriesReadBack_data();
    void writtenEntriesReadBack();
    void unitsOfFirst_data();
    void unitsOfFirst();
};

// The rows rest on two separate cuts: the kind comes from the first five characters, while the
// payload is whatever follows the sixth.
void TestSequenceEntry::classifyAndPerform_data()
{
    using K = SequenceEntry::Kind;
    QTest::addColumn<QString>("entry");
    QTest::addColumn<K>("kind");
    QTest::addColumn<QString>("payload");
    // Empty when the character must not be asked anything. A request without words is still
    // written out, as Speak "".
    QTest::addColumn<QString>("request");

    QTest::newRow("play") << "Play: Alert" << K::Play << "Alert"
                          << "Play \"Alert\"";
    QTest::newRow("talk") << "Talk: How about the music !" << K::Talk << "How about the music !"
                          << "Speak \"How about the music !\"";
    // The key takes five characters and the H is the sixth, so it is lost just as a blank would
    // be.
    QTest::newRow("sixth character dropped whatever it is") << "Talk:Hello" << K::Talk << "ello"
                                                            << "Speak \"ello\"";
    // Only one blank belongs to the key. The second is the start of the payload.
    QTest::newRow("further blanks stay") << "Play:  Wave" << K::Play << " Wave"
                                         << "Play \" Wave\"";
    QTest::newRow("trailing blanks stay") << "Talk: hi  " << K::Talk << "hi  "
                                          << "Speak \"hi  \"";
    // Five characters are enough for the kind. There is no sixth to drop and nothing after it, so
    // an empty text is spoken.
    QTest::newRow("key alone, talk") << "Talk:" << K::Talk << ""
                                     << "Speak \"\"";
    QTest::newRow("key and blank, talk") << "Talk: " << K::Talk << ""
                                         << "Speak \"\"";
    QTest::newRow("key alone, play") << "Play:" << K::Play << ""
                                     << "Play \"\"";
    // The payload is cut out in the same way when the kind is None, so it is still "hi".
    QTest::newRow("lower case key") << "talk: hi" << K::None << "hi"
                                    << "";
    QTest::newRow("upper case key") << "PLAY: Alert" << K::None << "Alert"
                                    << "";
    // The leading blank counts as a character: " Talk:" is the six that go, and the payload keeps
    // the blank after the colon.
    QTest::newRow("leading blank") << " Talk: hi" << K::None << " hi"
                                   << "";
    QTest::newRow("blank before colon") << "Talk : hi" << K::None << " hi"
                                        << "";
    // Shorter than the key, so the cut must stop at the end of the text.
    QTest::newRow("four characters") << "Talk" << K::None << ""
                                     << "";
    QTest::newRow("empty line") << "" << K::None << ""
                                << "";
    QTest::newRow("neither key") << "Sing: la la" << K::None << "la la"
                                 << "";
    QTest::newRow("key later in the line") << "xTalk: hi" << K::None << " hi"
                                           << "";

    // Characters are code points: a pair is one character and is never cut in two.
    QTest::newRow("pair as sixth character") << "Talk:" + smile + "hi" << K::Talk << "hi"
                                             << "Speak \"hi\"";
    QTest::newRow("pair as payload") << "Talk: " + smile << K::Talk << smile << "Speak \"" + smile + "\"";
    QTest::newRow("pair ends the payload")
        << "Talk: a" + smile << K::Talk << "a" + smile << "Speak \"a" + smile + "\"";
    // T, a, l, the pair, the colon and the blank are six characters but seven UTF-16 units.
    // Cutting by units would leave the blank in the payload.
    QTest::newRow("pair in the key") << "Tal" + smile + ": hi" << K::None << "hi"
                                     << "";
    // The pair and "Talk:" make six characters, so the payload starts with the blank.
    QTest::newRow("pair first, key after") << smile + "Talk: hi" << K::None << " hi"
                                           << "";
    QTest::newRow("only a pair") << smile << K::None << ""
                                 << "";
    // The h after it is no low surrogate, so the two do not join: the lone half is the sixth
    // character and the h is kept.
    QTest::newRow("lone high surrogate is one character") << "Talk:" + high + "hi" << K::Talk << "hi"
                                                          << "Speak \"hi\"";
    QTest::newRow("lone low surrogate is one character") << "Play:" + low + "Wave" << K::Play << "Wave"
                                                         << "Play \"Wave\"";
}

void TestSequenceEntry::classifyAndPerform()
{
    QFETCH(QString, entry);
    QFETCH(SequenceEntry::Kind, kind);
    QFETCH(QString, payload);
    QFETCH(QString, request);

    QCOMPARE(SequenceEntry::kind(entry), kind);
    QCOMPARE(SequenceEntry::payload(entry), payload);

    RecordingCharacter character;
    // Called for entries of kind None too, where it must leave the character alone.
    SequenceEntry::perform(entry, character);
    // An empty expectation stands for no request at all, not for one request with empty text.
    QCOMPARE(character.requests, request.isEmpty() ? QStringList() : QStringList{request});
}

void TestSequenceEntry::writtenEntriesReadBack_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("words") << "Greatings, Maaster";
    QTest::newRow("empty") << "";
    // Blanks must come back in full, so neither writing nor reading may trim.
    QTest::newRow("blanks only") << "   ";
    // The pair comes straight after the dropped character, where a wrong cut would split it.
    QTest::newRow("starts with a pair") << smile + "!";
    QTest::newRow("underscore name") << "Congratulate_2";
}

void TestSequenceEntry::writtenEntriesReadBack()
{
    QFETCH(QString, payload);
    // The blank written after the colon is the sixth character that payload() drops, which is why
    // the text comes back unchanged below.
    QCOMPARE(SequenceEntry::talk(payload), "Talk: " + payload);
    QCOMPARE(SequenceEntry::play(payload), "Play: " + payload);
    QCOMPARE(SequenceEntry::kind(SequenceEntry::talk(payload)), SequenceEntry::Kind::Talk);
    QCOMPARE(SequenceEntry::kind(SequenceEntry::play(payload)), SequenceEntry::Kind::Play);
    QCOMPARE(SequenceEntry::payload(SequenceEntry::talk(payload)), payload);
    QCOMPARE(SequenceEntry::payload(SequenceEntry::play(payload)), payload);
}

void TestSequenceEntry::unitsOfFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // The length in UTF-16 units, which is what QString positions count.
    QTest::addColumn<int>("units");
    QTest::newRow("plain") << "abcdefgh" << 6 << 6;
    // Asking for more than there is gives the whole length, 3, and not 6.
    QTest::newRow("shorter than asked") << "abc" << 6 << 3;
    QTest::newRow("empty") << "" << 5 << 0;
    QTest::newRow("none asked") << "abc" << 0 << 0;
    // Three characters are two pairs and the a: 2 + 2 + 1 = 5 units.
    QTest::newRow("pair counts once") << smile + smile + "ab" << 3 << 5;
    // Four letters and a pair are five characters: 4 + 2 = 6 units, the whole text.
    QTest::newRow("pair at the end") << "abcd" + smile << 5 << 6;
    // Nothing follows the high surrogate, so the check for its other half must not look past the
    // end.
    QTest::newRow("high surrogate last") << "ab" + high << 5 << 3;
    // A high surrogate joins only with a low one after it, so each of these counts as one unit.
    QTest::newRow("two highs are two characters") << high + high + "x" << 2 << 2;
    QTest::newRow("low before high is two characters") << low + high << 1 << 1;
}

void TestSequenceEntry::unitsOfFirst()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, units);
    // QCOMPARE wants the same type on both sides, hence the conversion.
    QCOMPARE(SequenceEntry::unitsOfFirst(text, count), qsizetype(units));
}

QTEST_GUILESS_MAIN(TestSequenceEntry)
#include "tst_sequenceentry.moc"

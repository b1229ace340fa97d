// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/espeakspeech.h"
#include "core/speech/wordpacer.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Qt calls a message handler on whichever thread logs, so g_warnings is appended to under this
// lock.
QMutex g_mutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

// Takes only warnings of the category lampa.character out of the log and keeps them for counting.
// Everything else, including debug output of that category, goes on to the handler that was
// installed before.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "lampa.character") == 0) {
        QMutexLocker lock(&g_mutex);
        g_warnings << message;
        return;
    }
    g_previous(type, context, message);
}

} // namespace

// Without voice data the genie still speaks its lines, at reading pace and silently. espeak-ng
// starts once per process, so this runs apart from the tests that have a voice.
class TestSpeechFallback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingVoiceDataPacesLines();
};

void TestSpeechFallback::missingVoiceDataPacesLines()
{
    // Installed before either EspeakSpeech exists, so a warning from their construction is counted
    // too.
    g_previous = qInstallMessageHandler(collect);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QStringList lines{
        QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand."),
        QStringLiteral("Good luck"), QStringLiteral("  spaced   out  ")};
    {
        // Two of them, as a program that loads a second character would have: still one warning.
        EspeakSpeech first(empty.path());
        EspeakSpeech second(empty.path());
        // The ids run on across both objects: 1 to 3 for the first, 4 to 6 for the second.
        quint64 id = 1;
        for (EspeakSpeech *speech : {&first, &second}) {
            // The spy must exist before the first prepare(), or an early utteranceReady would be
            // missed.
            QSignalSpy ready(speech, &EspeakSpeech::utteranceReady);
            for (const QString &line : lines)
                speech->prepare(id++, line);
            QTRY_COMPARE_WITH_TIMEOUT(ready.size(), lines.size(), 10000);
            // Signal i is matched with line i, so this also requires the utterances to become
            // ready in the order they were prepared.
            for (int i = 0; i < lines.size(); ++i) {
                const std::optional<Utterance> u = speech->take(ready.at(i).at(0).value<quint64>());
                QVERIFY(u);
                const Utterance paced = WordPacer::pace(lines.at(i));
                QVERIFY(u->pcm.isEmpty());
                QCOMPARE(u->text, lines.at(i));
                QCOMPARE(u->durationMs, paced.durationMs);
                QCOMPARE(u->words.size(), paced.words.size());
                for (int w = 0; w < u->words.size(); ++w) {
                    QCOMPARE(u->words.at(w).start, paced.words.at(w).start);
                    QCOMPARE(u->words.at(w).startMs, paced.words.at(w).startMs);
                }
            }
        }
    }
    // Both speech objects are gone by now, so g_warnings covers their whole lives, destruction
    // included.
    qInstallMessageHandler(g_previous);
    QCOMPARE(g_warnings.size(), 1);
    QVERIFY2(g_warnings.at(0).startsWith(QStringLiteral("no voice: espeak-ng could not start")),
             qPrintable(g_warnings.at(0)));
}

QTEST_GUILESS_MAIN(TestSpeechFallback)
#include "tst_speechfallback.moc"

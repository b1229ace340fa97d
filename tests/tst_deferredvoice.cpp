// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/deferredvoice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kLine = QStringLiteral("Welcome to Lampa, my friend.");

std::optional<Utterance> await(SpeechSource &speech, quint64 id)
{
    std::optional<Utterance> u = speech.take(id);
    QDeadlineTimer deadline(20s);
    while (!u && !deadline.hasExpired()) {
        QTest::qWait(5);
        u = speech.take(id);
    }
    return u;
}

} // namespace

// The program's voice comes from a module loaded after the windows are up. Lines asked for before
// it is there must neither be lost nor run out of order, and without it they still take time.
class TestDeferredVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesWaitForTheModule_data();
    void linesWaitForTheModule();
    void laterCharactersShareTheModule();

private:
    QTemporaryDir m_dir;
};

void TestDeferredVoice::linesWaitForTheModule_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("voiced");

    QTest::newRow("the program's module")
        << VoiceLoader::modulePath(QCoreApplication::applicationDirPath()) << true;
    QTest::newRow("no module") << m_dir.filePath(QStringLiteral("missing/lampa-voice.so")) << false;
    const QString notLibrary = m_dir.filePath(QStringLiteral("lampa-voice.so"));
    QFile f(notLibrary);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a library") > 0);
    QTest::newRow("not a library") << notLibrary << false;
}

void TestDeferredVoice::linesWaitForTheModule()
{
    QFETCH(QString, module);
    QFETCH(bool, voiced);

    if (!voiced)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^no voice: ")));
    auto loader = std::make_shared<VoiceLoader>(module);
    DeferredSpeech speech(loader);
    DeferredOutput output(loader);
    speech.prepare(1, QStringLiteral("Dropped before the voice came."));
    speech.prepare(2, kLine);
    speech.prepare(3, QStringLiteral("Dropped with a Stop."));
    speech.cancel(1);
    speech.cancelMany({3});

    // Nothing is made, nor played, before the module is asked for.
    QTest::qWait(50);
    QCOMPARE(loader->state(), VoiceLoader::State::Waiting);
    QVERIFY(!speech.take(2));
    QVERIFY(!output.start(Utterance()));

    QSignalSpy finished(loader.get(), &VoiceLoader::finished);
    loader->start();
    loader->start();
    const std::optional<Utterance> u = await(speech, 2);
    QVERIFY(u);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(loader->state(), voiced ? VoiceLoader::State::Ready : VoiceLoader::State::Failed);
    QCOMPARE(speech.real() != nullptr, voiced);
    QCOMPARE(u->text, kLine);
    QCOMPARE(u->pcm.isEmpty(), !voiced);
    QCOMPARE(u->words.size(), kLine.split(u' ').size());
    QVERIFY(u->durationMs > 500);

    for (const quint64 dropped : {1, 3}) {
        const std::optional<Utterance> gone = speech.take(dropped);
        QVERIFY(gone);
        QVERIFY(gone->pcm.isEmpty());
        QVERIFY(gone->words.isEmpty());
    }
    // Lines asked for once the question is settled go the same way.
    speech.prepare(4, kLine);
    const std::optional<Utterance> later = await(speech, 4);
    QVERIFY(later);
    QCOMPARE(later->pcm.isEmpty(), !voiced);
    QCOMPARE(later->words.size(), kLine.split(u' ').size());
}

// A second character made after the module came speaks with it at once.
void TestDeferredVoice::laterCharactersShareTheModule()
{
    auto loader =
        std::make_shared<VoiceLoader>(VoiceLoader::modulePath(QCoreApplication::applicationDirPath()));
    loader->start();
    QSignalSpy finished(loader.get(), &VoiceLoader::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(loader->state(), VoiceLoader::State::Ready);
    DeferredSpeech second(loader);
    QVERIFY(second.real());
    second.prepare(7, kLine);
    const std::optional<Utterance> u = await(second, 7);
    QVERIFY(u);
    QVERIFY(!u->pcm.isEmpty());
}

QTEST_GUILESS_MAIN(TestDeferredVoice)
#include "tst_deferredvoice.moc"

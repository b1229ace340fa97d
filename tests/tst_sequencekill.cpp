// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/killedsequences.h"
#include "support/killmidway.h"
#include "core/platform/atomicfile.h"
#include "core/sequence/sequencefile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// A sequence file survives its writer being killed at any moment: after every SIGKILL it holds
// the old sequence or the new one, whole. LAMPA_KILLS sets how many kills (1,000 for the long
// run; CI uses the default).
class TestSequenceKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesAWholeFile();
};

void TestSequenceKill::killedSaveLeavesAWholeFile()
{
    const int kills =
        qEnvironmentVariableIsSet("LAMPA_KILLS") ? qEnvironmentVariableIntValue("LAMPA_KILLS") : 150;
    QVERIFY(kills > 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("song.lampa"));
    QString error;
    QVERIFY2(SequenceFile::write(fileName, KilledSequences::shortOne(), &error), qPrintable(error));
    const QByteArray shortBytes = *SequenceFile::serialize(KilledSequences::shortOne(), &error);
    const QByteArray longBytes = *SequenceFile::serialize(KilledSequences::longOne(), &error);

    // Kills after the first save must reach past a long save now and then, or the long sequence
    // is never on disk at a kill: how long one takes depends on the build (a sanitized one is
    // several times slower), so it is measured here, not guessed.
    QElapsedTimer saving;
    saving.start();
    QVERIFY2(SequenceFile::write(fileName, KilledSequences::longOne(), &error), qPrintable(error));
    const int afterFirstSaveMs = int(std::max<qint64>(40, 3 * saving.elapsed()));
    QVERIFY2(SequenceFile::write(fileName, KilledSequences::shortOne(), &error), qPrintable(error));

    QRandomGenerator random(20261216);
    int longSeen = 0;
    for (int round = 0; round < kills; ++round) {
        const QString fault = killMidway(QStringLiteral(LAMPA_SEQUENCE_WRITER), {fileName}, round, random,
                                         afterFirstSaveMs);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        QFile f(fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes == shortBytes || bytes == longBytes,
                 qPrintable(QStringLiteral("kill %1: %2 bytes").arg(round + 1).arg(bytes.size())));
        longSeen += bytes == longBytes;
    }
    // Both sequences were on disk at some kill, so the kills did land among the saves.
    QVERIFY2(longSeen > 0 && longSeen < kills, qPrintable(QString::number(longSeen)));

    // Copies left by kills mid-save are gone after the next save, once they are old enough.
    QTest::qSleep((AtomicFile::staleCopySeconds + 1) * 1000);
    QVERIFY2(SequenceFile::write(fileName, KilledSequences::shortOne(), &error), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.lampa")});
    qInfo("%d kills, the long sequence on disk after %d of them", kills, longSeen);
}

QTEST_GUILESS_MAIN(TestSequenceKill)
#include "tst_sequencekill.moc"

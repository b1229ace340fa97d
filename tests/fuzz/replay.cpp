// SPDX-License-Identifier: GPL-3.0-or-later
// Replays a fuzz target's checks over its seed corpus and over every input that once broke it,
// so the plain build keeps each fault fixed without clang or libFuzzer. The target's checks abort
// on a broken rule; QtTest then names the file being replayed.
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

class TestReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestReplay::replay_data()
{
    QTest::addColumn<QString>("path");
    int rows = 0;
    for (const QString &dir : QStringLiteral(LAMPA_FUZZ_DIRS).split(u':')) {
        const auto files = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &f : files) {
            QTest::newRow(qPrintable(QDir(dir).dirName() + u'/' + f.fileName())) << f.filePath();
            ++rows;
        }
    }
    // An empty table would pass without replaying anything.
    QVERIFY2(rows > 0, LAMPA_FUZZ_DIRS);
}

void TestReplay::replay()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
    const QByteArray bytes = f.readAll();
    QCOMPARE(
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
        0);
}

QTEST_GUILESS_MAIN(TestReplay)
#include "replay.moc"

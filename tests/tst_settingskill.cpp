// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "support/killmidway.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The setting survives its writer being killed at any moment: after every SIGKILL the file reads
// back as "True" or "False" and holds nothing half-written. LAMPA_KILLS sets how many kills
// (1,000 for the long run; CI uses the default).
class TestSettingsKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesAWholeValue_data();
    void killedWriterLeavesAWholeValue();
};

void TestSettingsKill::killedWriterLeavesAWholeValue_data()
{
    QTest::addColumn<QByteArray>("before"); // the file as the writer finds it; empty: no file
    QTest::newRow("first write") << QByteArray();
    // Other settings and comments must come through every rewrite too.
    QTest::newRow("among other settings")
        << QByteArray("; kept\n[other]\nname=value\n[lampa/Loadintro]\nLoad=False\n[lampa/more]\nx=1\n");
}

void TestSettingsKill::killedWriterLeavesAWholeValue()
{
    QFETCH(QByteArray, before);
    const int kills =
        qEnvironmentVariableIsSet("LAMPA_KILLS") ? qEnvironmentVariableIntValue("LAMPA_KILLS") : 150;
    QVERIFY(kills > 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("lampa/settings.ini"));
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("lampa"))));
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }

    QRandomGenerator random(20261215);
    int killedWhileWriting = 0;
    for (int round = 0; round < kills; ++round) {
        const QString fault = killMidway(QStringLiteral(LAMPA_SETTINGS_WRITER),
                                         {fileName, QStringLiteral("lampa")}, round, random, 25);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        killedWhileWriting += round % 2;

        SettingsStore store(fileName);
        const std::optional<QString> value =
            store.read(QStringLiteral("lampa"), Introduction::sectionRead(), Introduction::key(), QString());
        QVERIFY2(value, qPrintable(store.errorString()));
        const bool neverWritten = before.isEmpty() && !QFile::exists(fileName);
        // Killed before its first write, the writer leaves no file; after it, a whole value.
        if (!neverWritten || round % 2)
            QVERIFY2(*value == u"True" || *value == u"False",
                     qPrintable(QStringLiteral("kill %1: \"%2\"").arg(round + 1).arg(*value)));
        if (!before.isEmpty()) {
            QFile f(fileName);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(text.startsWith("; kept\n[other]\nname=value\n") && text.endsWith("[lampa/more]\nx=1\n"),
                     text.constData());
        }
    }
    // Copies left by kills mid-save are gone after the next write, once they are old enough. The
    // value written is the other one: a value already stored is not written at all.
    QTest::qSleep((SettingsStore::staleCopySeconds + 1) * 1000);
    SettingsStore store(fileName);
    const std::optional<QString> stored =
        store.read(QStringLiteral("lampa"), Introduction::sectionRead(), Introduction::key(), QString());
    QVERIFY(stored);
    QVERIFY(store.write(QStringLiteral("lampa"), Introduction::sectionWritten(), Introduction::key(),
                        *stored == u"True" ? QStringLiteral("False") : QStringLiteral("True")));
    const QStringList left = QDir(dir.filePath(QStringLiteral("lampa"))).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("settings.ini")});
    qInfo("%d kills, %d of them after the first write", kills, killedWhileWriting);
}

QTEST_GUILESS_MAIN(TestSettingsKill)
#include "tst_settingskill.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// Runs a writer and kills it with SIGKILL at a random moment: on odd rounds once it has said it
// is writing (its first output), on even rounds while it may still be starting. Returns what went
// wrong, or an empty string when the kill landed while the writer was still running.
inline QString killMidway(const QString &program, const QStringList &arguments, int round,
                          QRandomGenerator &random, int maxMsAfterFirstWrite)
{
    QProcess writer;
    writer.start(program, arguments);
    if (!writer.waitForStarted())
        return writer.errorString();
    if (round % 2) {
        if (!writer.waitForReadyRead(10000))
            return QStringLiteral("no write began: ") + QString::fromLocal8Bit(writer.readAllStandardError());
        QTest::qSleep(int(random.bounded(maxMsAfterFirstWrite)));
    } else {
        QTest::qSleep(int(random.bounded(15)));
    }
    ::kill(pid_t(writer.processId()), SIGKILL);
    if (!writer.waitForFinished(10000))
        return QStringLiteral("the writer did not end after SIGKILL");
    // A normal exit means it ended by itself before the kill, so the kill proved nothing.
    if (writer.exitStatus() != QProcess::CrashExit)
        return QStringLiteral("ended before the kill: ") + QString::fromLocal8Bit(writer.readAllStandardError());
    return {};
}

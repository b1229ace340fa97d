// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>

#include <optional>

// A private Xvfb for tests that need real X input and stacking, and a compositor that can be
// started and stopped on it. Start it before the QApplication, which then connects to it.
class XServer
{
public:
    explicit XServer(const QSize &screen)
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the server picks a free display and writes its number to our pipe.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        number = number.trimmed();
        if (!number.isEmpty())
            m_display = ":" + number;
    }
    ~XServer()
    {
        setCompositor(false);
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    // Empty when the server did not start.
    QByteArray display() const { return m_display; }

    void setCompositor(bool on)
    {
        if (on && m_compositor.state() == QProcess::NotRunning) {
            m_compositor.setProcessEnvironment(environment());
            m_compositor.start(QStringLiteral("xcompmgr"), {});
            m_compositor.waitForStarted(5000);
        } else if (!on && m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished(5000);
        }
    }

    // Runs a client of this server (xdotool, xprop): its output, or nothing when it failed.
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(program, arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return tool.readAllStandardOutput();
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        return env;
    }

    QProcess m_server;
    QProcess m_compositor;
    QByteArray m_display;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "floorwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>

#include <cstdio>

FloorWindow::FloorWindow()
{
    // The main window's own title, so that measured from outside both windows are found alike.
    setWindowTitle(QStringLiteral(" Att använda  MS Agent och skapa egna sekvenser"));
    setFixedSize(481, 369);
    auto *list = new QListWidget(this);
    list->setGeometry(8, 24, 153, 290);
    for (int i = 0; i < 76; ++i)
        list->addItem(QStringLiteral("Animation %1").arg(i));
}

void FloorWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_paintedOnce)
        return;
    m_paintedOnce = true;
    std::fprintf(stderr, "floor exposed\n");
    // Once the first frame has gone out, report the peak and leave.
    QTimer::singleShot(0, this, [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    std::fprintf(stderr, "floor %s\n", line.constData());
            }
        }
        QCoreApplication::quit();
    });
}

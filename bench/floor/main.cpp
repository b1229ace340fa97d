// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: the least a Qt Widgets window of Lampa's size costs on this machine. It shows a fixed
// window with a list of 76 rows, says when it is first drawn and how much memory it took, and quits.

#include "floorwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FloorWindow window;
    window.show();
    return app.exec();
}

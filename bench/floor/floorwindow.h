// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A fixed 481 x 369 window holding a list of 76 rows. On its first paint it prints a line, then
// its peak memory, and quits; timing the line is left to whoever started it.
class FloorWindow : public QWidget
{
    Q_OBJECT

public:
    FloorWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_paintedOnce = false;
};

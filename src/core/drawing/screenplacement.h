// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Keeps the genie where the user can see and grab him: a place off every screen, or on a screen
// that has gone away, becomes the nearest place on the nearest screen. Pure geometry in logical
// screen pixels; the caller lists the screens and moves the window.
namespace ScreenPlacement {

struct Screen
{
    QRect geometry;
    QRect available; // without panels and docks; may be empty when unknown
};

// Where a window covering `window` should stand. A window whose centre is on a screen stays
// where it is, so the user may push the genie part-way over an edge.
QPoint place(const QRect &window, const QList<Screen> &screens);

} // namespace ScreenPlacement

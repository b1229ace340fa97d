// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegion>

class QWindow;

// Where a top-level window takes the mouse: clicks outside the region reach whatever lies below,
// while the window is drawn as before. Only X11 has such a shape; elsewhere this does nothing.
namespace InputShape {

// logical: in the window's logical pixels. Returns false when nothing was set: no X11 window yet,
// or no shape extension on the server.
bool set(QWindow *window, const QRegion &logical);

} // namespace InputShape

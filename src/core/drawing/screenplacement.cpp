// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/screenplacement.h"

#include <algorithm>
#include <limits>

namespace {

qint64 squaredDistance(const QPoint &p, const QRect &r)
{
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

// The left edge that brings [start, start + length) inside [lo, lo + room), or as much of it as fits.
int fit(int start, int length, int lo, int room)
{
    return std::clamp(start, lo, lo + std::max(0, room - length));
}

} // namespace

QPoint ScreenPlacement::place(const QRect &window, const QList<Screen> &screens)
{
    const QPoint centre = window.center();
    const Screen *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const Screen &s : screens) {
        if (s.geometry.isEmpty())
            continue;
        if (s.geometry.contains(centre))
            return window.topLeft();
        // The first of equally near screens wins; the primary screen comes first.
        const qint64 d = squaredDistance(centre, s.geometry);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (!nearest)
        return window.topLeft();
    const QRect area = nearest->available.isEmpty() ? nearest->geometry : nearest->available;
    return {fit(window.left(), window.width(), area.left(), area.width()),
            fit(window.top(), window.height(), area.top(), area.height())};
}

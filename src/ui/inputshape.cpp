// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/inputshape.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <vector>

// Scales the region's rectangles to device pixels and sends them to the X server as the window's
// input shape, replacing the one before. An empty region sends no rectangles, and the window then
// takes no mouse anywhere.
bool InputShape::set(QWindow *window, const QRegion &logical)
{
    if (!window || !window->handle() || QGuiApplication::platformName() != u"xcb")
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    // The server counts device pixels; a logical pixel covers all the device pixels it touches.
    const qreal dpr = window->devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(logical.rectCount()));
    for (const QRect &r : logical) {
        const int left = int(std::floor(r.left() * dpr));
        const int top = int(std::floor(r.top() * dpr));
        // QRect::right() is the last pixel inside, hence the + 1. At a ratio of 1.5, left 1 and
        // width 3 give floor(1.5) = 1 and ceil(6.0) = 6.
        const int right = int(std::ceil((r.right() + 1) * dpr));
        const int bottom = int(std::ceil((r.bottom() + 1) * dpr));
        rects.push_back({qint16(left), qint16(top), quint16(right - left), quint16(bottom - top)});
    }
    // Unsorted promises nothing about order or overlap; rounding outwards can make neighbours
    // overlap.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, quint32(rects.size()), rects.data());
    xcb_flush(c);
    return true;
}

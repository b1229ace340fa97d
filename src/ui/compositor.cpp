// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/compositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

// Answers from the platform name where that settles it; on xcb it asks the X server whether any
// screen's _NET_WM_CM_S selection has an owner, which a running compositing manager holds. Nothing
// is cached: each call waits for the server's replies, so the answer may change between calls.
bool Compositor::isRunning()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"wayland")
        return true; // every Wayland compositor blends
    if (platform != u"xcb")
        return true; // offscreen and the like: translucency costs nothing there
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(c);
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // The 1 is only_if_exists: a name nobody has interned comes back as atom 0, and the owner
        // is then not asked for.
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        xcb_get_selection_owner_reply_t *owner =
            atom->atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr)
                       : nullptr;
        const bool owned = owner && owner->owner != XCB_NONE;
        // xcb replies belong to the caller; owned is worked out first because it reads one.
        free(owner);
        free(atom);
        if (owned)
            return true;
    }
    return false;
}

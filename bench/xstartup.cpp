// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up as the X server sees it: launches a program and reports, for each window title asked
// for, the milliseconds from launch to the window's MapNotify and to its first Expose. Needs no
// window manager (and is meant to run without one, so windows stay children of the root).
//
//   xstartup --title "Genie" --title "Floor" [--timeout 30] -- program [args...]
//
// Prints "map <ms> <title>" and "expose <ms> <title>" per title, then ends the program. Exit status 1
// when a title did not show within the timeout. A window the program maps before this program's
// request to watch it has reached the server gets its Expose at the map (said on stderr).

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string title(xcb_connection_t *c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    const xcb_atom_t any = XCB_GET_PROPERTY_TYPE_ANY;
    const xcb_atom_t wmName = XCB_ATOM_WM_NAME;
    for (const auto &[prop, type] : {std::pair{netWmName, utf8}, std::pair{wmName, any}}) {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr);
        if (!r)
            continue;
        std::string s(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        if (!s.empty())
            return s;
    }
    return {};
}

struct Seen
{
    double created = -1;
    double mapped = -1;
    double exposed = -1;
    std::string name;
    unsigned watchedFrom = 0; // the sequence number of the request that asked for its Expose
    bool mappedUnwatched = false;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> wanted;
    double timeoutMs = 30000;
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--title") && i + 1 < argc)
            wanted.emplace_back(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]) * 1000;
        else if (!std::strcmp(argv[i], "--")) {
            ++i;
            break;
        } else {
            std::fprintf(stderr, "xstartup: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (wanted.empty() || i >= argc) {
        std::fprintf(stderr, "usage: xstartup --title T [--title T...] [--timeout s] -- program [args...]\n");
        return 2;
    }

    // An Xvfb without -noreset regenerates when its last client leaves; give it a moment.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    for (int tries = 0; xcb_connection_has_error(c) && tries < 40; ++tries) {
        xcb_disconnect(c);
        usleep(50000);
        c = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xstartup: cannot reach the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    // A round trip, so the server is watching before the program starts.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::perror("xstartup: exec");
        _exit(127);
    }

    std::map<xcb_window_t, Seen> windows;
    auto done = [&] {
        for (const std::string &t : wanted) {
            bool found = false;
            for (const auto &[w, s] : windows)
                found = found || (s.name == t && s.mapped >= 0 && s.exposed >= 0);
            if (!found)
                return false;
        }
        return true;
    };

    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (!done() && nowMs() - start < timeoutMs) {
        xcb_generic_event_t *e = xcb_poll_for_event(c);
        if (!e) {
            poll(&pfd, 1, 50);
            continue;
        }
        const double at = nowMs() - start;
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_create_notify_event_t *>(e);
            // Watch the new window at once: its Expose goes only to clients that asked for it.
            const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            const xcb_void_cookie_t asked =
                xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
            windows[ev->window].created = at;
            windows[ev->window].watchedFrom = asked.sequence;
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto *ev = reinterpret_cast<xcb_map_notify_event_t *>(e);
            Seen &s = windows[ev->window];
            if (s.mapped < 0) {
                s.mapped = at;
                s.name = title(c, ev->window, netWmName, utf8);
                // Mapped before the server had our request: its first Expose went to no one, and
                // a later one (another window moving off it) would be counted instead. Without a
                // window manager the server exposes a window as it maps it.
                if (s.watchedFrom != 0 && e->full_sequence < s.watchedFrom) {
                    s.mappedUnwatched = true;
                    s.exposed = at;
                }
            }
            break;
        }
        case XCB_EXPOSE: {
            auto *ev = reinterpret_cast<xcb_expose_event_t *>(e);
            Seen &s = windows[ev->window];
            if (s.exposed < 0 && s.mapped >= 0)
                s.exposed = at;
            break;
        }
        default:
            break;
        }
        std::free(e);
    }

    int missing = 0;
    for (const std::string &t : wanted) {
        const Seen *best = nullptr;
        for (const auto &[w, s] : windows)
            if (s.name == t && s.mapped >= 0 && (!best || s.mapped < best->mapped))
                best = &s;
        if (!best || best->exposed < 0) {
            std::printf("missing %s\n", t.c_str());
            ++missing;
            continue;
        }
        std::printf("map %.1f %s\nexpose %.1f %s\n", best->mapped, t.c_str(), best->exposed, t.c_str());
        if (best->mappedUnwatched)
            std::fprintf(stderr,
                         "xstartup: %s was mapped before it was watched; its Expose is taken at the map\n",
                         t.c_str());
    }
    std::fflush(stdout);
    kill(child, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 50 && waitpid(child, &status, WNOHANG) == 0; ++waited)
        usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    xcb_disconnect(c);
    return missing ? 1 : 0;
}

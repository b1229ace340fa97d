#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what a screen reader sees of a running Lampa through AT-SPI: each object's role and name.

Start Lampa with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 inside a desktop session (or a D-Bus session
with at-spi-bus-launcher running), then run this script. Needs python3-pyatspi.
"""
import sys

import pyatspi

SHOWN_PER_LIST = 4


def dump(acc, depth=0):
    role, name, count = acc.getRoleName(), acc.name, acc.childCount
    suffix = f" ({count} children)" if count else ""
    print(f"{'  ' * depth}[{role}] {name!r}{suffix}")
    shown = SHOWN_PER_LIST if role in ("list", "table") else count
    for i in range(min(count, shown)):
        dump(acc.getChildAtIndex(i), depth + 1)
    if count > shown:
        print(f"{'  ' * (depth + 1)}... {count - shown} more")


def main():
    found = False
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "lampa":
            dump(app)
            found = True
    if not found:
        print("no running Lampa on the accessibility bus", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

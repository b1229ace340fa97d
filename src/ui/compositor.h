// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the desktop draws translucent windows. Without a compositor, a translucent window shows
// black around its content, so the genie's windows shape themselves with a mask instead.
namespace Compositor {

bool isRunning();

} // namespace Compositor

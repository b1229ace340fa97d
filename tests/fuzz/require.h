// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

// A fuzz target's rule: broken, the run stops here and libFuzzer keeps the input that broke it.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

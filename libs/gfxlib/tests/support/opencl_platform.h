#pragma once
// Tests of the OpenCL paths run only where some platform (a processor one
// such as PoCL counts) is installed, and are skipped elsewhere.

#include <gtest/gtest.h>

#include "gfxlib/openclcontext.h"

namespace gfx::test {

inline bool HasOpenCLPlatform()
{
    OpenCLContext context;
    return IsOpenCLPresent() && context.GetPlatformCount() > 0;
}

}  // namespace gfx::test

#define REQUIRE_OPENCL()                                          \
    do {                                                          \
        if (!::gfx::test::HasOpenCLPlatform())                    \
            GTEST_SKIP() << "no OpenCL platform on this machine"; \
    } while (0)

#pragma once
// A private temporary folder for one test, removed with everything in it when
// the test ends.

#include "testhome/tempfolder.h"

namespace basalt::test {

using TempDir = testhome::TempDir;

} // namespace basalt::test

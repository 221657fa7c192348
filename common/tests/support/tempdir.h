#pragma once
// A private folder for one test's files, removed with everything in it.

#include "testhome/tempfolder.h"

namespace commontest {

using TempDir = testhome::TempDir;

}  // namespace commontest

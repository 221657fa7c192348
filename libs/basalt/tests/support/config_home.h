#pragma once
// A private, empty configuration and home folder for one test, so that a
// test starts from no settings at all.

#include <string>

#include "testhome/privatehome.h"

namespace basalt::test {

using ScopedConfigHome = testhome::PrivateHome;

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

} // namespace basalt::test

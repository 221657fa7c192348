#pragma once
// What the tests of whole resize runs start from: the writable codecs and
// the resize methods registered, and a job fixture. The methods are
// unregistered after each test, so that every test reads its own settings.
#include <string>

#include <gtest/gtest.h>

#include "common/filter.h"
#include "support/jobfixture.h"

namespace commontest {

// Registers the file codecs once per test program, from the list the
// application registers (TIFF, PNG, JPEG, BMP, TGA, GIF): the order of the
// save dialog's formats.
void RegisterCodecsOnce();
// Registers the resize methods from the product's settings unless some are
// registered already.
void EnsureResizeMethods();
// Index of the registered method with that key; -1 when none.
int MethodIndex(const std::string& key);

class ResizeRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureToolkit();
        RegisterCodecsOnce();
        EnsureResizeMethods();
    }
    void TearDown() override { Filter::UnregisterAll(); }

    JobFixture f;
};

}  // namespace commontest

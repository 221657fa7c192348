// A test fixture whose codec messages go to a log the test reads, not to
// the user.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_codec.h"

namespace fakecodec {

class MessageLogTest : public ::testing::Test {
protected:
    ScopedMessageLog m_log;
    std::vector<std::string>& Errors() { return m_log.Log().errors; }
};

}  // namespace fakecodec

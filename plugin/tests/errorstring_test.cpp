// The host's error string: a length-prefixed string of at most 254 bytes.
#include <gtest/gtest.h>

#include <string>

#include "pluginhost.h"

namespace {

// The buffer is filled with 0xCC so that any write past the terminator shows up. At 254 stored
// bytes the terminator lands at index 255, the last byte, so there is no byte after it to check.
TEST(ErrorString, LongMessagesAreCutTo254)
{
    const struct { size_t length; size_t stored; } cases[] = {{300, 254}, {255, 254}, {254, 254}, {36, 36}, {0, 0}};
    for (const auto& c : cases) {
        unsigned char text[256];
        std::fill(std::begin(text), std::end(text), 0xCC);
        FilterRecord record{};
        record.errorString = text;
        tarvexplugin::SetFilterRecord(&record);
        std::string message(c.length, 'x');
        for (size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<char>('a' + i % 26);
        tarvexplugin::SetErrorString(message);
        EXPECT_EQ(text[0], c.stored) << c.length;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), c.stored), message.substr(0, c.stored));
        EXPECT_EQ(text[c.stored + 1], 0);
        if (c.stored + 2 < 256) {
            EXPECT_EQ(text[c.stored + 2], 0xCC);
        }
    }
    // Drops the record that points at this test's stack buffer.
    tarvexplugin::SetFilterRecord(nullptr);
}

}  // namespace

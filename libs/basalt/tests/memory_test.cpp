/*
 * Checks the low-level memory helpers: fills that repeat a 16- to 64-bit value in little-endian
 * byte order at any alignment, a strided 2D copy, copy, move, compare and set wrappers, a growable
 * byte buffer, a millisecond sleep and one process-wide callback. Fill and copy tests surround the
 * target with guard bytes that must stay unchanged, and buffer tests write the m_ fields directly
 * to plant outside memory.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "basalt/memory.h"

namespace basalt {
namespace {

// Turns int literals into bytes so expected patterns read as plain lists.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

TEST(MemFill, WritesLittleEndianPatternsAtAnyAlignment) {
    struct Case {
        const char* name;
        // Puts every fill behind one signature, narrowing the value to the width that fill takes.
        void (*fill)(void*, uint64_t, uint64_t);
        uint64_t value;
        std::vector<uint8_t> expected;  // two copies
    };
    // The 24-bit fill uses only the low three bytes, so 0xAA never appears; the 48-bit fill uses
    // the low six.
    const Case cases[] = {
        {"16", [](void* d, uint64_t v, uint64_t n) { MemFill16(d, static_cast<uint16_t>(v), n); },
         0x1122, Bytes({0x22, 0x11, 0x22, 0x11})},
        {"24", [](void* d, uint64_t v, uint64_t n) { MemFill24(d, static_cast<uint32_t>(v), n); },
         0xAA112233, Bytes({0x33, 0x22, 0x11, 0x33, 0x22, 0x11})},
        {"32", [](void* d, uint64_t v, uint64_t n) { MemFill32(d, static_cast<uint32_t>(v), n); },
         0x11223344, Bytes({0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11})},
        {"48", [](void* d, uint64_t v, uint64_t n) { MemFill48(d, v, n); }, 0x0000AABBCCDDEEFF,
         Bytes({0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA})},
        {"64", [](void* d, uint64_t v, uint64_t n) { MemFill64(d, v, n); }, 0x0102030405060708,
         Bytes({8, 7, 6, 5, 4, 3, 2, 1, 8, 7, 6, 5, 4, 3, 2, 1})},
    };
    for (const Case& c : cases) {
        for (int offset = 0; offset < 4; ++offset) {
            std::vector<uint8_t> buffer(40, 0xEE);
            // Writes two copies starting 1 to 4 bytes in, so each fill is tried at every offset
            // modulo 4 and a guard byte always precedes it.
            c.fill(buffer.data() + 1 + offset, c.value, 2);
            const std::vector<uint8_t> written(buffer.begin() + 1 + offset,
                                               buffer.begin() + 1 + offset + c.expected.size());
            EXPECT_EQ(written, c.expected) << c.name << " offset " << offset;
            // Untouched 0xEE on both sides shows exactly count times the width was written.
            EXPECT_EQ(buffer[offset], 0xEE) << c.name << ": byte before touched";
            EXPECT_EQ(buffer[1 + offset + c.expected.size()], 0xEE) << c.name << ": byte after touched";
        }
    }
}

TEST(MemFill, Fill32ThreeTimesAtOddAddress) {
    uint8_t buffer[16] = {};
    MemFill32(buffer + 1, 0x11223344, 3);
    const uint8_t expected[12] = {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11};
    // 12 bytes are three 4-byte copies; bytes 0 and 13 are the guards on either side.
    EXPECT_EQ(0, std::memcmp(buffer + 1, expected, 12));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[13], 0);
}

TEST(MemFill, ZeroCountWritesNothing) {
    for (int offset = 0; offset < 8; ++offset) {
        uint8_t buffer[16];
        std::memset(buffer, 0x5A, sizeof buffer);
        // A zero count must write nothing at any of the 8 starting offsets.
        MemFill16(buffer + offset, 0, 0);
        MemFill24(buffer + offset, 0, 0);
        MemFill32(buffer + offset, 0, 0);
        MemFill48(buffer + offset, 0, 0);
        MemFill64(buffer + offset, 0, 0);
        for (uint8_t b : buffer)
            EXPECT_EQ(b, 0x5A);
    }
}

TEST(MemCopy2D, EqualWideStridesLeaveGapsUntouched) {
    // 3 rows of 4 bytes in rows 6 bytes apart.
    uint8_t src[18], dst[18];
    for (int i = 0; i < 18; ++i)
        src[i] = static_cast<uint8_t>(i + 1);
    std::memset(dst, 0, sizeof dst);
    // Arguments are destination, source, bytes per row, rows, destination stride, source stride;
    // only 4 of each 6-byte row are copied.
    MemCopy2D(dst, src, 4, 3, 6, 6);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(dst[row * 6 + col], col < 4 ? src[row * 6 + col] : 0) << row << "," << col;
}

TEST(MemCopy2D, TightStridesAndFlippedSource) {
    uint8_t src[12];
    for (int i = 0; i < 12; ++i)
        src[i] = static_cast<uint8_t>(i);
    uint8_t dst[12] = {};
    MemCopy2D(dst, src, 4, 3, 4, 4);
    EXPECT_EQ(0, std::memcmp(dst, src, 12));

    // A negative source stride walks a bottom-up image from its last row.
    uint8_t flipped[12] = {};
    // Starting at src+8, the last row, stride -4 copies rows 2, 1, 0 in that order.
    MemCopy2D(flipped, src + 8, 4, 3, 4, -4);
    const uint8_t expected[12] = {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(flipped, expected, 12));
}

TEST(MemPrimitives, CopyMoveEqualSet) {
    char text[] = "abcdef";
    // The ranges overlap; the result keeps "abcd" intact at text+1, giving "aabcd" then the
    // untouched 'f'.
    MemMove(text + 1, text, 4);
    EXPECT_STREQ(text, "aabcdf");
    EXPECT_TRUE(MemEqual("abc", "abd", 2));
    EXPECT_FALSE(MemEqual("abc", "abd", 3));
    // A zero length compares nothing, so null pointers count as equal.
    EXPECT_TRUE(MemEqual(nullptr, nullptr, 0));
    char buf[4] = {1, 2, 3, 4};
    // MemSet returns its destination and writes only the 3 bytes asked for.
    EXPECT_EQ(MemSet(buf, 7, 3), buf);
    EXPECT_EQ(buf[2], 7);
    EXPECT_EQ(buf[3], 4);
    MemFree(nullptr);
}

TEST(ByteBuffer, GrowsInPowersOfTwo) {
    ByteBuffer b;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_FALSE(b.IsExternal());

    // Capacity is at least 256, otherwise the next power of two holding the size; shrinking the
    // size to 10 keeps 1024, and 1025 doubles to 2048.
    const struct { int size, capacity; } steps[] = {{1, 256}, {300, 512}, {1000, 1024}, {10, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& s : steps) {
        b.SetSize(s.size);
        EXPECT_EQ(b.Size(), s.size);
        EXPECT_EQ(b.Capacity(), s.capacity) << "size " << s.size;
    }
}

TEST(ByteBuffer, ShrinkDivisorKeepsLeadingBytes) {
    ByteBuffer b;
    b.SetSize(1000);
    ASSERT_EQ(b.Capacity(), 1024);
    for (int i = 0; i < 1000; ++i)
        b.Data()[i] = static_cast<uint8_t>(i * 7);
    // With divisor 4 the buffer shrinks only when the size drops below 1024/4 = 256; 200 does, and
    // 256 is the smallest capacity holding it.
    b.SetSize(300, 4);  // 300 >= 1024 / 4: no reallocation
    EXPECT_EQ(b.Capacity(), 1024);
    b.SetSize(200, 4);
    EXPECT_EQ(b.Capacity(), 256);
    EXPECT_EQ(b.Size(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(b.Data()[i], static_cast<uint8_t>(i * 7));
    b.SetSize(1, 0);  // divisor 0 never shrinks
    EXPECT_EQ(b.Capacity(), 256);
}

TEST(ByteBuffer, ExternalBytesAreNeverFreedButCopiedOnGrowth) {
    uint8_t outside[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ByteBuffer b;
    // Setting the fields by hand makes the buffer use bytes it does not own.
    b.m_data = outside;
    b.m_size = 8;
    b.m_capacity = 8;
    b.m_external = true;
    b.SetSize(4);  // fits: stays on the outside bytes
    EXPECT_EQ(b.Data(), outside);
    // 16 bytes do not fit in 8, so the buffer takes an owned 256-byte block and copies the 4
    // current bytes.
    b.SetSize(16);  // grows into owned bytes; ASan would flag freeing `outside`
    EXPECT_NE(b.Data(), outside);
    EXPECT_FALSE(b.IsExternal());
    EXPECT_EQ(b.Capacity(), 256);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.Data()[i], outside[i]);

    ByteBuffer e;
    e.m_data = outside;
    e.m_size = e.m_capacity = 8;
    e.m_external = true;
    // Freeing external bytes only drops the pointer; the array keeps its contents.
    e.Free();
    EXPECT_EQ(e.Data(), nullptr);
    EXPECT_EQ(outside[0], 1);
}

TEST(ByteBuffer, FreeEmptiesAndMoveTransfersOwnership) {
    ByteBuffer a;
    a.SetSize(10);
    // The moved-from buffer is left empty rather than sharing the bytes.
    ByteBuffer b(std::move(a));
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(b.Size(), 10);
    b.Free();
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    b.Free();  // twice is harmless
}

TEST(SleepMs, SleepsAtLeastTheRequestedTime) {
    const auto start = std::chrono::steady_clock::now();
    SleepMs(20);
    // Only a lower bound is checked, since a sleep may run long.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// The callback lambda captures nothing, so it reports through these globals.
bool g_lastCall = false;
int g_calls = 0;

TEST(GlobalCallback, StoresAndReplaces) {
    SetGlobalCallback([](bool begin) {
        g_lastCall = begin;
        ++g_calls;
    });
    ASSERT_NE(GetGlobalCallback(), nullptr);
    GetGlobalCallback()(true);
    EXPECT_TRUE(g_lastCall);
    EXPECT_EQ(g_calls, 1);
    // Clearing the callback leaves none installed for later tests.
    SetGlobalCallback(nullptr);
    EXPECT_EQ(GetGlobalCallback(), nullptr);
}

}  // namespace
}  // namespace basalt

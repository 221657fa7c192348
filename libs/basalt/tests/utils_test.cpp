// Byte hash, Base64 decoding and the pseudo-random generator.

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/base64.h"
#include "basalt/hash.h"
#include "basalt/prng.h"

namespace basalt {
namespace {

uint32_t HashText(const char* text)
{
    // Hashes the text without its NUL terminator.
    return HashBytes(text, std::strlen(text));
}

TEST(HashBytes, KnownValues)
{
    // Empty input hashes to 0, with or without a pointer.
    EXPECT_EQ(HashText(""), 0u);
    EXPECT_EQ(HashBytes(nullptr, 0), 0u);
    EXPECT_EQ(HashText("A"), 0x02000000u);
    EXPECT_EQ(HashText("abcd"), 0x65646362u);
}

TEST(HashBytes, SingleByteFormula)
{
    for (unsigned b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        // Per this formula, byte b becomes x = b ^ 1 rotated left by r = (x + 19) & 31. For b =
        // 0x41, x = 0x40 and r = (64 + 19) & 31 = 19.
        const uint32_t x = b ^ 1u;
        const int r = static_cast<int>((x + 19) & 31);
        // r == 0 is split off because shifting a 32-bit value right by 32 is undefined.
        const uint32_t expected = r == 0 ? x : (x << r | x >> (32 - r));
        EXPECT_EQ(HashBytes(&byte, 1), expected) << b;
    }
}

// Every byte and the length take part; a tail shorter than a word is
// hashed byte by byte.
TEST(HashBytes, SensitiveToEveryByteAndTheLength)
{
    const std::string base = "The quick brown fox";
    std::set<uint32_t> hashes{HashBytes(base.data(), base.size())};
    for (size_t i = 0; i < base.size(); ++i) {
        std::string changed = base;
        // Flipping bit 5 of each of the 19 characters in turn must give 19 new hashes, 20 distinct
        // in all.
        changed[i] ^= 0x20;
        hashes.insert(HashBytes(changed.data(), changed.size()));
    }
    EXPECT_EQ(hashes.size(), base.size() + 1);
    const char zeros[8] = {};
    // Zero bytes still count toward the length, so four and five zeros must hash differently.
    EXPECT_NE(HashBytes(zeros, 4), HashBytes(zeros, 5));
}

std::vector<uint8_t> Decode(const char* text)
{
    ByteBuffer buffer;
    const int n = Base64Decode(text, buffer);
    // The returned count must equal the buffer size, and a zero byte must sit just past the data.
    EXPECT_EQ(n, buffer.Size());
    EXPECT_EQ(buffer.Data()[n], 0) << "a NUL follows the bytes";
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + n);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Base64Decode, Cases)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    // Per these cases, padding may be omitted and a lone trailing character yields nothing.
    // Decoding stops at the first space, newline or '=', keeping only what came before: "QU JD"
    // gives "A" and "=QUJD" gives nothing.
    const Case cases[] = {
        {"QQ==", "A"},        {"QQ", "A"},          {"QUI", "AB"},    {"QUJD", "ABC"},
        {"QUJDRA==", "ABCD"}, {"QU JD", "A"},       {"QUJD RA==", "ABC"}, {"", ""},
        {"Q", ""},            {"=QUJD", ""},        {"QUJD\nRA", "ABC"},  {"////", "\xff\xff\xff"},
        {"+++", std::string("\xfb\xef", 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text), Bytes(c.bytes)) << c.text;
}

TEST(Base64Decode, ZeroBytesSurvive)
{
    EXPECT_EQ(Decode("AAEAAg=="), (std::vector<uint8_t>{0, 1, 0, 2}));
    EXPECT_EQ(Decode("AAAA"), (std::vector<uint8_t>{0, 0, 0}));
}

std::string Encode(const std::vector<uint8_t>& bytes)
{
    // A reference encoder for the round trip. Each group of three bytes becomes four 6-bit
    // characters, with '=' past the end: one byte 0x41 gives v = 0x410000, so v >> 18 = 16 and (v
    // >> 12) & 63 = 16, giving "QQ==".
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[v >> 18 & 63];
        text += alphabet[v >> 12 & 63];
        text += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[v & 63] : '=';
    }
    return text;
}

TEST(Base64Decode, RoundTripsArbitraryBytes)
{
    // A fixed seed makes the inputs repeatable, and lengths 0 to 39 cover every remainder modulo
    // three.
    Prng prng(1234);
    for (size_t length = 0; length < 40; ++length) {
        std::vector<uint8_t> bytes(length);
        prng.FillBytes(bytes.data(), bytes.size());
        EXPECT_EQ(Decode(Encode(bytes).c_str()), bytes) << length;
    }
}

// The generator's sequence is part of stored results: it must never change.
TEST(Prng, SeedGivesAFixedSequence)
{
    Prng prng;
    prng.Seed(0x7ACE5C1D);
    const uint32_t expected[] = {0x47046DE5u, 0x12C01630u, 0x6B0C6B44u, 0xE8C6A8BBu,
                                 0xF3B6533Au, 0x2EA126CEu, 0xE1783754u, 0x8C2721D0u};
    for (uint32_t value : expected)
        EXPECT_EQ(prng.Next(), value);
}

TEST(Prng, SameSeedSameSequenceOtherSeedOtherSequence)
{
    Prng a(42), b(42), c(43);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const uint32_t va = a.Next();
        EXPECT_EQ(va, b.Next());
        differences += va != c.Next();
    }
    // At least 96 of the 100 outputs must differ between seeds 42 and 43, and reseeding must
    // restart the sequence exactly like a new generator.
    EXPECT_GT(differences, 95);
    a.Seed(42);
    Prng fresh(42);
    EXPECT_EQ(a.Next(), fresh.Next());
}

TEST(Prng, NextIntBounds)
{
    Prng prng(7);
    // Per these checks, the first bound is included and the second excluded in either direction:
    // (5, 2) gives 3 to 5, and (-4000, 4001) gives -4000 to 4000.
    EXPECT_EQ(prng.NextInt(5, 5), 5);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int32_t v = prng.NextInt(5, 2);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 5);
        seen.insert(v);
        const int32_t w = prng.NextInt(-4000, 4001);
        EXPECT_GE(w, -4000);
        EXPECT_LT(w, 4001);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5}));
}

TEST(Prng, NextIntWidestRangesStayInside)
{
    Prng prng(99);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // Consistent with that rule, INT_MAX never comes from (INT_MIN, INT_MAX) and INT_MIN never
        // from (INT_MAX, INT_MIN); 1000 draws must show both signs.
        const int32_t up = prng.NextInt(INT_MIN, INT_MAX);
        EXPECT_LT(up, INT_MAX);
        const int32_t down = prng.NextInt(INT_MAX, INT_MIN);
        EXPECT_GT(down, INT_MIN);
        negative = negative || up < 0 || down < 0;
        positive = positive || up > 0 || down > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Prng, NextBelowZeroDoesNotStep)
{
    Prng a(5), b(5);
    // NextBelow(0) returns 0 without consuming a value, so a and b stay in step.
    EXPECT_EQ(a.NextBelow(0), 0u);
    EXPECT_EQ(a.Next(), b.Next());
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(a.NextBelow(10), 10u);
}

TEST(Prng, NextDoubleInHalfOpenRange)
{
    Prng prng(11);
    for (int i = 0; i < 1000; ++i) {
        const double v = prng.NextDouble(-0.5, 0.5);
        EXPECT_GE(v, -0.5);
        EXPECT_LT(v, 0.5);
    }
}

TEST(Prng, FillBytesUsesWholeWordsThenOneStepPerByte)
{
    Prng prng(3), reference(3);
    uint8_t bytes[7];
    prng.FillBytes(bytes, sizeof bytes);
    // Seven bytes take one whole word, copied in memory order, then three more steps that
    // contribute their low byte each; afterwards both generators are at the same position.
    const uint32_t word = reference.Next();
    EXPECT_EQ(std::memcmp(bytes, &word, 4), 0);
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(bytes[i], static_cast<uint8_t>(reference.Next()));
    EXPECT_EQ(prng.Next(), reference.Next());
}

} // namespace
} // namespace basalt

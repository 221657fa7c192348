// Save settings: defaults, range checks, the TIFF words and the TIFF
// compression tag chosen from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "basalt/pixelformat.h"
#include "basalt/settings.h"
#include "imagecodec/savesettings.h"

using basalt::PixelFormat;
using namespace codec;

namespace {

// A private, empty settings folder per test.
class SaveSettingsTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder from mkdtemp, and HOME and XDG_CONFIG_HOME are pointed at it,
    // so any settings written through basalt land there rather than in the real user's
    // configuration. The in-memory values are then reset so nothing from an earlier test carries
    // over.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "imagecodec-home-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/.config");
        setenv("HOME", m_root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root + "/.config").c_str(), 1);
        // Resetting after the environment is changed means the first load in a test reads only
        // this test's empty folder.
        ResetImageFormatPrefs();
    }
    // The reset runs again on the way out. Removal uses an error_code so a failed delete does not
    // throw from TearDown.
    void TearDown() override {
        ResetImageFormatPrefs();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    std::string m_root;
};

}  // namespace

// With nothing stored, loading leaves every value at its default. TIFF compression stays at
// kTiffCompressionNotSet rather than a concrete method, and the byte order is 'b'.
TEST_F(SaveSettingsTest, DefaultsWithAnEmptyStore) {
    LoadImageFormatPrefs();
    EXPECT_EQ(GetJpegQuality(), 100);
    EXPECT_EQ(GetPngCompression(), 1);
    EXPECT_EQ(GetTiffCompression(), kTiffCompressionNotSet);
    EXPECT_EQ(GetTiffJpegQuality(), 100);
    EXPECT_EQ(GetTiffByteOrder(), 'b');
    // Not set means uncompressed.
    EXPECT_EQ(GetTiffCompressionTag(PixelFormat(20), 1000), 1);
}

// Each case resets first, so a rejected value shows up as the default. The cases mark the bounds:
// JPEG quality accepts 0 and 85 but not -1 or 101, PNG compression accepts 9 but not 10 or -1, and
// TIFF JPEG quality rejects 200.
TEST_F(SaveSettingsTest, IntegersOutsideTheirRangeAreIgnored) {
    struct Case { const char* key; int stored; int (*get)(); int expected; };
    const Case cases[] = {
        {"/Image Formats/JPEG/Quality", 101, GetJpegQuality, 100},
        {"/Image Formats/JPEG/Quality", -1, GetJpegQuality, 100},
        {"/Image Formats/JPEG/Quality", 0, GetJpegQuality, 0},
        {"/Image Formats/JPEG/Quality", 85, GetJpegQuality, 85},
        {"/Image Formats/PNG/Compression", 10, GetPngCompression, 1},
        {"/Image Formats/PNG/Compression", -1, GetPngCompression, 1},
        {"/Image Formats/PNG/Compression", 9, GetPngCompression, 9},
        {"/Image Formats/TIFF/JpegQuality", 200, GetTiffJpegQuality, 100},
        {"/Image Formats/TIFF/JpegQuality", 40, GetTiffJpegQuality, 40},
    };
    for (const Case& c : cases) {
        ResetImageFormatPrefs();
        basalt::WriteCommonInt(c.key, c.stored);
        LoadImageFormatPrefs();
        EXPECT_EQ(c.get(), c.expected) << c.key << " = " << c.stored;
    }
}

// A string stored under an integer key, whether non-numeric or empty, is not read as a number, and
// the default is kept.
TEST_F(SaveSettingsTest, ValuesOfTheWrongKindAreIgnored) {
    basalt::WriteCommonString("/Image Formats/JPEG/Quality", "high");
    basalt::WriteCommonString("/Image Formats/PNG/Compression", "");
    LoadImageFormatPrefs();
    EXPECT_EQ(GetJpegQuality(), 100);
    EXPECT_EQ(GetPngCompression(), 1);
}

// Nothing is written to the store with WriteCommon* here, so the load must leave the values
// exactly as they were set just before.
TEST_F(SaveSettingsTest, AbsentKeysKeepTheValueInMemory) {
    SetJpegQuality(55);
    SetTiffCompression(kTiffCompressionZip);
    SetTiffByteOrder('l');
    LoadImageFormatPrefs();
    EXPECT_EQ(GetJpegQuality(), 55);
    EXPECT_EQ(GetTiffCompression(), kTiffCompressionZip);
    EXPECT_EQ(GetTiffByteOrder(), 'l');
}

// The words are matched without regard to case, and only lzw, zip and jpeg are recognised.
// "deflate", "none" and an empty string all become kTiffCompressionNone, which gives tag 1, just
// as NotSet does. The expected tags are the TIFF compression codes: 5 for LZW, 32946 for Deflate
// and 7 for JPEG.
TEST_F(SaveSettingsTest, TiffCompressionWords) {
    struct Case { const char* stored; int32_t setting; uint16_t tag; };
    const Case cases[] = {
        {"lzw", kTiffCompressionLzw, 5}, {"LZW", kTiffCompressionLzw, 5}, {"zip", kTiffCompressionZip, 32946},
        {"Zip", kTiffCompressionZip, 32946}, {"jpeg", kTiffCompressionJpeg, 7}, {"deflate", kTiffCompressionNone, 1},
        {"none", kTiffCompressionNone, 1}, {"", kTiffCompressionNone, 1},
    };
    for (const Case& c : cases) {
        ResetImageFormatPrefs();
        basalt::WriteCommonString("/Image Formats/TIFF/Compression", c.stored);
        LoadImageFormatPrefs();
        EXPECT_EQ(GetTiffCompression(), c.setting) << c.stored;
        EXPECT_EQ(GetTiffCompressionTag(PixelFormat(20), 1000), c.tag) << c.stored;
    }
}

// Only a two-letter "be" in any case gives 'b'. Any other word, including "BEE" or an empty
// string, gives 'l', which differs from the 'b' default used when no key is stored at all.
TEST_F(SaveSettingsTest, TiffByteOrderWords) {
    struct Case { const char* stored; char order; };
    for (Case c : {Case{"BE", 'b'}, Case{"be", 'b'}, Case{"bE", 'b'}, Case{"LE", 'l'}, Case{"le", 'l'},
                   Case{"xx", 'l'}, Case{"", 'l'}, Case{"BEE", 'l'}}) {
        ResetImageFormatPrefs();
        basalt::WriteCommonString("/Image Formats/TIFF/ByteOrder", c.stored);
        LoadImageFormatPrefs();
        EXPECT_EQ(GetTiffByteOrder(), c.order) << c.stored;
    }
}

// The tag depends on more than the setting. JPEG falls back to Deflate or none depending on the
// format. Above a byte limit, a request for no compression turns into Deflate, while LZW is kept.
TEST_F(SaveSettingsTest, TiffCompressionTagDependsOnTheFormatAndSize) {
    struct Case { int32_t setting; PixelFormat format; uint64_t bytes; uint16_t tag; };
    // 3,600,000,000 bytes, well past the limit tested below.
    const uint64_t huge = 30000ull * 30000ull * 4;
    const Case cases[] = {
        {kTiffCompressionJpeg, PixelFormat(20), 1000, 7},
        {kTiffCompressionJpeg, PixelFormat(22), 1000, 32946},  // alpha: Deflate
        {kTiffCompressionJpeg, PixelFormat(24), 1000, 1},      // 16 bits: none
        {kTiffCompressionJpeg, basalt::PixelFormatCmyk8, 1000, 7},
        {kTiffCompressionNone, PixelFormat(22), huge, 32946},  // too large to store uncompressed
        {kTiffCompressionNotSet, PixelFormat(22), 2147418112, 1},
        {kTiffCompressionNotSet, PixelFormat(22), 2147418113, 32946},
        {kTiffCompressionLzw, PixelFormat(22), huge, 5},
        {kTiffCompressionJpeg, PixelFormat(24), huge, 32946},
    };
    for (const Case& c : cases) {
        SetTiffCompression(c.setting);
        EXPECT_EQ(GetTiffCompressionTag(c.format, c.bytes), c.tag)
            << c.setting << " format " << c.format.GetKey() << " bytes " << c.bytes;
    }
}

// A plain TEST without the fixture, since it only parses literal words and loads nothing from the
// store. A null word parses to no compression and to 'l'.
TEST(SaveSettingsWords, ParsersMatchThePanelsWords) {
    EXPECT_EQ(ParseTiffCompression(nullptr), kTiffCompressionNone);
    EXPECT_EQ(ParseTiffCompression("JPEG"), kTiffCompressionJpeg);
    EXPECT_EQ(ParseTiffByteOrder(nullptr), 'l');
    EXPECT_EQ(ParseTiffByteOrder("Be"), 'b');
}

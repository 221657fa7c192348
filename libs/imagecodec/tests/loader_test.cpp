// Whole-image loading from files and from memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "basalt/file.h"
#include "basalt/image.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/imageloader.h"
#include "support/fake_codec.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using fakecodec::MakeFakeFile;

namespace {

// Each test starts from a registry holding the standard fake codecs and ends with it emptied, so
// no registration leaks from one test into the next.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override { fakecodec::RegisterStandardFakeCodecs(); }
    void TearDown() override { UnregisterAllCodecs(); }
};

// A 3 x 2 gray image with distinct levels.
std::vector<uint8_t> GrayFile() { return MakeFakeFile("PNGf", 3, 2, PixelFormat(10), {0, 100, 200, 50, 150, 250}); }

}  // namespace

TEST_F(LoaderTest, FormatZeroGivesTheFilesOwnFormat) {
    basalt::IxaFile* file = testfiles::MemoryFile(GrayFile());
    // Starts true so that the check below proves LoadImage clears the flag for a complete file
    // rather than leaving it as given.
    bool partial = true;
    basalt::IxaImage* image = LoadImage(file, PixelFormat(0), &partial);
    // The file is closed before the image is inspected, so the loaded image holds its pixels on
    // its own.
    basalt::CloseIxaFile(file);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(partial);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_TRUE(image->GetFormat() == PixelFormat(10));
    EXPECT_EQ(image->GetStride(), 3);  // rows not padded
    EXPECT_EQ(image->GetRow(1)[2], 250);
    delete image;
}

TEST_F(LoaderTest, WantedFormatIsConvertedOnReading) {
    basalt::IxaFile* file = testfiles::MemoryFile(GrayFile());
    basalt::IxaImage* image = LoadImage(file, PixelFormat(22));
    basalt::CloseIxaFile(file);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetFormat() == PixelFormat(22));
    // Three pixels in a 12-byte row gives four bytes per pixel; the gray level is copied into the
    // first three bytes and the fourth is 255.
    EXPECT_EQ(image->GetStride(), 12);
    const uint8_t* pixel = image->GetRow(0) + 4;  // level 100
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 100);
    EXPECT_EQ(pixel[2], 100);
    EXPECT_EQ(pixel[3], 255);
    delete image;
}

TEST_F(LoaderTest, PalettedFileLoadsIntoItsPaletteColours) {
    // Two pixels holding palette indices 1 and 0, with a two-entry palette.
    std::vector<uint8_t> bytes =
        MakeFakeFile("GIFf", 2, 1, PixelFormat(5), {1, 0}, {0x000000, 0x102030});
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    basalt::IxaImage* image = LoadImage(file, PixelFormat(20));
    basalt::CloseIxaFile(file);
    ASSERT_NE(image, nullptr);
    // Index 1 becomes 0x102030 written low byte first as 30 20 10, and index 0 becomes three zero
    // bytes.
    const uint8_t expected[] = {0x30, 0x20, 0x10, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(image->GetRow(0), expected, sizeof expected));
    delete image;
}

TEST_F(LoaderTest, TruncatedFileGivesAFullSizeImageWithZeroRows) {
    std::vector<uint8_t> rows(4 * 5 * 3, 0xCD);
    std::vector<uint8_t> bytes = MakeFakeFile("BMP ", 4, 5, PixelFormat(20), rows);
    // Each row is 4 pixels of 3 bytes, 12 bytes; cutting 2 x 12 + 5 = 29 bytes removes rows 4 and
    // 3 and the last 5 bytes of row 2, leaving rows 0 and 1 whole.
    bytes.resize(bytes.size() - 2 * 12 - 5);  // rows 2 (partly), 3 and 4 missing
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    fakecodec::ScopedMessageLog log;
    // Starts false so the check below proves LoadImage sets the flag.
    bool partial = false;
    basalt::IxaImage* image = LoadImage(file, PixelFormat(0), &partial);
    basalt::CloseIxaFile(file);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(partial);
    EXPECT_EQ(image->GetHeight(), 5);
    // Row 2 was partly present yet is expected all zero, so a row that cannot be read whole is
    // blanked, not half filled.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(image->GetRow(y)[x], y < 2 ? 0xCD : 0) << y << "," << x;
    // Exactly one error is logged for the whole truncation, not one per missing row.
    EXPECT_EQ(log.Log().errors, std::vector<std::string>{"File truncated"});
    delete image;
}

TEST_F(LoaderTest, UnreadableInputGivesNull) {
    std::vector<uint8_t> hostile = MakeFakeFile("PNGf", 1, 1, PixelFormat(10), {0});
    // The fake header's size bytes are overwritten so that the loader has to refuse the allocation
    // and return null instead of attempting it.
    hostile[4] = 0x40, hostile[5] = 0x42, hostile[6] = 0x0F;  // 1,000,000 pixels wide
    hostile[8] = 0x40, hostile[9] = 0x42, hostile[10] = 0x0F;  // and high: 1 TB as ARGB
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"unknown format", std::vector<uint8_t>(64, 0x11)},
        {"header cut", std::vector<uint8_t>{'P', 'N', 'G', 'f', 1}},
        {"larger than memory allows", hostile},
    };
    for (const Case& c : cases) {
        basalt::IxaFile* file = testfiles::MemoryFile(c.bytes);
        // Captures the messages that each failing case produces, one scope per case.
        fakecodec::ScopedMessageLog log;
        EXPECT_EQ(LoadImage(file, PixelFormat(22)), nullptr) << c.name;
        basalt::CloseIxaFile(file);
    }
    // A null buffer with a nonzero size is rejected rather than read.
    EXPECT_EQ(LoadImageFromMemory(nullptr, 10, PixelFormat(0)), nullptr);
}

TEST_F(LoaderTest, MemoryLoadingMatchesFileLoading) {
    const std::vector<uint8_t> bytes = MakeFakeFile("TIFF", 3, 3, PixelFormat(20),
                                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                     19, 20, 21, 22, 23, 24, 25, 26, 27});
    const std::vector<uint8_t> before = bytes;
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    // Both paths convert to the same wanted format, so their rows must match byte for byte.
    basalt::IxaImage* fromFile = LoadImage(file, PixelFormat(25));
    basalt::CloseIxaFile(file);
    basalt::IxaImage* fromMemory = LoadImageFromMemory(bytes.data(), bytes.size(), PixelFormat(25));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromMemory, nullptr);
    ASSERT_EQ(fromFile->GetStride(), fromMemory->GetStride());
    // Only the first 18 bytes of each row are compared, so any bytes past them up to the stride
    // are ignored.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(fromFile->GetRow(y), fromMemory->GetRow(y), 18));
    EXPECT_EQ(bytes, before);  // the caller's bytes are only read
    delete fromFile;
    delete fromMemory;
}

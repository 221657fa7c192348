// Pixel formats reported for documents and layers, reading the document and
// the filter input, the CMYK conversion through the grid, and writing back.
#include <gtest/gtest.h>

#include <cstring>

#include "support/requests.h"

using namespace testhost;

namespace {

// The expected report for one document setup: mode, depth and plane counts in, format row (and
// type word) out.
struct FormatCase {
    int16_t mode;
    int32_t depth;
    int composite;
    int transparency;
    int formatId;       // table row, or 29 for a type word
    uint32_t lcmsType;  // checked for type words
};

// Fills the info block with 0xEE before asking for it, so fields the plug-in never wrote stay
// recognisable. It also expects both a zero start result and an "OK  " reply.
PluginImageInfo DocumentInfo(TestHost& host)
{
    PluginImageInfo info{};
    std::memset(static_cast<void*>(&info), 0xEE, sizeof info);
    DocumentInfoRequest request{};
    request.version = 1;
    request.info = &info;
    EXPECT_EQ(host.Start(RecordRequest(Code("Pgdo"), request)), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    return info;
}

TEST(Pixels, DocumentFormats)
{
    // For example, 8-bit RGB is row 19 without transparency and row 22 with it, while both Lab
    // cases report 29 plus a type word.
    const FormatCase cases[] = {
        {plugInModeRGBColor, 8, 3, 0, 19, 0},
        {plugInModeRGBColor, 8, 3, 1, 22, 0},
        {plugInModeRGBColor, 16, 3, 0, 24, 0},
        {plugInModeRGB96, 32, 3, 1, 27, 0},
        {plugInModeGrayScale, 8, 1, 0, 10, 0},
        {plugInModeGray16, 16, 1, 1, 13, 0},
        {plugInModeCMYKColor, 8, 4, 0, 20, 0},   // CMYK reaches the client as RGB
        {plugInModeCMYKColor, 8, 4, 1, 22, 0},
        {plugInModeCMYK64, 16, 4, 1, 22, 0},
        {plugInModeLabColor, 8, 3, 0, 29, 0xA0019},
        {plugInModeLab48, 16, 3, 1, 29, 0xA009A},
    };
    for (const FormatCase& c : cases) {
        TestHost host;
        // Every case uses a document 3 wide and 2 high, which the width and height checks below
        // rely on.
        host.SetDocument(c.mode, c.depth, 3, 2, c.composite, c.transparency);
        const PluginImageInfo info = DocumentInfo(host);
        EXPECT_EQ(info.format.formatId, c.formatId) << c.mode << "/" << c.depth;
        if (c.formatId == 29) {
            EXPECT_EQ(info.format.lcmsType, c.lcmsType);
        }
        EXPECT_EQ(info.bitsPerChannel, c.depth);
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
    }
}

TEST(Pixels, DocumentWithoutTableRowLeavesTheBlock)
{
    TestHost host;
    host.SetDocument(plugInModeMultichannel, 8, 3, 2, 3, 0);
    const PluginImageInfo info = DocumentInfo(host);
    // The reply is still "OK  " (checked in DocumentInfo), but the width keeps the 0xEE fill
    // pattern, so nothing was written.
    EXPECT_EQ(info.width, static_cast<int32_t>(0xEEEEEEEE));
}

TEST(Pixels, LayerFormats)
{
    const struct { int16_t mode, depth, planes; int formatId; uint32_t lcmsType; } cases[] = {
        {plugInModeRGBColor, 8, 3, 19, 0},
        {plugInModeRGBColor, 8, 4, 22, 0},
        {plugInModeGrayScale, 16, 3, 29, 0x3010A},
        {plugInModeCMYKColor, 8, 4, 23, 0},
        {plugInModeRGBColor, 8, 12, -1, 0},  // nine extra planes: nothing to report
    };
    for (const auto& c : cases) {
        TestHost host;
        host.SetLayer(c.mode, c.depth, c.planes, 5, 4);
        PluginImageInfo info{};
        std::memset(static_cast<void*>(&info), 0xEE, sizeof info);
        // Version 1, pointing at the pre-filled block.
        LayerInfoRequest request{1, &info};
        EXPECT_EQ(host.Start(RecordRequest(Code("Pgla"), request)), 0);
        EXPECT_EQ(ReplyResult(host), Code("OK  "));
        // A negative expected row marks a setup whose block must come back untouched even though
        // the reply is "OK  ".
        if (c.formatId < 0) {
            EXPECT_EQ(info.width, static_cast<int32_t>(0xEEEEEEEE));
            continue;
        }
        EXPECT_EQ(info.format.formatId, c.formatId) << c.planes;
        if (c.formatId == 29) {
            EXPECT_EQ(info.format.lcmsType, c.lcmsType);
        }
        EXPECT_EQ(info.width, 5);
        EXPECT_EQ(info.height, 4);
    }
}

// The rectangle {1, 2, 4, 5} is rows 1..3 and columns 2..4, 3 by 3 pixels. Three colour channels
// plus one transparency channel give 4 bytes per pixel, so 12 bytes per row and 36 in all.
TEST(Pixels, ReadRgbDocumentInterleavesTheChannels)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 4, 5, 4);
    host.SetDocument(plugInModeRGBColor, 8, 5, 4, 3, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            for (int c = 0; c < 3; ++c)
                host.SetSample(host.composite[c], x, y, static_cast<uint32_t>(x * 40 + y * 10 + c));
            host.SetSample(host.transparency[0], x, y, 200u + x);
        }
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({1, 2, 4, 5}, true))), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    EXPECT_EQ(reply.firstPlane, 0);
    EXPECT_EQ(reply.lastPlane, 3);
    EXPECT_EQ(reply.rowBytes, 12);
    ASSERT_EQ(host.allocations, std::vector<uint32_t>{36});
    const auto* pixels = static_cast<const uint8_t*>(reply.pixels);
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 5; ++x) {
            // Offsets are relative to the rectangle's top-left corner (row 1, column 2).
            const uint8_t* p = pixels + (y - 1) * 12 + (x - 2) * 4;
            EXPECT_EQ(p[0], x * 40 + y * 10);
            EXPECT_EQ(p[1], x * 40 + y * 10 + 1);
            EXPECT_EQ(p[2], x * 40 + y * 10 + 2);
            EXPECT_EQ(p[3], 200 + x);
        }
}

TEST(Pixels, Read32BitDocumentUsesFourBytesPerChannel)
{
    TestHost host;
    host.SetLayer(plugInModeRGB96, 32, 3, 3, 1);
    host.SetDocument(plugInModeRGB96, 32, 3, 1, 3, 0);
    // Writes the raw 4-byte word into channel 2 of the middle pixel, so it can be found again bit
    // for bit.
    host.SetSample(host.composite[2], 1, 0, 0x3F800000);
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 1, 3}, true))), 0);
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    // Three pixels times three channels times 4 bytes gives 36.
    EXPECT_EQ(reply.rowBytes, 3 * 12);
    uint32_t v = 0;
    // Pixel 1 starts 12 bytes in, and channel 2 sits 8 bytes into it.
    std::memcpy(&v, static_cast<const uint8_t*>(reply.pixels) + 12 + 8, 4);
    EXPECT_EQ(v, 0x3F800000u);
}

TEST(Pixels, ChannelNotCoveringTheRectangleIsLeftUntouched)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
    host.SetDocument(plugInModeRGBColor, 8, 4, 4, 3, 0);
    // Shrinks the second composite channel to rows 0..1, so it no longer covers the requested 4 by
    // 4 rectangle.
    host.document.mergedCompositeChannels->next->bounds = VRect{0, 0, 2, 4};
    host.composite[2].readable = false;
    // Unwritten buffer bytes keep 0xAB, which exposes any channel the plug-in skipped.
    host.allocationFill = 0xAB;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                host.SetSample(host.composite[c], x, y, 7);
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 4, 4}, true))), 0);
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    const auto* p = static_cast<const uint8_t*>(reply.pixels);
    // Only channel 0 is read. Channel 1 (short bounds) and channel 2 (unreadable) keep the fill in
    // all 16 pixels.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p[i * 3], 7);
        EXPECT_EQ(p[i * 3 + 1], 0xAB);
        EXPECT_EQ(p[i * 3 + 2], 0xAB);
    }
}

TEST(Pixels, ExtraChannelsBeyondTheFormatAreNotWritten)
{
    // A composite list longer than the format's channels must not write past
    // the pixels of the buffer.
    TestHost host;
    host.SetLayer(plugInModeGrayScale, 8, 1, 4, 2);
    host.SetDocument(plugInModeGrayScale, 8, 4, 2, 3, 0);  // reported as alpha-gray: 2 channels
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 2, 4}, true))), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    // Two rows of four pixels with two channels each make 16 bytes, not the 24 that three
    // composite planes would need.
    EXPECT_EQ(host.allocations, std::vector<uint32_t>{16});
}

TEST(Pixels, CmykOnGridPointsReproducesTheHostExactly)
{
    TestHost host;
    const int width = 16;
    host.SetLayer(plugInModeCMYKColor, 8, 4, width, 1);
    host.SetDocument(plugInModeCMYKColor, 8, width, 1, 4, 0);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c)
            host.SetSample(host.composite[c], x, 0, (x >> c) & 1 ? 255u : 0u);
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 1, width}, true))), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    // Building the conversion table asks the host once per point of a 12-point-per-axis grid.
    EXPECT_EQ(host.colorServiceCalls, 12 * 12 * 12 * 12);
    // One row of 16 pixels at 3 bytes each.
    ASSERT_EQ(host.allocations, std::vector<uint32_t>{width * 3});
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    EXPECT_EQ(reply.rowBytes, width * 3);
    const auto* p = static_cast<const uint8_t*>(reply.pixels);
    for (int x = 0; x < width; ++x) {
        int16_t cmyk[4], rgb[3];
        for (int c = 0; c < 4; ++c)
            cmyk[c] = (x >> c) & 1 ? 255 : 0;
        TestHost::CmykToRgb(cmyk, rgb);
        // Format 20: bytes blue, green, red.
        EXPECT_EQ(p[x * 3 + 0], rgb[2]) << x;
        EXPECT_EQ(p[x * 3 + 1], rgb[1]) << x;
        EXPECT_EQ(p[x * 3 + 2], rgb[0]) << x;
    }
}

TEST(Pixels, CmykBetweenGridPointsIsClose)
{
    TestHost host;
    host.SetLayer(plugInModeCMYKColor, 8, 4, 4, 2);
    host.SetDocument(plugInModeCMYKColor, 8, 4, 2, 4, 0);
    const uint32_t values[8][4] = {{10, 20, 30, 40}, {100, 0, 50, 0}, {128, 128, 128, 128}, {0, 0, 0, 17},
                                   {250, 3, 77, 9}, {60, 61, 62, 63}, {5, 200, 5, 100}, {33, 44, 55, 66}};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            host.SetSample(host.composite[c], i % 4, i / 4, values[i][c]);
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 2, 4}, true))), 0);
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    for (int i = 0; i < 8; ++i) {
        int16_t cmyk[4], rgb[3];
        for (int c = 0; c < 4; ++c)
            cmyk[c] = static_cast<int16_t>(values[i][c]);
        TestHost::CmykToRgb(cmyk, rgb);
        // Picks the same pixel back out, using the reply's row stride and 3 bytes per pixel.
        const uint8_t* p = static_cast<const uint8_t*>(reply.pixels) + (i / 4) * reply.rowBytes + (i % 4) * 3;
        // Between grid points the interpolated colour may differ from the host's conversion by up
        // to 8 per channel.
        EXPECT_NEAR(p[2], rgb[0], 8) << i;
        EXPECT_NEAR(p[1], rgb[1], 8) << i;
        EXPECT_NEAR(p[0], rgb[2], 8) << i;
    }
}

TEST(Pixels, Cmyk16WithTransparencyArrivesAsFormat22)
{
    TestHost host;
    host.SetLayer(plugInModeCMYK64, 16, 5, 2, 1);
    host.SetDocument(plugInModeCMYK64, 16, 2, 1, 4, 1);
    for (int c = 0; c < 4; ++c)
        host.SetSample(host.composite[c], 1, 0, 32768);  // full ink: black
    // Transparency 32768 arrives as 255 and 16384 as 128, the 8-bit alpha of pixel 0 and pixel 1.
    host.SetSample(host.transparency[0], 0, 0, 32768);
    host.SetSample(host.transparency[0], 1, 0, 16384);
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({0, 0, 1, 2}, true))), 0);
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    // Two pixels of four 8-bit bytes each: the 16-bit document is delivered at 8 bits per channel.
    EXPECT_EQ(reply.rowBytes, 8);
    const auto* p = static_cast<const uint8_t*>(reply.pixels);
    // Pixel 0 has no ink, so it is white and opaque; pixel 1 has full ink, so it is black at half
    // alpha.
    const uint8_t expected[8] = {255, 255, 255, 255, 0, 0, 0, 128};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(Pixels, AllocatorRefusalKeepsOk)
{
    // Refusal is checked with and without conversion, since the two paths allocate separately.
    for (bool convert : {false, true}) {
        TestHost host;
        host.SetLayer(plugInModeRGBColor, 8, 3, 2, 2);
        host.SetDocument(plugInModeRGBColor, 8, 2, 2, 3, 0);
        host.allocatorFails = true;
        ReadImageRequest prim = PrimRequest({0, 0, 2, 2}, convert);
        // A marker value: with no buffer, the reply must return rowBytes as sent.
        prim.rowBytes = 99;
        EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), prim)), 0);
        EXPECT_EQ(ReplyResult(host), Code("OK  "));
        ReadImageRequest reply{};
        ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
        EXPECT_EQ(reply.pixels, nullptr);
        EXPECT_EQ(reply.rowBytes, 99);
    }
}

TEST(Pixels, WrittenPixelsReadBackEqual)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 6, 5);
    uint8_t rows[3][9];
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 9; ++i)
            rows[y][i] = static_cast<uint8_t>(y * 50 + i * 3 + 1);
    // Writes the block at rows 1..3 and columns 2..4, the same rectangle read back below, with
    // rows of 9 bytes.
    WriteImageRequest pwim{1, 1, 2, 4, 5, &rows[0][0], 9, basalt::PixelFormat()};
    EXPECT_EQ(host.Start(RecordRequest(Code("Pwim"), pwim)), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    WriteImageRequest echoed{};
    ASSERT_TRUE(ReplyRecord(host, Code("Pwim"), &echoed));
    // The reply echoes the write record byte for byte.
    EXPECT_EQ(std::memcmp(&echoed, &pwim, sizeof pwim), 0);

    // Without conversion the read returns the layer's own interleaved layout.
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({1, 2, 4, 5}, false))), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    EXPECT_EQ(reply.lastPlane, 2);
    // The unconverted buffer uses the layer's row width of 18 bytes for each of the three rows,
    // not the 9 bytes of the rectangle.
    ASSERT_EQ(host.allocations, std::vector<uint32_t>{static_cast<uint32_t>(host.layerRowBytes * 3)});
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(reply.pixels) + y * reply.rowBytes, rows[y], 9), 0);
    // Pixels outside the rectangle stay as they were.
    EXPECT_EQ(host.layer[0], 0);
    // The last byte of the 18 by 5 layer, well outside the written rectangle.
    EXPECT_EQ(host.layer[4 * host.layerRowBytes + 17], 0);
}

TEST(Pixels, RowsWiderThanTheHostsAnswerBad)
{
    TestHost host;
    host.SetLayer(plugInModeRGBColor, 8, 3, 6, 5);
    uint8_t rows[64] = {};
    // A row stride one byte wider than the layer's 18 bytes must be refused.
    WriteImageRequest pwim{1, 0, 0, 2, 3, rows, host.layerRowBytes + 1, basalt::PixelFormat()};
    EXPECT_EQ(host.Start(RecordRequest(Code("Pwim"), pwim)), 0);
    EXPECT_EQ(ReplyResult(host), Code("Bad "));
    // The refusal leaves the error string empty.
    EXPECT_EQ(host.errorString[0], 0);
    pwim.rowBytes = host.layerRowBytes;
    EXPECT_EQ(host.Start(RecordRequest(Code("Pwim"), pwim)), 0);
    EXPECT_EQ(ReplyResult(host), Code("OK  "));
}

TEST(Pixels, BigDocumentReadUses32BitRectangles)
{
    TestHost host;
    host.UseBigDocument(true);
    host.SetLayer(plugInModeRGBColor, 8, 3, 4, 4);
    // Row 2, column 3, first plane of a 4-wide, 3-plane layer (12 bytes per row).
    host.layer[2 * host.layerRowBytes + 3 * 3] = 99;
    // The rectangle {2, 3, 3, 4} is the single pixel at row 2, column 3.
    EXPECT_EQ(host.Start(RecordRequest(Code("Prim"), PrimRequest({2, 3, 3, 4}, false))), 0);
    // Exactly one AdvanceState call. Its rectangle was taken from the 32-bit fields, as the
    // big-document path requires.
    ASSERT_EQ(host.inRects.size(), 1u);
    EXPECT_EQ(host.inRects[0].top, 2);
    EXPECT_EQ(host.inRects[0].right, 4);
    ReadImageRequest reply{};
    ASSERT_TRUE(ReplyRecord(host, Code("Prim"), &reply));
    EXPECT_EQ(static_cast<const uint8_t*>(reply.pixels)[0], 99);
}

}  // namespace

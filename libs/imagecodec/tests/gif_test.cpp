// GIF reading beyond the trials every format shares: the first image of a
// file with its colours, transparency and interlacing, LZW data of every code
// size, damaged files, frames clipped to the screen, and agreement with
// ImageMagick on real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "support/codec_roundtrip.h"
#include "support/fake_codec.h"
#include "support/gif_builder.h"
#include "support/imagemagick.h"
#include "support/message_log_test.h"
#include "support/signature_probe.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using Bytes = std::vector<uint8_t>;

namespace {

using Decoded = roundtrip::DecodedImage;

const roundtrip::ImageDecoder<GifCodec> Decode;

using giffile::ExpectedRows;
using giffile::Frame;
using giffile::GifBuilder;
using giffile::Indices;
using giffile::TestColours;

class GifTest : public fakecodec::MessageLogTest {};

}  // namespace

TEST_F(GifTest, IndicesOfEveryCodeSizeDecodeToTheirColours) {
    struct Case {
        uint16_t width, height;
        uint32_t minimumSize;
        uint32_t colours;
    };
    // From one pixel to images long enough to fill the string table several times.
    const Case cases[] = {{1, 1, 2, 4},    {7, 3, 2, 4},       {16, 16, 3, 8},   {33, 17, 4, 16},
                          {100, 80, 8, 256}, {300, 200, 8, 256}, {257, 129, 5, 32}, {64, 64, 1, 2}};
    for (const Case& c : cases) {
        GifBuilder gif;
        gif.globalColours = TestColours(c.colours < 2 ? 2 : c.colours);
        Frame frame;
        frame.width = c.width;
        frame.height = c.height;
        frame.minimumSize = c.minimumSize;
        frame.indices = Indices(size_t(c.width) * c.height, c.width, c.colours);
        gif.frames.push_back(frame);
        const Decoded d = Decode(gif.Build());
        ASSERT_TRUE(d.opened) << c.width << "x" << c.height;
        EXPECT_TRUE(d.format.Is(20));
        EXPECT_EQ(d.alphaType, 255);  // the info is set directly: alpha stays unknown
        EXPECT_EQ(d.rows, ExpectedRows(frame.indices, c.width, gif.globalColours)) << c.width << "x" << c.height;
        EXPECT_FALSE(d.partial);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GifTest, AnimationOpensAsItsFirstFrame) {
    GifBuilder gif;
    gif.screenWidth = 10;
    gif.screenHeight = 10;
    Frame first;
    first.width = 3;
    first.height = 2;
    first.indices = {1, 2, 3, 4, 5, 6};
    Frame second;
    second.width = 10;
    second.height = 10;
    second.indices = Bytes(100, 9);
    second.transparent = 9;  // belongs to the second frame only
    gif.frames = {first, second};
    const Decoded d = Decode(gif.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.width, 3);
    EXPECT_EQ(d.height, 2);
    EXPECT_TRUE(d.format.Is(20));
    EXPECT_EQ(d.rows, ExpectedRows(first.indices, 3, gif.globalColours));
}

TEST_F(GifTest, TransparentIndexGivesAlphaZeroExactlyThere) {
    GifBuilder gif;
    Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.indices = {7, 1, 7, 2, 3, 7, 7, 0};
    frame.transparent = 7;
    gif.frames.push_back(frame);
    const Decoded d = Decode(gif.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_TRUE(d.format.Is(22));
    ASSERT_EQ(d.rows.size(), 2u);
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 4; ++x) {
            const uint8_t index = frame.indices[y * 4 + x];
            const uint8_t* pixel = &d.rows[y][x * 4];
            EXPECT_EQ(pixel[3], index == 7 ? 0 : 255) << x << "," << y;
            EXPECT_EQ(pixel[2], index);  // red of the test colours
        }
    // A graphic control extension without the transparency flag changes nothing.
    Bytes file = gif.Build();
    const size_t flags = 13 + 768 + 3;  // after the extension's label and size
    ASSERT_EQ(file[flags], 1);
    file[flags] = 0;
    EXPECT_TRUE(Decode(file).format.Is(20));
}

TEST_F(GifTest, InterlacedRowsLandInTheirPlaces) {
    for (uint16_t height : {1, 2, 3, 5, 8, 9, 10, 17}) {
        GifBuilder gif;
        Frame frame;
        frame.width = 2;
        frame.height = height;
        frame.interlaced = true;
        // Stored in pass order: rows 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3...
        std::vector<uint32_t> order;
        for (const auto& [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
            for (uint32_t y = start; y < height; y += step) order.push_back(y);
        for (uint32_t y : order) frame.indices.insert(frame.indices.end(), {uint8_t(y), uint8_t(y)});
        gif.frames.push_back(frame);
        const Decoded d = Decode(gif.Build());
        ASSERT_TRUE(d.opened) << height;
        for (uint32_t y = 0; y < height; ++y) EXPECT_EQ(d.rows[y][2], y) << "height " << height << " row " << y;
        EXPECT_FALSE(d.partial) << height;
    }
}

TEST_F(GifTest, LocalColoursReplaceTheGlobalOnes) {
    GifBuilder gif;
    Frame frame;
    frame.width = 3;
    frame.indices = {0, 1, 3};
    frame.minimumSize = 2;
    frame.localColours = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
    gif.frames.push_back(frame);
    Decoded d = Decode(gif.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], (Bytes{30, 20, 10, 60, 50, 40, 3, 2, 1}));
    // Without any colour table every index is black.
    gif.frames[0].localColours.clear();
    gif.globalColours.clear();
    d = Decode(gif.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows[0], Bytes(9, 0));
}

TEST_F(GifTest, FileWithoutTrailerOpens) {
    GifBuilder gif;
    Frame frame;
    frame.width = 5;
    frame.height = 5;
    frame.indices = Indices(25, 3, 256);
    gif.frames.push_back(frame);
    gif.trailer = false;
    const Decoded d = Decode(gif.Build());
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rows, ExpectedRows(frame.indices, 5, gif.globalColours));
    EXPECT_FALSE(d.partial);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GifTest, DamagedImageDataStopsAtTheFirstImpossibleCode) {
    GifBuilder gif;
    Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.minimumSize = 2;
    frame.indices = {1, 2, 3, 0, 1, 2, 3, 0};
    gif.frames.push_back(frame);
    Bytes file = gif.Build();
    // Image data by hand: clear (4), literal 1, then code 7 while the next
    // free code is 6 - no encoder writes that.
    const size_t data = 13 + 768 + 10 + 1;
    file.resize(data);
    const uint32_t codes = 4 | (1 << 3) | (7 << 6);
    file.insert(file.end(), {2, uint8_t(codes), uint8_t(codes >> 8), 0, 0x3B});
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.rowRead, (std::vector<bool>{false, false}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Read Error");
}

TEST_F(GifTest, FilesWithoutAnImageAreRefused) {
    GifBuilder good;
    Frame frame;
    frame.indices = {0};
    good.frames.push_back(frame);
    const Bytes valid = good.Build();
    Bytes zeroWidth = valid;
    zeroWidth[13 + 768 + 5] = 0;
    roundtrip::ExpectRefusals(GifCodec(), {
        {"signature only", {'G', 'I', 'F'}, "File truncated"},
        {"header only", Bytes(valid.begin(), valid.begin() + 13), "File truncated"},
        {"colour table cut short", Bytes(valid.begin(), valid.begin() + 100), "File truncated"},
        {"trailer before any image", [&] {
             Bytes b(valid.begin(), valid.begin() + 13 + 768);
             b.push_back(0x3B);
             return b;
         }(), "The file holds no image"},
        {"extension running past the end", [&] {
             Bytes b(valid.begin(), valid.begin() + 13 + 768);
             b.insert(b.end(), {0x21, 0xFE, 200, 1, 2});
             return b;
         }(), "File truncated"},
        {"image of zero width", zeroWidth, "The file holds no image"},
        {"image descriptor cut short", Bytes(valid.begin(), valid.begin() + 13 + 768 + 5), "File truncated"},
    });
}

TEST_F(GifTest, SignatureProbeAndHeaderModes) {
    GifBuilder gif;
    Frame frame;
    frame.width = 6;
    frame.height = 4;
    frame.indices = Indices(24, 1, 256);
    frame.transparent = 3;
    gif.frames.push_back(frame);
    UnregisterAllCodecs();
    RegisterCodec(CreateGifCodec);
    const Bytes notGif = {'G', 'I', 'X', '8', '9', 'a'};
    for (const auto& [bytes, found] : {std::pair{gif.Build(), true}, std::pair{notGif, false}}) {
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        EXPECT_EQ(FindCodecForFile(file) != nullptr, found);
        EXPECT_EQ(file->Tell(), 0);
        basalt::CloseIxaFile(file);
    }
    // Mode 1 gives the first image's size and format without its pixels.
    basalt::IxaFile* file = testfiles::MemoryFile(gif.Build());
    ImageInfo info;
    ASSERT_TRUE(ReadImageInfo(file, info, kHeaderInfo, "gif"));
    EXPECT_EQ(info.GetWidth(), 6);
    EXPECT_EQ(info.GetHeight(), 4);
    EXPECT_TRUE(info.GetPixelFormat().Is(22));
    EXPECT_EQ(info.GetXResolution(), 96);
    basalt::CloseIxaFile(file);
    UnregisterAllCodecs();
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GifTest, RowsAreDeliveredOnlyAsColourWithOrWithoutAlpha) {
    GifBuilder gif;
    Frame frame;
    frame.width = 2;
    frame.indices = {4, 5};
    gif.frames.push_back(frame);
    basalt::IxaFile* file = testfiles::MemoryFile(gif.Build());
    GifCodec codec;
    FormatDecoder* decoder = codec.NewDecoder(file);
    ASSERT_TRUE(decoder->Open());
    ScanLine gray(2, PixelFormat(10));
    EXPECT_FALSE(decoder->ReadRow(0, gray));
    ScanLine argb(2, PixelFormat(22));
    ASSERT_TRUE(decoder->ReadRow(0, argb));
    EXPECT_EQ(Bytes(argb.GetData(), argb.GetData() + 8), (Bytes{0x51, 251, 4, 255, 0x50, 250, 5, 255}));
    // Through the framework any format is served by conversion.
    ScanLine converted(2, PixelFormat(10));
    EXPECT_TRUE(decoder->ReadNextLine(converted));
    CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
}

// ---------------------------------------------------------------------------
// Real files against ImageMagick: the GIF samples of gdk-pixbuf-tests and of
// the Go standard library's image tests.

namespace {

const char* const kImageMagick = "/usr/bin/convert";

// The first image only.
Bytes ImageMagickRgba(const std::string& path) { return imagemagick::Rgba(path + "[0]"); }

}  // namespace

TEST_F(GifTest, RealFilesDecodeToTheSamePixelsAsImageMagick) {
    const std::string gdk = "/usr/libexec/installed-tests/gdk-pixbuf/";
    const std::string suite = gdk + "test-images/gif-test-suite/";
    const std::string go = "/usr/share/go-1.19/src/image/testdata/";
    // Files whose first image covers the whole logical screen (ImageMagick
    // gives the screen, this reader the image).
    const std::vector<std::string> files = {
        gdk + "aero.gif",
        gdk + "test-animation.gif",
        gdk + "1_partyanimsm2.gif",
        gdk + "circular-table.gif",
        suite + "4095-codes.gif",
        suite + "4095-codes-clear.gif",
        suite + "255-codes.gif",
        suite + "depth1.gif",
        suite + "depth4.gif",
        suite + "depth8.gif",
        suite + "four-colors.gif",
        suite + "interlace.gif",
        suite + "local-color-table.gif",
        suite + "transparent.gif",
        suite + "many-clears.gif",
        suite + "large-codes.gif",
        go + "video-001.gif",
        go + "video-001.interlaced.gif",
        go + "video-001.5bpp.gif",
        go + "video-005.gray.gif",
        go + "triangle-001.gif",
    };
    if (!std::filesystem::exists(kImageMagick)) FAIL() << "ImageMagick not installed (scripts/install-deps.sh --tests installs it)";
    int compared = 0;
    for (const std::string& path : files) {
        if (!std::filesystem::exists(path)) continue;
        const Decoded d = Decode(testfiles::ReadFileBytes(path), PixelFormat(22));
        ASSERT_TRUE(d.opened) << path;
        EXPECT_FALSE(d.partial) << path;
        const Bytes theirs = ImageMagickRgba(path);
        ASSERT_EQ(theirs.size(), size_t(d.width) * d.height * 4) << path;
        size_t differences = 0;
        for (int32_t y = 0; y < d.height; ++y)
            for (int32_t x = 0; x < d.width; ++x) {
                const uint8_t* ours = &d.rows[y][size_t(x) * 4];
                const uint8_t* their = &theirs[(size_t(y) * d.width + x) * 4];
                // Fully transparent pixels agree in alpha; their colour is nobody's.
                const bool same = ours[3] == their[3] &&
                                  (ours[3] == 0 || (ours[2] == their[0] && ours[1] == their[1] && ours[0] == their[2]));
                differences += !same;
            }
        EXPECT_EQ(differences, 0u) << path;
        ++compared;
    }
    if (compared == 0) FAIL() << "no sample files installed (scripts/install-deps.sh --tests installs it)";
}

// ---------------------------------------------------------------------------
// Frames that do not fit the logical screen are clipped to it, as viewers
// show them; the image is the kept part, and decoding stops once that part
// is complete, so a frame's declared size never sets the work.

namespace {

// Rows x0..x0+w, y0..y0+h of an image given as indices of `width` per row.
Bytes Crop(const Bytes& indices, uint32_t width, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    Bytes out;
    for (uint32_t y = y0; y < y0 + h; ++y)
        out.insert(out.end(), indices.begin() + long(y * width + x0), indices.begin() + long(y * width + x0 + w));
    return out;
}

}  // namespace

// A small file may declare a frame far larger than its screen: the image is
// the screen's size, and the data it needs (the screen's rows) is all that
// is decoded; the rest of the declared frame, which the file does not hold,
// is neither allocated nor waited for. A screen and frame too large to hold
// in memory are refused with the size named, not with a bare "Unknown
// error" (or nothing).
TEST_F(GifTest, FramesAreClippedToTheLogicalScreen) {
    struct Case {
        const char* what;
        uint16_t screenWidth, screenHeight;
        uint16_t left, top, width, height;
        bool interlaced;
        uint32_t colours;
        uint32_t rowsGiven;  // rows of data the file holds; 0: the frame's height
        bool flatRows;       // every row one index, its number modulo the colours: a small file
        uint32_t keptWidth, keptHeight;
        const char* refusal;  // nullptr: the image opens
    };
    const Case cases[] = {
        {"wider than the screen", 32, 32, 0, 0, 544, 32, false, 256, 0, false, 32, 32, nullptr},
        {"offset, past both edges", 32, 16, 8, 4, 40, 20, false, 256, 0, false, 24, 12, nullptr},
        {"interlaced, taller than the screen", 20, 10, 0, 0, 20, 37, true, 256, 0, false, 20, 10, nullptr},
        {"inside the screen keeps its size", 100, 100, 10, 10, 30, 20, false, 256, 0, false, 30, 20, nullptr},
        {"wholly outside the screen keeps a screen's worth", 16, 16, 50, 50, 30, 8, false, 256, 0, false, 16, 8,
         nullptr},
        {"15379 x 7478 on a 64 x 48 screen costs the screen's pixels", 64, 48, 0, 0, 15379, 7478, false, 4, 48, true,
         64, 48, nullptr},
        {"too large to hold", 65535, 65535, 0, 0, 65535, 65535, false, 4, 1, true, 0, 0,
         "Image is too large (65535 x 65535 pixels)"},
    };
    for (const Case& c : cases) {
        Errors().clear();
        GifBuilder gif;
        gif.screenWidth = c.screenWidth;
        gif.screenHeight = c.screenHeight;
        gif.globalColours = TestColours(c.colours);
        Frame frame;
        frame.left = c.left;
        frame.top = c.top;
        frame.width = c.width;
        frame.height = c.height;
        frame.interlaced = c.interlaced;
        frame.minimumSize = c.colours == 4 ? 2 : 8;
        // Row r of the image is index pattern r; interlaced data holds the
        // rows in pass order.
        const uint32_t rows = c.rowsGiven ? c.rowsGiven : c.height;
        Bytes image;
        if (c.flatRows) {
            for (uint32_t y = 0; y < rows; ++y) image.insert(image.end(), c.width, uint8_t(y % c.colours));
        } else {
            image = Indices(size_t(c.width) * rows, 7, c.colours);
        }
        if (c.interlaced) {
            for (uint32_t pass = 0; pass < 4; ++pass) {
                static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (uint32_t y = start[pass]; y < rows; y += step[pass])
                    frame.indices.insert(frame.indices.end(), image.begin() + long(y * c.width),
                                         image.begin() + long((y + 1) * c.width));
            }
        } else {
            frame.indices = image;
        }
        gif.frames.push_back(frame);
        const Bytes file = gif.Build();
        if (c.flatRows) {
            EXPECT_LT(file.size(), 40000u) << c.what;
        }
        const Decoded d = Decode(file);
        if (c.refusal) {
            EXPECT_FALSE(d.opened) << c.what;
            ASSERT_EQ(Errors().size(), 1u) << c.what;
            EXPECT_EQ(Errors()[0], c.refusal) << c.what;
            continue;
        }
        ASSERT_TRUE(d.opened) << c.what;
        EXPECT_EQ(uint32_t(d.width), c.keptWidth) << c.what;
        EXPECT_EQ(uint32_t(d.height), c.keptHeight) << c.what;
        EXPECT_EQ(d.rows, ExpectedRows(Crop(image, c.width, 0, 0, c.keptWidth, c.keptHeight), c.keptWidth,
                                       gif.globalColours))
            << c.what;
        EXPECT_FALSE(d.partial) << c.what;
        EXPECT_TRUE(Errors().empty()) << c.what;
    }
}

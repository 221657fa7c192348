// The codec framework: registry look-ups, content detection, file-dialog
// filters, pixel-format negotiation, decoder and encoder life cycles,
// message callbacks and the temporary output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/outputfile.h"
#include "support/fake_codec.h"
#include "support/rgb_profile.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using fakecodec::MakeFakeFile;
using fakecodec::ScopedMessageLog;

namespace {

// Fixture that registers the fake codecs the tests look up by extension and by content. TearDown
// undoes the global settings some tests change: it empties the registry, switches the extended
// pixel formats off and removes the disk-full callback.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { fakecodec::RegisterStandardFakeCodecs(); }
    void TearDown() override {
        UnregisterAllCodecs();
        SetExtendedPixelFormats(false);
        SetCodecDiskFullCallback(nullptr);
    }
};

// Gives "(none)" for a null codec, so the expected tables can name a failed look-up as a string.
std::string Name(const FormatCodec* codec) { return codec ? codec->GetName().c_str() : "(none)"; }

}  // namespace

TEST(FormatCodecTest, TypeCodePacksFirstCharacterHighest) {
    // The first character goes into the top byte: 'T' is 0x54, so TIFF packs to 0x54494646.
    EXPECT_EQ(MakeTypeCode('T', 'I', 'F', 'F'), 0x54494646u);
    EXPECT_EQ(MakeTypeCode('B', 'M', 'P', ' '), 0x424D5020u);
}

TEST_F(RegistryTest, FilterEntryRepeatsTheFirstPatternForSeveralExtensions) {
    FormatCodec* tif = FindCodecByExtension("tif");
    ASSERT_NE(tif, nullptr);
    // The patterns are the extensions joined by semicolons. The entry is the description with the
    // patterns in brackets, then "|" and the patterns again. With more than one extension, the
    // first pattern is appended once more, as "*.tif" here; GIF's single pattern is not repeated.
    EXPECT_STREQ(tif->GetFilterPatterns().c_str(), "*.tif;*.tiff");
    EXPECT_STREQ(tif->GetFilterEntry().c_str(),
                 "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff;*.tif");
    EXPECT_STREQ(FindCodecByExtension("gif")->GetFilterEntry().c_str(),
                 "GIF - Graphics Interchange Format (*.gif)|*.gif");
    basalt::Strings list;
    // The jpg codec has five extensions, the last of them jif.
    FindCodecByExtension("jpg")->GetExtensionList(list);
    ASSERT_EQ(list.Count(), 5u);
    EXPECT_STREQ(list[4].c_str(), "jif");
}

TEST_F(RegistryTest, ExtensionsAreFoundIgnoringCase) {
    struct Case { const char* extension; const char* codec; };
    // Look-ups ignore case and match whole extensions only: "jp" finds nothing although "jpg"
    // exists, and so does the empty string. The hidden IxaImage codec is still found by its
    // extension.
    const Case cases[] = {
        {"jpg", "JPEG - JFIF Compliant"}, {"JPG", "JPEG - JFIF Compliant"}, {"Tif", "TIFF - Tagged Image File Format"},
        {"TIFF", "TIFF - Tagged Image File Format"}, {"dib", "BMP - Windows Bitmap"}, {"vst", "TGA - Truevision Targa"},
        {"ixaimage", "IxaImage"}, {"IXAIMAGE", "IxaImage"}, {"xyz", "(none)"}, {"", "(none)"}, {"jp", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(FindCodecByExtension(c.extension)), c.codec) << c.extension;
    // A null extension gives null instead of failing.
    EXPECT_EQ(FindCodecByExtension(nullptr), nullptr);
}

TEST_F(RegistryTest, ContentDetectionFindsEachFormatAndKeepsThePosition) {
    struct Case { const char* signature; const char* codec; };
    const Case cases[] = {
        {"TIFF", "TIFF - Tagged Image File Format"}, {"PNGf", "PNG - Portable Network Graphics"},
        {"JPEG", "JPEG - JFIF Compliant"}, {"BMP ", "BMP - Windows Bitmap"}, {"TPIC", "TGA - Truevision Targa"},
        {"GIFf", "GIF - Graphics Interchange Format"},
        {"IXAI", "(none)"},  // the hidden codec is never detected by content
        {"ZZZZ", "(none)"},
    };
    ScopedMessageLog log;
    for (const Case& c : cases) {
        // The signature passed in selects the codec the table expects.
        std::vector<uint8_t> bytes = MakeFakeFile(c.signature, 1, 1, PixelFormat(10), {0});
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        EXPECT_EQ(Name(FindCodecForFile(file)), c.codec) << c.signature;
        // Detection must leave the file where it stood: at 0 here, and at 7 after the seek below.
        // At 7 the bytes do not start a file, and the result there is not checked.
        EXPECT_EQ(file->Tell(), 0);
        file->Seek(7, 0);
        FindCodecForFile(file);
        EXPECT_EQ(file->Tell(), 7);
        basalt::CloseIxaFile(file);
    }
    // Failed probes, such as ZZZZ, add no errors.
    EXPECT_TRUE(log.Log().errors.empty()) << "probing reports nothing";
}

TEST_F(RegistryTest, ReadImageInfoByContentOrExtensionRestoresThePosition) {
    // Decoders read from where the file stands: the image follows 5 other bytes.
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    // A 3 by 2 fake PNG of format 20, with 18 bytes of data (3 × 2 × 3).
    const std::vector<uint8_t> image = MakeFakeFile("PNGf", 3, 2, PixelFormat(20), std::vector<uint8_t>(18, 7));
    bytes.insert(bytes.end(), image.begin(), image.end());
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    // Standing at byte 5, ReadImageInfo reads the header that starts there and puts the position
    // back.
    file->Seek(5, 0);
    ImageInfo info;
    // An empty extension means detection by content.
    ASSERT_TRUE(ReadImageInfo(file, info, kHeaderInfo, ""));
    EXPECT_EQ(info.GetWidth(), 3);
    EXPECT_EQ(info.GetHeight(), 2);
    EXPECT_TRUE(info.GetPixelFormat() == PixelFormat(20));
    EXPECT_EQ(file->Tell(), 5);

    ImageInfo byExtension;
    // The extension look-up ignores case, so "PNG" finds the png codec.
    EXPECT_TRUE(ReadImageInfo(file, byExtension, kHeaderInfo, "PNG"));
    EXPECT_EQ(byExtension.GetWidth(), 3);
    ImageInfo wrong;
    ScopedMessageLog log;
    // "jpg" picks a codec whose header check fails on the PNGf bytes and reports exactly one
    // "Unknown header". The unknown extension "nope" then fails too, and the position is still 5
    // after both.
    EXPECT_FALSE(ReadImageInfo(file, wrong, kHeaderInfo, "jpg"));
    EXPECT_EQ(log.Log().errors, std::vector<std::string>{"Unknown header"});
    EXPECT_FALSE(ReadImageInfo(file, wrong, kHeaderInfo, "nope"));
    EXPECT_EQ(file->Tell(), 5);
    basalt::CloseIxaFile(file);
}

TEST_F(RegistryTest, OpenAndSaveFilters) {
    const std::string patterns = "*.tif;*.tiff;*.png;*.ping;*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.bmp;*.dib;"
                                 "*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.gif";
    // The open filter starts with an "All Formats" entry that lists every pattern of the shown
    // codecs twice. It ends with GIF and "All Files", and IxaImage is left out.
    const std::string open = BuildOpenFileFilter("").c_str();
    const std::string head = "All Formats (" + patterns + ")|" + patterns + "|TIFF - Tagged Image File Format (";
    EXPECT_EQ(open.substr(0, head.size()), head);
    const std::string tail = "|GIF - Graphics Interchange Format (*.gif)|*.gif|All Files (*.*)|*.*";
    ASSERT_GE(open.size(), tail.size());
    EXPECT_EQ(open.substr(open.size() - tail.size()), tail);
    EXPECT_EQ(open.find("IxaImage"), std::string::npos);

    // A label containing %s gets the joined patterns in its place; 8 is the length of "Images (".
    // A label without %s is used as it stands, before the first "|".
    const std::string labelled = BuildOpenFileFilter("Images (%s)").c_str();
    EXPECT_EQ(labelled.substr(0, 8 + patterns.size() + 1), "Images (" + patterns + ")");
    const std::string plain = BuildOpenFileFilter("Pictures").c_str();
    EXPECT_EQ(plain.substr(0, 9), "Pictures|");

    // The save filter holds only the writable codecs. GIF, which is read-only, and the hidden
    // IxaImage are absent, and there is no "All Formats" or "All Files" entry.
    const std::string save = BuildSaveFileFilter().c_str();
    EXPECT_EQ(save,
              "TIFF - Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff;*.tif|"
              "PNG - Portable Network Graphics (*.png;*.ping)|*.png;*.ping;*.png|"
              "JPEG - JFIF Compliant (*.jpg;*.jpeg;*.jpe;*.jfif;*.jif)|*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jpg|"
              "BMP - Windows Bitmap (*.bmp;*.dib)|*.bmp;*.dib;*.bmp|"
              "TGA - Truevision Targa (*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst)|"
              "*.tga;*.targa;*.tpic;*.vda;*.icb;*.vst;*.tga");
}

// A plain TEST, so nothing is registered here, since RegistryTest unregisters its codecs in
// TearDown. With no codecs, the open filter keeps its two fixed entries around empty patterns, and
// a null file finds no codec.
TEST(RegistryEmptyTest, FiltersWithoutCodecs) {
    EXPECT_STREQ(BuildOpenFileFilter("").c_str(), "All Formats ()||All Files (*.*)|*.*");
    EXPECT_STREQ(BuildSaveFileFilter().c_str(), "");
    basalt::Strings list;
    GetWritableCodecExtensions(0, list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(FindCodecForFile(nullptr), nullptr);
}

TEST_F(RegistryTest, WritableCodecIndexesSkipHiddenAndReadOnlyCodecs) {
    struct Case { const char* extension; int32_t index; };
    // The indexes count writable codecs only, in registration order: tif 0, png 1, jpg 2, bmp 3,
    // tga 4. gif, ixaimage and unknown extensions give -1.
    for (Case c : {Case{"tiff", 0}, Case{"PNG", 1}, Case{"jpeg", 2}, Case{"bmp", 3}, Case{"targa", 4},
                   Case{"gif", -1}, Case{"ixaimage", -1}, Case{"xyz", -1}})
        EXPECT_EQ(FindWritableCodecIndex(c.extension), c.index) << c.extension;

    basalt::Strings tga;
    // Index 4 gives TGA's six extensions, "tga" first.
    GetWritableCodecExtensions(4, tga);
    ASSERT_EQ(tga.Count(), 6u);
    EXPECT_STREQ(tga[0].c_str(), "tga");
    // Any index outside 0 to 4 falls back to TIFF's two extensions.
    for (int32_t n : {5, 99, -1}) {
        basalt::Strings fallback;
        GetWritableCodecExtensions(n, fallback);
        ASSERT_EQ(fallback.Count(), 2u) << n;
        EXPECT_STREQ(fallback[0].c_str(), "tif");
    }
}

TEST_F(RegistryTest, EncodersAndLargeImageSupportByExtension) {
    EXPECT_EQ(CreateEncoderForExtension("gif"), nullptr);
    EXPECT_EQ(CreateEncoderForExtension("nope"), nullptr);
    FormatEncoder* bmp = CreateEncoderForExtension("bmp");
    ASSERT_NE(bmp, nullptr);
    EXPECT_TRUE(bmp->IsBottomUp());
    // A new encoder with no file opened reports kFormatFailed.
    EXPECT_EQ(bmp->GetState(), kFormatFailed);
    // DeleteEncoder also sets the pointer to null.
    DeleteEncoder(&bmp);
    EXPECT_EQ(bmp, nullptr);
    struct Case { const char* extension; bool large; };
    // Only png, tif and bmp take large images; unknown and read-only extensions report false.
    for (Case c : {Case{"jpg", false}, Case{"tga", false}, Case{"png", true}, Case{"tif", true}, Case{"bmp", true},
                   Case{"gif", false}, Case{"xyz", false}})
        EXPECT_EQ(ExtensionSupportsLargeImages(c.extension), c.large) << c.extension;
}

// ---------------------------------------------------------------------------
// Pixel-format negotiation over the real encoders' lists.

TEST_F(RegistryTest, NegotiationPicksTheClosestOfferedFormat) {
    // Each case gives the extension whose encoder negotiates, the wanted format, the extended
    // pixel formats switch, and the format expected. The switch is set for each case and turned
    // off again by TearDown.
    struct Case { const char* extension; PixelFormat wanted; bool extended; PixelFormat chosen; };
    const PixelFormat cmyk8 = basalt::PixelFormatCmyk8;
    const Case cases[] = {
        {"jpg", PixelFormat(22), false, PixelFormat(19)},   // ARGB
        {"jpg", PixelFormat(11), false, PixelFormat(10)},   // 16-bit gray
        {"jpg", PixelFormat(19), false, PixelFormat(19)},
        {"jpg", PixelFormat(20), false, PixelFormat(19)},
        {"jpg", PixelFormat(25), false, PixelFormat(19)},   // 16-bit RGB becomes 8-bit RGB
        {"jpg", PixelFormat(23), false, PixelFormat(23)},   // offered as it is: taken before any skipping
        {"jpg", PixelFormat(23), true, PixelFormat(23)},
        {"jpg", PixelFormat(28), false, PixelFormat(19)},   // CMYK not offered as it is, no extended formats
        {"jpg", cmyk8, true, cmyk8},
        {"jpg", PixelFormat(28), true, cmyk8},              // 16-bit CMYK: the first 8-bit CMYK
        {"jpg", PixelFormat(5), false, PixelFormat(19)},    // paletted
        {"tga", PixelFormat(23), false, PixelFormat(20)},   // CMYK as TGA, either way
        {"tga", PixelFormat(23), true, PixelFormat(20)},
        {"tga", cmyk8, true, PixelFormat(20)},
        {"tga", PixelFormat(12), false, PixelFormat(22)},   // alpha-gray keeps its alpha
        {"tga", PixelFormat(7), false, PixelFormat(10)},
        {"png", PixelFormat(23), false, PixelFormat(20)},   // CMYK as PNG becomes RGB
        {"png", PixelFormat(27), false, PixelFormat(27)},
        {"png", PixelFormat(24), false, PixelFormat(25)},   // 16-bit BGR to 16-bit RGB
        {"tif", codec::PixelFormatLab16, true, codec::PixelFormatLab16},
        {"tif", codec::PixelFormatLab16, false, codec::PixelFormatLab16},
        {"jpg", codec::PixelFormatLab16, false, PixelFormat(19)},
        {"png", codec::PixelFormatLab8, false, PixelFormat(20)},
        {"png", codec::PixelFormatLab8, true, PixelFormat(20)},
        {"bmp", PixelFormat(26), false, PixelFormat(20)},
    };
    for (const Case& c : cases) {
        SetExtendedPixelFormats(c.extended);
        FormatEncoder* encoder = CreateEncoderForExtension(c.extension);
        ASSERT_NE(encoder, nullptr);
        const PixelFormat chosen = encoder->ChooseOutputFormat(c.wanted);
        EXPECT_TRUE(chosen == c.chosen) << c.extension << " wanted " << c.wanted.GetKey() << " extended "
                                        << c.extended << " got " << chosen.GetKey();
        DeleteEncoder(&encoder);
    }
}

// A list holding only format 0 returns the wanted format unchanged, here 27.
TEST(NegotiationTest, ListOfOnlyFormatZeroKeepsTheWantedFormat) {
    const PixelFormat none[] = {PixelFormat(0)};
    EXPECT_TRUE(ChooseClosestPixelFormat(none, 1, PixelFormat(27)) == PixelFormat(27));
    // Equal costs: the earlier entry wins.
    const PixelFormat twins[] = {PixelFormat(21), PixelFormat(20)};
    // Formats 21 and 20 cost the same for 19, and 21 wins for coming first.
    EXPECT_TRUE(ChooseClosestPixelFormat(twins, 2, PixelFormat(19)) == PixelFormat(21));
    // Nothing usable without the extended formats: the first offered.
    SetExtendedPixelFormats(false);
    const PixelFormat cmykOnly[] = {basalt::PixelFormatCmyk8, PixelFormat(23)};
    // The first entry, CMYK 8, is returned even though format 20 was wanted.
    EXPECT_TRUE(ChooseClosestPixelFormat(cmykOnly, 2, PixelFormat(20)) == basalt::PixelFormatCmyk8);
}

// ---------------------------------------------------------------------------
// Decoder life cycle.

TEST_F(RegistryTest, DecoderReadsRowsAndConvertsToTheCallersFormat) {
    const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2 pixels, B G R
    std::vector<uint8_t> bytes = MakeFakeFile("BMP ", 2, 2, PixelFormat(20), rows);
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    // Before Open the decoder reports kFormatFileAttached. After a successful Open it reports
    // kFormatOpen and has a line buffer.
    FormatDecoder* decoder = CreateDecoderForFile(file);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetState(), kFormatFileAttached);
    ASSERT_TRUE(decoder->Open());
    EXPECT_EQ(decoder->GetState(), kFormatOpen);
    ASSERT_NE(decoder->GetLineBuffer(), nullptr);

    // Reading into format 19 swaps B and R in each pixel of the first row: 1, 2, 3 becomes 3, 2,
    // 1.
    ScanLine swapped(2, PixelFormat(19));
    ASSERT_TRUE(decoder->ReadNextLine(swapped));
    const uint8_t first[] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(swapped.GetData(), first, 6));
    // Reading into format 25 widens each 8-bit sample by × 257, so 7 becomes 1799 and 255 would
    // become 65535. The words are read in host byte order.
    ScanLine wide(2, PixelFormat(25));
    ASSERT_TRUE(decoder->ReadNextLine(wide));
    const uint16_t* words = reinterpret_cast<const uint16_t*>(wide.GetData());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], rows[6 + i] * 257);
    ScanLine extra(2, PixelFormat(20));
    EXPECT_FALSE(decoder->ReadNextLine(extra));  // past the last row
    EXPECT_FALSE(decoder->IsPartial());
    CloseAndDeleteDecoder(&decoder);
    EXPECT_EQ(decoder, nullptr);
    CloseAndDeleteDecoder(&decoder);  // null does nothing
    basalt::CloseIxaFile(file);
}

TEST_F(RegistryTest, PalettedRowsExpandThroughTheFilePalette) {
    // 4 pixels of 4-colour indexes 0, 1, 2, 3 in one byte.
    std::vector<uint8_t> bytes = MakeFakeFile("TPIC", 4, 1, PixelFormat(3), {uint8_t(0 | 1 << 2 | 2 << 4 | 3 << 6)},
                                              {0x000000, 0x0000FF, 0x00FF00, 0xFF0000});
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    FormatDecoder* decoder = CreateDecoderForFile(file);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->Open());
    ScanLine line(4, PixelFormat(20));
    ASSERT_TRUE(decoder->ReadNextLine(line));
    // The index byte 0 | 1 << 2 | 2 << 4 | 3 << 6 is 0xE4, and pixel 0 takes its lowest two bits.
    // Palette entries read as 0xRRGGBB: index 1 (0x0000FF) is blue, stored B, G, R as 255, 0, 0,
    // and index 3 (0xFF0000) is red, stored as 0, 0, 255.
    const uint8_t expected[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(line.GetData(), expected, sizeof expected));
    CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
}

TEST_F(RegistryTest, RowsOfATruncatedFileAreZeroedAndTheReadMarkedPartial) {
    // Four by three gray at one byte a pixel: 12 bytes of 0xAB.
    std::vector<uint8_t> bytes = MakeFakeFile("PNGf", 4, 3, PixelFormat(10), std::vector<uint8_t>(12, 0xAB));
    bytes.resize(bytes.size() - 6);  // half of row 1 and all of row 2 missing
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    ScopedMessageLog log;
    FormatDecoder* decoder = CreateDecoderForFile(file);
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->Open());
    for (int row = 0; row < 3; ++row) {
        ScanLine line(4, PixelFormat(10));
        // Filling each line with 0x77 first shows that a failed read overwrites it with zeros.
        std::memset(line.GetWritableData(), 0x77, 4);
        // Only row 0 reads. Row 1 has just 2 of its 4 bytes and row 2 has none, so both return
        // false.
        EXPECT_EQ(decoder->ReadNextLine(line), row == 0);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(line.GetData()[x], row == 0 ? 0xAB : 0) << row;
    }
    EXPECT_TRUE(decoder->IsPartial());
    EXPECT_FALSE(log.Log().errors.empty());
    // The first error is "File truncated"; later ones are not checked.
    EXPECT_EQ(log.Log().errors[0], "File truncated");
    CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
}

TEST_F(RegistryTest, OpenFailsCleanlyOnBadHeaders) {
    struct Case { std::vector<uint8_t> bytes; const char* message; };
    std::vector<uint8_t> huge = MakeFakeFile("PNGf", 1, 1, PixelFormat(10), {0});
    // Bytes 4 to 7 hold the width little-endian, here 0x7FFFFFFF, and the open refuses it as
    // "Unknown image type".
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F;  // width 2^31 - 1
    std::vector<uint8_t> shortHeader = MakeFakeFile("PNGf", 1, 1, PixelFormat(10), {0});
    // Nine bytes cut the header short, which gives "File truncated".
    shortHeader.resize(9);
    const Case cases[] = {{huge, "Unknown image type"}, {shortHeader, "File truncated"}};
    for (const Case& c : cases) {
        ScopedMessageLog log;
        basalt::IxaFile* file = testfiles::MemoryFile(c.bytes);
        // The decoder comes straight from the png codec, with no detection.
        FormatDecoder* decoder = FindCodecByExtension("png")->NewDecoder(file);
        EXPECT_FALSE(decoder->Open());
        EXPECT_EQ(decoder->GetState(), kFormatFailed);
        // A failed open leaves no image info, no line buffer and exactly one error.
        EXPECT_EQ(decoder->GetImageInfo(), nullptr);
        EXPECT_EQ(decoder->GetLineBuffer(), nullptr);
        EXPECT_EQ(log.Log().errors, std::vector<std::string>{c.message});
        CloseAndDeleteDecoder(&decoder);
        basalt::CloseIxaFile(file);
    }
}

// ---------------------------------------------------------------------------
// Encoder life cycle and writing.

namespace {

// Image info at 72 dots per inch on both axes.
ImageInfo MakeInfo(int32_t width, int32_t height, PixelFormat format) {
    ImageInfo info;
    info.Set(width, height, format, 72, 72);
    return info;
}

}  // namespace

TEST_F(RegistryTest, EncoderConvertsRowsToTheNegotiatedFormat) {
    testfiles::MemorySink sink;
    FormatEncoder* encoder = CreateEncoderForExtension("jpg");
    // jpg negotiates format 22 down to 19.
    ASSERT_TRUE(encoder->Open(sink.Take(), MakeInfo(2, 1, PixelFormat(22))));
    EXPECT_EQ(encoder->GetState(), kFormatOpen);
    EXPECT_TRUE(encoder->GetImageInfo()->GetPixelFormat() == PixelFormat(19));
    // With a height of one, the first row is also the last.
    EXPECT_TRUE(encoder->IsWritingLastRow());
    uint8_t argb[] = {10, 20, 30, 255, 40, 50, 60, 128};  // B G R A
    ScanLine line(2, PixelFormat(22), argb);
    // The row is converted to format 19: B, G, R, A = 10, 20, 30, 255 becomes 30, 20, 10 with the
    // alpha dropped, as the expected file below shows.
    ASSERT_TRUE(encoder->WriteNextLine(line));
    EXPECT_FALSE(encoder->WriteNextLine(line));  // beyond the height
    EXPECT_TRUE(encoder->Close());
    EXPECT_EQ(encoder->GetState(), kFormatClosed);
    EXPECT_TRUE(encoder->Close());  // closing again changes nothing
    DeleteEncoder(&encoder);
    const std::vector<uint8_t> expected = MakeFakeFile("JPEG", 2, 1, PixelFormat(19), {30, 20, 10, 60, 50, 40});
    EXPECT_EQ(sink.Bytes(), expected);
}

TEST_F(RegistryTest, TooLargeImagesAreRefusedOnlyByFormatsWithoutLargeImages) {
    struct Case { const char* extension; bool opens; };
    // A width of 65501 is refused by jpg and tga and accepted by png, tif and bmp. The check after
    // the loop shows that tga still takes 65500.
    for (Case c : {Case{"jpg", false}, Case{"tga", false}, Case{"png", true}, Case{"tif", true}, Case{"bmp", true}}) {
        ScopedMessageLog log;
        testfiles::MemorySink sink;
        FormatEncoder* encoder = CreateEncoderForExtension(c.extension);
        EXPECT_EQ(encoder->Open(sink.Take(), MakeInfo(65501, 10, PixelFormat(20))), c.opens) << c.extension;
        if (!c.opens) {
            EXPECT_EQ(encoder->GetState(), kFormatFailed);
            // After the refused open the encoder holds no file.
            EXPECT_EQ(encoder->GetFile(), nullptr);
            EXPECT_EQ(log.Log().errors, std::vector<std::string>{"Image is too large for image format"});
        }
        EXPECT_FALSE(encoder->Close());  // nothing written
        DeleteEncoder(&encoder);
    }
    testfiles::MemorySink sink;
    FormatEncoder* tga = CreateEncoderForExtension("tga");
    EXPECT_TRUE(tga->Open(sink.Take(), MakeInfo(65500, 1, PixelFormat(20))));
    DeleteEncoder(&tga);
}

namespace {
int s_diskFullCalls = 0;
int s_diskFullYes = 0;
// Counts the calls and answers yes for the first s_diskFullYes of them, then no. Each yes makes
// the encoder try the write again.
bool AnswerDiskFull(const char* text) {
    EXPECT_STREQ(text, "File write error (disk full?)");
    ++s_diskFullCalls;
    return s_diskFullCalls <= s_diskFullYes;
}
}  // namespace

TEST_F(RegistryTest, ShortWritesAskTheDiskFullCallbackBeforeFailing) {
    struct Case { bool installed; int yes; int attempts; };
    // The cases are no callback, a callback that refuses at once, and one that says yes twice.
    // Each yes costs one more write attempt, so there are yes + 1 attempts. An installed callback
    // is called yes + 1 times, the last answer being no.
    for (Case c : {Case{false, 0, 1}, Case{true, 0, 1}, Case{true, 2, 3}}) {
        s_diskFullCalls = 0;
        s_diskFullYes = c.yes;
        SetCodecDiskFullCallback(c.installed ? AnswerDiskFull : nullptr);
        testfiles::FailingFile* file = new testfiles::FailingFile(0);
        FormatEncoder* encoder = CreateEncoderForExtension("png");
        ScopedMessageLog log;
        // The file accepts nothing, so the header write inside Open fails.
        EXPECT_FALSE(encoder->Open(file, MakeInfo(1, 1, PixelFormat(10))));
        EXPECT_EQ(file->WriteAttempts(), c.attempts) << c.yes;
        EXPECT_EQ(s_diskFullCalls, c.installed ? c.yes + 1 : 0);
        EXPECT_TRUE(encoder->HasWriteFailed());
        EXPECT_EQ(encoder->GetState(), kFormatOpen);  // a failed start leaves the encoder open
        // Close fails after the failed write as well.
        EXPECT_FALSE(encoder->Close());
        DeleteEncoder(&encoder);
    }
}

TEST_F(RegistryTest, DiskFullRetryCompletesAShortWrite) {
    s_diskFullCalls = 0;
    s_diskFullYes = 5;
    SetCodecDiskFullCallback(AnswerDiskFull);
    // Takes 10 bytes, then accepts the rest.
    testfiles::FailingFile* file = new testfiles::FailingFile(10, /*thenSucceed=*/true);
    FormatEncoder* encoder = CreateEncoderForExtension("png");
    EXPECT_TRUE(encoder->Open(file, MakeInfo(1, 1, PixelFormat(10))));  // 20-byte header: 10, then the rest
    // One yes from the callback is enough to finish the header.
    EXPECT_EQ(s_diskFullCalls, 1);
    DeleteEncoder(&encoder);
}

TEST_F(RegistryTest, AFailedRowEndsTheEncoder) {
    testfiles::FailingFile* file = new testfiles::FailingFile(20 + 4);  // header and the first row fit
    FormatEncoder* encoder = CreateEncoderForExtension("png");
    ASSERT_TRUE(encoder->Open(file, MakeInfo(4, 3, PixelFormat(10))));
    uint8_t row[4] = {1, 2, 3, 4};
    ScanLine line(4, PixelFormat(10), row);
    EXPECT_TRUE(encoder->WriteNextLine(line));
    ScopedMessageLog log;
    // The second row goes past the 24 bytes. The encoder moves to kFormatFailed, closes its file
    // and reports "File write error".
    EXPECT_FALSE(encoder->WriteNextLine(line));
    EXPECT_EQ(encoder->GetState(), kFormatFailed);
    EXPECT_EQ(encoder->GetFile(), nullptr);  // closed
    EXPECT_EQ(log.Log().errors, std::vector<std::string>{"File write error"});
    // Once the encoder has failed, further writes and Close fail too.
    EXPECT_FALSE(encoder->WriteNextLine(line));
    EXPECT_FALSE(encoder->Close());
    DeleteEncoder(&encoder);
}

TEST_F(RegistryTest, CloseReportsAnIncompleteImage) {
    testfiles::MemorySink sink;
    FormatEncoder* encoder = CreateEncoderForExtension("png");
    ASSERT_TRUE(encoder->Open(sink.Take(), MakeInfo(1, 2, PixelFormat(10))));
    uint8_t pixel = 9;
    ScanLine line(1, PixelFormat(10), &pixel);
    EXPECT_TRUE(encoder->WriteNextLine(line));
    EXPECT_FALSE(encoder->Close());  // one row of two
    DeleteEncoder(&encoder);

    // A line narrower than the image is refused instead of read past its end.
    testfiles::MemorySink other;
    encoder = CreateEncoderForExtension("png");
    ASSERT_TRUE(encoder->Open(other.Take(), MakeInfo(8, 1, PixelFormat(10))));
    ScopedMessageLog log;
    // The one-pixel line given to an eight-pixel image is refused and fails the encoder.
    EXPECT_FALSE(encoder->WriteNextLine(line));
    EXPECT_EQ(encoder->GetState(), kFormatFailed);
    DeleteEncoder(&encoder);
}

TEST_F(RegistryTest, EmbeddingFollowsTheNegotiatedFormat) {
    const std::vector<uint8_t> profile = roundtrip::RgbProfile();
    const uint32_t size = uint32_t(profile.size());

    // Each case sets an RGB profile on an image of the given format and checks that the encoder
    // will embed it after negotiation. jpg, for one, turns 22 into 19.
    struct Case { const char* extension; PixelFormat format; bool embed; };
    // The RGB profile of an ARGB image still fits the RGB format negotiated for it.
    for (Case c : {Case{"jpg", PixelFormat(22), true}, Case{"png", PixelFormat(20), true},
                   Case{"tga", PixelFormat(22), true}}) {
        ImageInfo info = MakeInfo(1, 1, c.format);
        ASSERT_TRUE(info.SetIccProfile(profile.data(), size));
        testfiles::MemorySink sink;
        FormatEncoder* encoder = CreateEncoderForExtension(c.extension);
        ASSERT_TRUE(encoder->Open(sink.Take(), info));
        EXPECT_EQ(encoder->ShouldEmbedIccProfile(), c.embed) << c.extension;
        DeleteEncoder(&encoder);
    }
    // An RGB image written as gray-only output would not carry it.
    const PixelFormat grayOnly[] = {PixelFormat(10)};
    // Against a gray-only list, negotiation gives format 10 for a wanted 20, and the RGB profile
    // does not match an image of format 10.
    EXPECT_TRUE(ChooseClosestPixelFormat(grayOnly, 1, PixelFormat(20)) == PixelFormat(10));
    ImageInfo gray = MakeInfo(1, 1, PixelFormat(10));
    EXPECT_FALSE(gray.ProfileMatchesPixelFormat(profile.data(), size));
}

// ---------------------------------------------------------------------------
// Messages.

TEST(CodecMessagesTest, CodesGoToTheirCallbacks) {
    {
        ScopedMessageLog log;
        // Errors return false and warnings return true. Codes 0 and -1 return true and reach
        // neither list. An error with null text returns false and is not logged, as the lists
        // below show.
        EXPECT_FALSE(ReportCodecMessage(kCodecError, "bad"));
        EXPECT_TRUE(ReportCodecMessage(kCodecWarning, "odd"));
        EXPECT_TRUE(ReportCodecMessage(0, "nothing"));
        EXPECT_TRUE(ReportCodecMessage(-1, "nothing"));
        EXPECT_FALSE(ReportCodecMessage(kCodecError, nullptr));
        EXPECT_FALSE(ReportCodecError("e"));
        EXPECT_TRUE(ReportCodecWarning("w"));
        EXPECT_EQ(log.Log().errors, (std::vector<std::string>{"bad", "e"}));
        EXPECT_EQ(log.Log().warnings, (std::vector<std::string>{"odd", "w"}));

        // Returns the previous setting. While reporting is off, errors still return false but
        // reach no callback.
        const bool old = SetCodecReportingEnabled(false);
        EXPECT_TRUE(old);
        EXPECT_FALSE(ReportCodecError("silenced"));
        SetCodecReportingEnabled(true);
        EXPECT_EQ(log.Log().errors.size(), 2u);
    }
    // Once the log's scope has ended, with no callback installed, an error still returns false.
    EXPECT_FALSE(ReportCodecError("no callback installed"));
}

TEST(CodecMessagesTest, ReversePixelsInBytes) {
    struct Case { uint32_t bits; bool invert; uint8_t in; uint8_t out; };
    // Pixels are reversed inside each byte: 1-bit 0xB0 (10110000) becomes 0x0D (00001101), 2-bit
    // 0x1B (00 01 10 11) becomes 0xE4 (11 10 01 00), and 4-bit 0x12 becomes 0x21. With invert,
    // every bit is then flipped, so 4-bit 0x12 gives 0xDE, the complement of 0x21. Both bytes of
    // the buffer change alike.
    const Case cases[] = {
        {1, false, 0x01, 0x80}, {1, false, 0xB0, 0x0D}, {2, false, 0x1B, 0xE4}, {4, false, 0x12, 0x21},
        {4, true, 0x12, 0xDE},  {1, true, 0xFF, 0x00},  {8, false, 0x12, 0x12},  // 8 bits: untouched
    };
    for (const Case& c : cases) {
        uint8_t data[2] = {c.in, c.in};
        ReversePixelsInBytes(data, 2, c.bits, c.invert);
        EXPECT_EQ(data[0], c.out) << c.bits << " " << int(c.in);
        EXPECT_EQ(data[1], c.out);
    }
}

// ---------------------------------------------------------------------------
// Temporary output file.

class OutputFileTest : public RegistryTest {
protected:
    // Each test starts with a target holding "old", so a test can see that a failed save leaves
    // it.
    void SetUp() override {
        RegistryTest::SetUp();
        m_dir = testfiles::MakeTempDir();
        m_fs = basalt::wxIxaFileSys::New();
        m_target = m_dir + "/out.png";
        testfiles::WriteFileBytes(m_target, {'o', 'l', 'd'});
    }
    void TearDown() override {
        basalt::DeleteFileSys(m_fs);
        testfiles::RemoveTree(m_dir);
        RegistryTest::TearDown();
    }
    // Opens a png encoder on a 2 by 2 gray image and writes rowsToWrite rows of {5, 6}, stopping
    // at the first failure. The encoder is kept in m_lastEncoder for FinishEncoder, and the caller
    // deletes it.
    bool WriteImage(basalt::IxaFile* file, int rowsToWrite) {
        FormatEncoder* encoder = CreateEncoderForExtension("png");
        bool ok = encoder->Open(file, MakeInfo(2, 2, PixelFormat(10)));
        uint8_t row[2] = {5, 6};
        ScanLine line(2, PixelFormat(10), row);
        for (int i = 0; i < rowsToWrite && ok; ++i) ok = encoder->WriteNextLine(line);
        m_lastEncoder = encoder;
        return ok;
    }

    std::string m_dir;
    std::string m_target;
    basalt::FileSys* m_fs = nullptr;
    FormatEncoder* m_lastEncoder = nullptr;
};

TEST_F(OutputFileTest, SuccessReplacesTheTarget) {
    TemporaryOutputFile output(m_fs, m_target.c_str());
    basalt::IxaFile* file = output.Create(MakeTypeCode('8', 'B', 'I', 'M'), MakeTypeCode('P', 'N', 'G', 'f'));
    ASSERT_NE(file, nullptr);
    // The temporary file exists as soon as Create returns.
    const std::string temporary = output.GetTemporaryPath().c_str();
    EXPECT_TRUE(testfiles::FileExists(temporary));
    WriteImage(file, 2);
    // FinishEncoder commits: the target is replaced by the fake PNG that was written, and the
    // temporary file is removed.
    EXPECT_TRUE(output.FinishEncoder(m_lastEncoder));
    DeleteEncoder(&m_lastEncoder);
    EXPECT_TRUE(output.IsCommitted());
    EXPECT_EQ(testfiles::ReadFileBytes(m_target), MakeFakeFile("PNGf", 2, 2, PixelFormat(10), {5, 6, 5, 6}));
    EXPECT_FALSE(testfiles::FileExists(temporary));
}

// Every temporary file gets a name of its own beside the target, so files
// that are already there (another save's, a killed save's) are never taken.
TEST_F(OutputFileTest, TemporaryNamesAreUniqueAndCreatedExclusively) {
    const std::string leftover = m_target + ".part";
    testfiles::WriteFileBytes(leftover, {'x'});
    std::set<std::string> names;
    // Each name is the target, then ".", six characters and ".part" (1 + 6 + 5 = 12 added
    // characters). Each file is created empty, and no name is repeated across the 50 calls.
    for (int i = 0; i < 50; ++i) {
        const std::string path = CreateUniqueTemporaryFile(m_target);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.rfind(m_target + ".", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 5), ".part");
        EXPECT_EQ(path.size(), m_target.size() + 12) << path;
        EXPECT_TRUE(names.insert(path).second) << path;
        EXPECT_TRUE(testfiles::ReadFileBytes(path).empty());
    }
    EXPECT_EQ(testfiles::ReadFileBytes(leftover), (std::vector<uint8_t>{'x'}));
    // A folder that does not exist gives no name, at once.
    EXPECT_TRUE(CreateUniqueTemporaryFile(m_dir + "/missing/out.png").empty());
    // The names are removed here, since no TemporaryOutputFile owns them.
    for (const std::string& path : names) std::remove(path.c_str());
}

TEST_F(OutputFileTest, FailureOrAbortKeepsTheOriginal) {
    struct Case { int rows; bool failingFile; };
    // The cases are one row of two written, no rows written, and a file that fails on the second
    // row. FailingFile(22) takes the 20-byte header and the first 2-byte row.
    for (Case c : {Case{1, false}, Case{0, false}, Case{2, true}}) {
        {
            TemporaryOutputFile output(m_fs, m_target.c_str());
            basalt::IxaFile* file = output.Create(0, 0);
            ASSERT_NE(file, nullptr);
            const std::string temporary = output.GetTemporaryPath().c_str();
            ScopedMessageLog log;
            if (c.failingFile) {
                // The real temporary file is closed and the failing one used in its place, while
                // the temporary file stays on disk for FinishEncoder to remove.
                basalt::CloseIxaFile(file);
                file = new testfiles::FailingFile(22);  // stands in for a full disk
            }
            WriteImage(file, c.rows);
            EXPECT_FALSE(output.FinishEncoder(m_lastEncoder)) << c.rows;
            DeleteEncoder(&m_lastEncoder);
            // Each failure removes the temporary file. Once output has gone out of scope, the
            // target still holds "old".
            EXPECT_FALSE(testfiles::FileExists(temporary));
        }
        EXPECT_EQ(testfiles::ReadFileBytes(m_target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    std::string temporary;
    {
        // Abandoned without finishing: the destructor removes the temporary file.
        TemporaryOutputFile output(m_fs, m_target.c_str());
        // The file is closed without any writing, and the TemporaryOutputFile is never finished.
        basalt::IxaFile* file = output.Create(0, 0);
        basalt::CloseIxaFile(file);
        temporary = output.GetTemporaryPath().c_str();
        EXPECT_TRUE(testfiles::FileExists(temporary));
    }
    EXPECT_FALSE(testfiles::FileExists(temporary));
    EXPECT_EQ(testfiles::ReadFileBytes(m_target), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

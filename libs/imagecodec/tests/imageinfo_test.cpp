// Image information, palettes, ICC profile checks and scan lines.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

#include "basalt/pixelformat.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/metadata.h"
#include "imagecodec/scanline.h"

using basalt::PixelFormat;
using codec::ImageInfo;
using codec::ImagePalette;
using codec::ScanLine;

namespace {

// Takes ownership of the lcms profile handle and returns its serialized bytes, closing the handle
// either way, so callers pass a freshly created profile and never touch it again.
std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer this call only writes the needed byte count into size; the second call
    // then fills a vector of exactly that length.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

std::vector<uint8_t> RgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

std::vector<uint8_t> GrayProfile() {
    // The tone curve is freed only after the profile has been saved and closed, so the profile
    // never outlives the curve it was built from.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    std::vector<uint8_t> bytes = SaveProfile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

std::vector<uint8_t> LabProfile() { return SaveProfile(cmsCreateLab4Profile(nullptr)); }

// A header-only profile (no tags) of a given colour space: enough for the
// colour-space check, which is all that decides.
std::vector<uint8_t> HeaderOnlyProfile(const char space[4]) {
    // 132 bytes: the 128-byte header plus a four-byte tag count, left at zero. The size 132 fits
    // in the low byte of the big-endian field, so only byte 3 is set.
    std::vector<uint8_t> bytes(132, 0);
    bytes[3] = 132;                           // size, big-endian
    bytes[8] = 4;                             // version 4.0
    std::memcpy(&bytes[12], "mntr", 4);      // device class
    std::memcpy(&bytes[16], space, 4);       // colour space
    std::memcpy(&bytes[20], "XYZ ", 4);      // connection space
    std::memcpy(&bytes[36], "acsp", 4);      // signature
    return bytes;                             // tag count 0 at 128
}

}  // namespace

// ComputeRowBytes rounds bits up to whole bytes: 10 pixels × 1 bit = 10 bits → 2 bytes, 9 × 4 = 36
// bits → 5 bytes. A zero or negative width gives 0.
TEST(RowBytes, PackedRowsInBits) {
    struct Case { int64_t width; uint32_t bits; uint64_t bytes; };
    const Case cases[] = {{10, 1, 2}, {3, 24, 9}, {1, 1, 1}, {8, 1, 1}, {9, 4, 5}, {0, 32, 0}, {-5, 8, 0},
                          {1000000, 64, 8000000}};
    for (const Case& c : cases) EXPECT_EQ(codec::ComputeRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;

    // Ten pixels of format 7 take 2 bytes, the same as the 1-bit case in the table.
    ImageInfo info;
    info.Set(10, 1, PixelFormat(7), 72, 72);
    EXPECT_EQ(info.GetRowBytes(), 2u);
    // Three pixels take 9 bytes in format 20 (3 each) and 24 bytes in format 27 (8 each).
    ScanLine line(3, PixelFormat(20));
    EXPECT_EQ(line.GetRowBytes(), 9u);
    EXPECT_EQ(line.GetRowBytesFor(PixelFormat(27)), 24u);
}

TEST(RowBytes, SaneSizeLimits) {
    // Each side is checked alone: it must be positive and at most 1000000, so 1000001 or 2^40 fail
    // whatever the other side is.
    EXPECT_TRUE(codec::IsSaneImageSize(1, 1, 8));
    EXPECT_TRUE(codec::IsSaneImageSize(1000000, 1000000, 64));
    EXPECT_FALSE(codec::IsSaneImageSize(0, 10, 8));
    EXPECT_FALSE(codec::IsSaneImageSize(10, -1, 8));
    EXPECT_FALSE(codec::IsSaneImageSize(1000001, 1, 8));
    EXPECT_FALSE(codec::IsSaneImageSize(int64_t(1) << 40, 1, 8));
    // The whole-image check bounds width × height × bytes: 16384² × 4 = 1 GiB passes, 65535² × 4 ≈
    // 16 GiB fails.
    EXPECT_TRUE(codec::IsSaneWholeImageSize(16384, 16384, 32));   // 1 GiB
    EXPECT_FALSE(codec::IsSaneWholeImageSize(65535, 65535, 32));  // 16 GiB
}

TEST(ImagePaletteTest, EntriesStoreBgrAndZeroFourthByte) {
    // Entries take four bytes each, so 4 entries give 16 bytes. Byte 7 is the fourth byte of entry
    // 1, and SetEntry resets it to zero.
    ImagePalette palette(4);
    EXPECT_EQ(palette.GetByteSize(), 16u);
    palette.GetWritableData()[7] = 0x55;
    palette.SetEntry(1, 10, 20, 30);
    uint8_t bgr[3];
    ASSERT_TRUE(palette.GetEntry(1, bgr));
    EXPECT_EQ(bgr[0], 10);
    EXPECT_EQ(bgr[1], 20);
    EXPECT_EQ(bgr[2], 30);
    EXPECT_EQ(palette.GetData()[7], 0);
    // Out of range: no write, no read past the entries.
    palette.SetEntry(4, 1, 2, 3);
    // A negative index is ignored just like one past the end.
    palette.SetEntry(-1, 1, 2, 3);
    EXPECT_FALSE(palette.GetEntry(4, bgr));
    // A failed GetEntry writes zeros into the output rather than leaving the earlier 10 there.
    EXPECT_EQ(bgr[0], 0);
    uint32_t argb[6];
    // ToArgb fills all 6 requested words even though the palette holds 4. Entry 1 (10, 20, 30)
    // packs as 0xFF1E140A, with the first stored byte lowest. Words past the entries come out
    // opaque black.
    palette.ToArgb(argb, 6);
    EXPECT_EQ(argb[1], 0xFF1E140Au);
    EXPECT_EQ(argb[5], 0xFF000000u);
}

TEST(BasicImageInfoTest, PalettedFormatsGetAFullPalette) {
    struct Case { int id; int entries; };
    // Palette formats get a full table for their depth (2, 4, 16, 256 entries). Formats 10 and 22
    // get none.
    for (Case c : {Case{2, 2}, Case{3, 4}, Case{4, 16}, Case{5, 256}, Case{10, 0}, Case{22, 0}}) {
        codec::BasicImageInfo info;
        info.SetPixelFormat(PixelFormat(c.id));
        if (c.entries) {
            ASSERT_NE(info.GetPalette(), nullptr) << c.id;
            EXPECT_EQ(info.GetPalette()->GetCount(), c.entries);
        } else {
            EXPECT_EQ(info.GetPalette(), nullptr) << c.id;
        }
    }
}

TEST(ImageInfoTest, AssignCopiesThe256PaletteEntries) {
    ImageInfo source;
    source.Set(5, 6, PixelFormat(5), 300, 150);
    // Every entry is distinct, so comparing all 1024 bytes (256 × 4) catches any entry lost or
    // shifted in the copy.
    for (int i = 0; i < 256; ++i) source.GetPalette()->SetEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    source.SetAlphaType(codec::kAlphaUnassociated);

    ImageInfo copy;
    copy = source;
    EXPECT_EQ(copy.GetWidth(), 5);
    EXPECT_EQ(copy.GetHeight(), 6);
    EXPECT_EQ(copy.GetXResolution(), 300);
    EXPECT_EQ(copy.GetYResolution(), 150);
    EXPECT_EQ(copy.GetAlphaType(), codec::kAlphaUnassociated);
    ASSERT_NE(copy.GetPalette(), nullptr);
    // The copy owns its own palette rather than sharing the source's pointer.
    ASSERT_NE(copy.GetPalette(), source.GetPalette());
    EXPECT_EQ(0, std::memcmp(copy.GetPalette()->GetData(), source.GetPalette()->GetData(), 1024));

    // Self-assignment must neither free nor clear the palette before reading it.
    copy = copy;  // self-assignment changes nothing
    EXPECT_EQ(0, std::memcmp(copy.GetPalette()->GetData(), source.GetPalette()->GetData(), 1024));
    ImageInfo constructed(source);
    EXPECT_EQ(0, std::memcmp(constructed.GetPalette()->GetData(), source.GetPalette()->GetData(), 1024));
}

TEST(ImageInfoTest, ProfilesAreKeptOnlyForMatchingColourModels) {
    const std::vector<uint8_t> rgb = RgbProfile();
    const std::vector<uint8_t> gray = GrayProfile();
    const std::vector<uint8_t> lab = LabProfile();
    const std::vector<uint8_t> cmyk = HeaderOnlyProfile("CMYK");
    const std::vector<uint8_t> cmy = HeaderOnlyProfile("CMY ");
    const std::vector<uint8_t> hsv = HeaderOnlyProfile("HSV ");
    std::vector<uint8_t> garbage(200, 0x5A);

    // kept says whether the profile should survive the colour-space check for that format.
    struct Case { const std::vector<uint8_t>* profile; PixelFormat format; bool kept; };
    const Case cases[] = {
        {&rgb, PixelFormat(10), false},  {&rgb, PixelFormat(19), true},   {&rgb, PixelFormat(20), true},
        {&rgb, PixelFormat(22), true},   {&rgb, PixelFormat(25), true},   {&rgb, PixelFormat(23), false},
        {&gray, PixelFormat(10), true},  {&gray, PixelFormat(12), true},  {&gray, PixelFormat(20), false},
        {&lab, codec::PixelFormatLab8, true}, {&lab, codec::PixelFormatLab16, true}, {&lab, PixelFormat(20), false},
        {&cmyk, PixelFormat(23), true},  {&cmyk, basalt::PixelFormatCmyk8, true}, {&cmyk, PixelFormat(20), false},
        {&cmy, PixelFormat(28), true},   {&hsv, PixelFormat(20), false},  {&garbage, PixelFormat(20), false},
    };
    for (const Case& c : cases) {
        ImageInfo info;
        info.Set(1, 1, c.format, 72, 72);
        // SetIccProfile returns true even when it drops the profile, garbage included, so only
        // GetIccProfile shows whether it was kept.
        EXPECT_TRUE(info.SetIccProfile(c.profile->data(), uint32_t(c.profile->size()), "mine"));
        EXPECT_EQ(info.GetIccProfile() != nullptr, c.kept) << "format key " << c.format.GetKey();
        if (c.kept) {
            // A kept profile is stored byte for byte as given.
            EXPECT_EQ(info.GetIccSize(), c.profile->size());
            EXPECT_EQ(0, std::memcmp(info.GetIccData(), c.profile->data(), c.profile->size()));
        }
    }
}

TEST(ImageInfoTest, ProfileNamesAndEmptyProfiles) {
    const std::vector<uint8_t> rgb = RgbProfile();
    ImageInfo info;
    info.Set(2, 2, PixelFormat(20), 72, 72);
    // An empty name is replaced by the default "ICC Color Profile".
    ASSERT_TRUE(info.SetIccProfile(rgb.data(), uint32_t(rgb.size()), ""));
    EXPECT_TRUE(info.GetIccProfileName() == "ICC Color Profile");
    ASSERT_TRUE(info.SetIccProfile(rgb.data(), uint32_t(rgb.size()), "Camera RGB"));
    EXPECT_TRUE(info.GetIccProfileName() == "Camera RGB");

    // Size 0 or no bytes keep the attached profile.
    EXPECT_TRUE(info.SetIccProfile(rgb.data(), 0, "x"));
    // A null pointer with a nonzero size is treated like size 0: the earlier profile and its name
    // stay.
    EXPECT_TRUE(info.SetIccProfile(nullptr, 100, "x"));
    ASSERT_NE(info.GetIccProfile(), nullptr);
    EXPECT_TRUE(info.GetIccProfileName() == "Camera RGB");

    // A copy always carries the name "ICC Profile".
    ImageInfo copy(info);
    ASSERT_NE(copy.GetIccProfile(), nullptr);
    EXPECT_TRUE(copy.GetIccProfileName() == "ICC Profile");
}

TEST(ImageInfoTest, CopyExtrasRechecksTheProfileForTheReceivingFormat) {
    const std::vector<uint8_t> rgb = RgbProfile();
    const uint8_t resources[] = {'8', 'B', 'I', 'M', 3, 0xED, 0, 0, 0, 0, 0, 0};
    ImageInfo source;
    source.Set(4, 4, PixelFormat(20), 72, 72);
    source.SetIccProfile(rgb.data(), uint32_t(rgb.size()));
    source.SetResourceBlock(resources, sizeof resources);
    source.SetAlphaType(codec::kAlphaAssociated);

    ImageInfo gray;
    gray.Set(4, 4, PixelFormat(10), 72, 72);
    // CopyExtras rechecks the profile against this info's own format: format 10 drops the sRGB
    // profile, while alpha type and resource block are still copied.
    gray.CopyExtras(source);
    EXPECT_EQ(gray.GetIccProfile(), nullptr);
    EXPECT_EQ(gray.GetAlphaType(), codec::kAlphaAssociated);
    ASSERT_NE(gray.GetResourceBlock(), nullptr);
    EXPECT_EQ(gray.GetResourceBlock()->GetSize(), sizeof resources);
    EXPECT_EQ(0, std::memcmp(gray.GetResourceBlock()->GetData(), resources, sizeof resources));

    ImageInfo argb;
    argb.Set(4, 4, PixelFormat(22), 72, 72);
    argb.CopyExtras(source);
    EXPECT_NE(argb.GetIccProfile(), nullptr);
    // Copying extras from itself keeps the profile and the resource block.
    argb.CopyExtras(argb);  // copying from itself keeps everything
    EXPECT_NE(argb.GetIccProfile(), nullptr);
    EXPECT_NE(argb.GetResourceBlock(), nullptr);
}

TEST(ImageInfoTest, MetadataIsCopiedNotShared) {
    ImageInfo info;
    EXPECT_FALSE(info.HasMetadata());
    codec::qvMetadata* empty = codec::NewMetadata();
    // SetMetadata stores its own copy, as the differing pointer shows, so the caller still owns
    // and deletes `empty`.
    info.SetMetadata(empty);
    ASSERT_NE(info.GetMetadata(), nullptr);
    EXPECT_NE(info.GetMetadata(), empty);
    EXPECT_FALSE(info.HasMetadata());  // present but holding nothing
    delete empty;
    codec::qvMetadata* kept = info.GetMetadata();
    // Passing null leaves the held metadata object in place.
    info.SetMetadata(nullptr);
    EXPECT_EQ(info.GetMetadata(), kept);
    // Copy construction gives the new info a metadata object of its own.
    ImageInfo copy(info);
    EXPECT_NE(copy.GetMetadata(), nullptr);
    EXPECT_NE(copy.GetMetadata(), info.GetMetadata());
}

TEST(ScanLineTest, ConvertingToTheOwnFormatChangesNothing) {
    ScanLine line(4, PixelFormat(20));
    ASSERT_TRUE(line.OwnsData());
    uint8_t* data = line.GetWritableData();
    for (int i = 0; i < 12; ++i) data[i] = uint8_t(i * 7);
    // Converting to the line's own format keeps the same buffer and bytes.
    line.ConvertTo(PixelFormat(20));
    EXPECT_EQ(line.GetWritableData(), data);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(line.GetData()[i], i * 7);
}

TEST(ScanLineTest, PalettedLineExpandsThroughItsPalette) {
    ImagePalette palette(4);
    palette.SetEntry(0, 0, 0, 0);
    palette.SetEntry(1, 255, 0, 0);    // blue
    palette.SetEntry(2, 0, 255, 0);    // green
    palette.SetEntry(3, 0, 0, 255);    // red
    // The palette is passed in, the data is not, so the line allocates its own row. SetEntry's
    // arguments land as B, G, R bytes, which is why (255, 0, 0) is blue.
    ScanLine line(4, PixelFormat(3), nullptr, &palette);
    // 2-bit indexes, first pixel in the lowest bits: 3, 2, 1, 0.
    line.GetWritableData()[0] = uint8_t(3 | (2 << 2) | (1 << 4) | (0 << 6));
    ASSERT_NE(line.GetPalette(), nullptr);
    // After conversion to format 20 the line holds direct colour and no longer refers to the
    // palette.
    line.ConvertTo(PixelFormat(20));
    EXPECT_EQ(line.GetPalette(), nullptr);
    EXPECT_TRUE(line.GetPixelFormat() == PixelFormat(20));
    // Traced: index 3 → 0,0,255; index 2 → 0,255,0; index 1 → 255,0,0; index 0 → 0,0,0.
    const uint8_t expected[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};  // bytes B, G, R
    ASSERT_NE(line.GetData(), nullptr);
    EXPECT_EQ(0, std::memcmp(line.GetData(), expected, sizeof expected));
}

TEST(ScanLineTest, IndexesBeyondASmallPaletteReadAsBlack) {
    ImagePalette palette(2);
    palette.SetEntry(0, 255, 255, 255);
    palette.SetEntry(1, 255, 255, 255);
    uint8_t indexes[2] = {0, 200};
    // Given foreign bytes, the line does not own its data. Index 200 is past the two entries and
    // converts to black.
    ScanLine line(2, PixelFormat(5), indexes, &palette);
    EXPECT_FALSE(line.OwnsData());
    line.ConvertTo(PixelFormat(20));
    const uint8_t expected[] = {255, 255, 255, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(line.GetData(), expected, sizeof expected));
    EXPECT_EQ(indexes[1], 200);  // the foreign bytes stay as they were
}

TEST(ScanLineTest, ConvertingCopyLeavesTheSourceAlone) {
    uint8_t rgb[] = {10, 20, 30, 40, 50, 60};  // two pixels, bytes B, G, R
    ScanLine source(2, PixelFormat(20), rgb);
    // Each 8-bit channel becomes 16 bits by multiplying by 257, so 255 maps to 65535 exactly.
    ScanLine copy(source, PixelFormat(25));
    ASSERT_TRUE(copy.OwnsData());
    EXPECT_TRUE(copy.GetPixelFormat() == PixelFormat(25));
    const uint16_t* words = reinterpret_cast<const uint16_t*>(copy.GetData());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], rgb[i] * 257);
    // The copy still gets its own buffer, as the differing pointers show.
    ScanLine same(source, PixelFormat(0));  // format 0: a plain copy
    EXPECT_TRUE(same.GetPixelFormat() == PixelFormat(20));
    EXPECT_NE(same.GetData(), source.GetData());
    EXPECT_EQ(0, std::memcmp(same.GetData(), rgb, 6));
}

TEST(ScanLineTest, AttachDataFreesOwnedRowAndPointsAtForeignBytes) {
    ScanLine line(2, PixelFormat(10));
    EXPECT_TRUE(line.OwnsData());
    uint8_t row[2] = {1, 2};
    // AttachData gives up the owned row and points at the caller's bytes without taking ownership.
    // Clear then zeroes those bytes in place.
    line.AttachData(row);
    EXPECT_FALSE(line.OwnsData());
    EXPECT_EQ(line.GetData(), row);
    line.Clear();
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0);
}

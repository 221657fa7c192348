/*
 * Tests whether ConvertPixelLine, once SetIccProfile has set a profile, produces what Little CMS
 * itself makes of the same pixels converted to sRGB, and whether it copies them unchanged when the
 * profile flag is off. The helpers build small profiles with Little CMS, save them to memory and
 * compute a reference transform to compare against. The profile and its transform cache are shared
 * by the whole process, so the fixture clears the profile before and after each test.
 * GetColorTransformBuildCount shows when a new transform is built and when a cached one is reused.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "basalt/colorengine.h"
#include "basalt/pixelconvert.h"
#include "basalt/threadlock.h"

using namespace basalt;

namespace {

// The profile's bytes; the profile is closed.
std::vector<uint8_t> SaveAndCloseProfile(cmsHPROFILE profile)
{
    // The first call has a null buffer and only writes the needed size; the second call fills a
    // vector of exactly that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> data(size);
    cmsSaveProfileToMem(profile, data.data(), &size);
    // The caller's profile handle is closed here and must not be used after this call.
    cmsCloseProfile(profile);
    return data;
}

// An RGB profile with Adobe RGB (1998) primaries, D65 white and the given gamma.
std::vector<uint8_t> MakeRgbProfile(double gamma)
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return SaveAndCloseProfile(profile);
}

std::vector<uint8_t> MakeGrayProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    // This is a single-channel profile; a later test uses it where RGB pixels need an RGB profile.
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return SaveAndCloseProfile(profile);
}

// What Little CMS itself makes of RGB bytes in the profile, as sRGB.
std::vector<uint8_t> LcmsReference(const std::vector<uint8_t>& profileData, const std::vector<uint8_t>& rgb)
{
    cmsHPROFILE input = cmsOpenProfileFromMem(profileData.data(), static_cast<cmsUInt32Number>(profileData.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The engine's output must come within 1 of these bytes, so the reference is a perceptual
    // 8-bit RGB to sRGB transform.
    cmsHTRANSFORM transform = cmsCreateTransform(input, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> out(rgb.size());
    // Three bytes make a pixel: kSamples' 18 bytes are 6 pixels.
    cmsDoTransform(transform, rgb.data(), out.data(), static_cast<cmsUInt32Number>(rgb.size() / 3));
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(input);
    return out;
}

// Six three-byte pixels, including saturated channels and a mid grey, so that a real profile
// visibly moves some of the bytes.
const std::vector<uint8_t> kSamples = {40, 160, 90, 255, 0, 0, 0, 255, 0, 12, 34, 200, 128, 128, 128, 250, 240, 10};

class ColorEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLcmsErrorsIgnored();
        // Every test starts with no profile, whatever an earlier test left set.
        SetIccProfile(nullptr, 0);
    }
    void TearDown() override { SetIccProfile(nullptr, 0); }

    static std::vector<uint8_t> Convert(const PixelFormat& from, const std::vector<uint8_t>& src, const PixelFormat& to,
                                        int n, bool profile = true)
    {
        // The 0xCD fill makes any byte the conversion never writes show up as a mismatch instead
        // of passing as zero.
        std::vector<uint8_t> out(to.GetBytesPerPixel() * n, 0xCD);
        ConvertPixelLine(from, src.data(), out.data(), to, true, n, true, profile);
        return out;
    }
};

TEST_F(ColorEngine, EmbeddedProfileLandsWhereLittleCmsPutsIt)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    ASSERT_TRUE(SetIccProfile(adobe.data(), adobe.size()));
    const int n = static_cast<int>(kSamples.size() / 3);
    // With n = 18 / 3 = 6, the whole of kSamples is converted in place of format 19 to itself.
    const std::vector<uint8_t> converted = Convert(PixelFormat(19), kSamples, PixelFormat(19), n);
    const std::vector<uint8_t> reference = LcmsReference(adobe, kSamples);
    int moved = 0;
    for (size_t i = 0; i < kSamples.size(); ++i) {
        EXPECT_NEAR(converted[i], reference[i], 1) << i;
        // A byte counts as moved only if it differs from its input by more than 8. At least 3 must
        // move, so an identity copy can't pass just because the tolerance is 1.
        moved += std::abs(int(converted[i]) - int(kSamples[i])) > 8;
    }
    EXPECT_GE(moved, 3);  // the profile really acts: Adobe greens are not sRGB greens

    // Without the profile flag the same line is a plain copy.
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(19), n, false), kSamples);
}

TEST_F(ColorEngine, AlphaTravelsAlongAndMissingAlphaIsOpaque)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    SetIccProfile(adobe.data(), adobe.size());
    // Two four-byte pixels whose alpha bytes 0x42 and 0x99 differ, so each pixel's alpha must stay
    // with that pixel.
    const std::vector<uint8_t> bgra = {90, 160, 40, 0x42, 0, 0, 255, 0x99};  // B, G, R, A
    const std::vector<uint8_t> out = Convert(PixelFormat(22), bgra, PixelFormat(22), 2);
    const std::vector<uint8_t> reference = LcmsReference(adobe, {40, 160, 90, 255, 0, 0});
    // In this order the red byte is at index 2 and blue at index 0, so they are compared crosswise
    // with the reference's R and B.
    EXPECT_NEAR(out[2], reference[0], 1);
    EXPECT_NEAR(out[0], reference[2], 1);
    EXPECT_EQ(out[3], 0x42);
    EXPECT_EQ(out[7], 0x99);

    const std::vector<uint8_t> rgb = {40, 160, 90};
    const std::vector<uint8_t> withAlpha = Convert(PixelFormat(19), rgb, PixelFormat(22), 1);
    EXPECT_NEAR(withAlpha[2], reference[0], 1);
    // The source has no alpha, so the fourth destination byte must come out 0xFF.
    EXPECT_EQ(withAlpha[3], 0xFF);
}

TEST_F(ColorEngine, OneTransformServesLinesWithTheSameWords)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    SetIccProfile(adobe.data(), adobe.size());
    // Earlier tests have already built transforms, so only the growth from this baseline is
    // checked.
    const uint64_t start = GetColorTransformBuildCount();
    Convert(PixelFormat(19), kSamples, PixelFormat(19), 6);
    Convert(PixelFormat(19), kSamples, PixelFormat(19), 6);
    EXPECT_EQ(GetColorTransformBuildCount(), start + 1);
    // Only the destination format differs, and that alone needs a second transform.
    Convert(PixelFormat(19), kSamples, PixelFormat(20), 6);
    EXPECT_EQ(GetColorTransformBuildCount(), start + 2);
    Convert(PixelFormat(19), kSamples, PixelFormat(22), 6, false);  // no profile, no transform
    EXPECT_EQ(GetColorTransformBuildCount(), start + 2);
    SetIccProfile(adobe.data(), adobe.size());  // setting a profile drops the cache
    // This format pair had a transform before the reset, yet it is built again, raising the count
    // to start + 3.
    Convert(PixelFormat(19), kSamples, PixelFormat(20), 6);
    EXPECT_EQ(GetColorTransformBuildCount(), start + 3);
}

TEST_F(ColorEngine, CacheFollowsTheProfileContentNotItsAddress)
{
    std::vector<uint8_t> data = MakeRgbProfile(2.2);
    const std::vector<uint8_t> flatter = MakeRgbProfile(1.0);
    // The sizes must match, so that memcpy can rewrite the same block without moving it.
    ASSERT_EQ(data.size(), flatter.size());
    SetIccProfile(data.data(), data.size());
    const std::vector<uint8_t> first = Convert(PixelFormat(19), kSamples, PixelFormat(19), 6);
    // Same address and same bytes: no change is reported.
    EXPECT_FALSE(SetIccProfile(data.data(), data.size()));
    std::memcpy(data.data(), flatter.data(), data.size());  // same block, other bytes
    // Same address but other bytes: a change is reported, so the engine compares content and not
    // the pointer.
    EXPECT_TRUE(SetIccProfile(data.data(), data.size()));
    const std::vector<uint8_t> second = Convert(PixelFormat(19), kSamples, PixelFormat(19), 6);
    EXPECT_EQ(second, LcmsReference(flatter, kSamples));
    EXPECT_NE(first, second);
}

TEST_F(ColorEngine, TheProfileOutlivesTheCallersData)
{
    // The profile bytes are freed before any conversion runs. The result must still match a
    // reference taken from a copy, so the engine keeps its own bytes.
    auto data = std::make_unique<std::vector<uint8_t>>(MakeRgbProfile(2.2));
    const std::vector<uint8_t> copy = *data;
    SetIccProfile(data->data(), data->size());
    data.reset();
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(19), 6), LcmsReference(copy, kSamples));
}

TEST_F(ColorEngine, ProfilesThatCannotServeFallBackToThePlainConversion)
{
    // The conversion with the profile flag off is the baseline every failing profile must fall
    // back to.
    const std::vector<uint8_t> plain = Convert(PixelFormat(19), kSamples, PixelFormat(22), 6, false);
    const std::vector<uint8_t> gray = MakeGrayProfile();
    SetIccProfile(gray.data(), gray.size());  // a gray profile for RGB pixels
    const uint64_t start = GetColorTransformBuildCount();
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(22), 6), plain);
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(22), 6), plain);
    // The gray profile costs one build attempt; the second line reuses the remembered failure and
    // does not try again.
    EXPECT_EQ(GetColorTransformBuildCount(), start + 1);  // the failure is remembered

    std::vector<uint8_t> garbage(600, 0x5A);
    // 600 bytes of 0x5A are new content, so a change is reported even though they do not form a
    // profile.
    EXPECT_TRUE(SetIccProfile(garbage.data(), garbage.size()));
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(22), 6), plain);
    // The count stays at start + 1, so these bytes cause no build attempt.
    EXPECT_EQ(GetColorTransformBuildCount(), start + 1);
}

TEST_F(ColorEngine, SetIccProfileReportsChanges)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    // There is no profile yet, so clearing it again is no change.
    EXPECT_FALSE(SetIccProfile(nullptr, 0));
    EXPECT_TRUE(SetIccProfile(adobe.data(), adobe.size()));
    EXPECT_FALSE(SetIccProfile(adobe.data(), adobe.size()));
    // One byte shorter is different content, and that counts as a change.
    EXPECT_TRUE(SetIccProfile(adobe.data(), adobe.size() - 1));
    EXPECT_TRUE(SetIccProfile(nullptr, 0));
}

TEST_F(ColorEngine, LabGoesThroughTheBuiltInLabProfile)
{
    const std::vector<uint8_t> lab = {255, 128, 128, 0, 128, 128, 128, 128, 128};
    // The profile flag is off, so the colour change here comes from the Lab path alone and not
    // from any embedded profile.
    const std::vector<uint8_t> rgb = Convert(PixelFormat::FromLcmsType(0xA0019), lab, PixelFormat(19), 3, false);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(rgb[c], 250) << c;
        EXPECT_LE(rgb[3 + c], 3) << c;
        EXPECT_NEAR(rgb[6 + c], 119, 4) << c;  // L* 50 is sRGB 119
    }
}

TEST_F(ColorEngine, WideSamplesAreNarrowedBeforeTheTransform)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    SetIccProfile(adobe.data(), adobe.size());
    std::vector<uint8_t> deep(6 * 2), wide(6 * 4);
    for (size_t i = 0; i < 6; ++i) {
        // The 8-bit sample times 257, plus 17 in the low bits, e.g. 40 gives 10297.
        const uint16_t v = static_cast<uint16_t>(kSamples[i] * 257 + 17);
        std::memcpy(&deep[2 * i], &v, 2);
        // The 16-bit value goes into the upper half and 0xBEEF into the lower half. The result
        // must equal the 16-bit run, so the lower half has to be dropped.
        const uint32_t w = uint32_t(v) << 16 | 0xBEEF;
        std::memcpy(&wide[4 * i], &w, 4);
    }
    EXPECT_EQ(Convert(PixelFormat::FromLcmsType(0x4001C), wide, PixelFormat(19), 2),
              Convert(PixelFormat(24), deep, PixelFormat(19), 2));
    // And a wide destination gets the 16-bit result spread over its bytes.
    const std::vector<uint8_t> out = Convert(PixelFormat(24), deep, PixelFormat::FromLcmsType(0x4001C), 2);
    const std::vector<uint8_t> out16 = Convert(PixelFormat(24), deep, PixelFormat(24), 2);
    for (int i = 0; i < 6; ++i) {
        // Each 16-bit result's two bytes must sit in the upper two bytes of its four-byte slot, in
        // the same order; the lower two are not checked.
        EXPECT_EQ(out[4 * i + 3], out16[2 * i + 1]);
        EXPECT_EQ(out[4 * i + 2], out16[2 * i]);
    }
}

TEST_F(ColorEngine, EveryPairThroughTheProfileStaysInsideItsLines)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    SetIccProfile(adobe.data(), adobe.size());
    std::vector<PixelFormat> formats;
    // All formats with ids 0 to 28, plus the Little CMS type words below, are converted in every
    // pairing.
    for (int id = 0; id < 29; ++id)
        formats.emplace_back(id);
    for (uint32_t word : {0x60021u, 0x60022u, 0xA0019u, 0x3000Au, 0x4009Au, 0x44499u | 1u << 12, 0x4001Bu, 0x4009Cu,
                          0x40018u, 0x40019u | 1u << 13})
        formats.push_back(PixelFormat::FromLcmsType(word));
    std::mt19937 random(5);
    for (const PixelFormat& from : formats)
        for (const PixelFormat& to : formats)
            for (int n : {1, 5}) {
                // Bits per pixel times pixel count, rounded up to whole bytes: e.g. 4 bits for 5
                // pixels is (20 + 7) / 8 = 3 bytes.
                const uint64_t srcSize = (uint64_t(from.GetBitsPerPixel()) * n + 7) / 8;
                const uint64_t dstSize = (uint64_t(to.GetBitsPerPixel()) * n + 7) / 8;
                // The buffers are exactly one line long, so a read or write past them falls
                // outside the allocation, where a memory checker can see it.
                std::unique_ptr<uint8_t[]> src(new uint8_t[srcSize]), dst(new uint8_t[dstSize]);
                for (uint64_t i = 0; i < srcSize; ++i)
                    src[i] = static_cast<uint8_t>(random());
                // Nothing is asserted: the test only requires that each pairing runs within its
                // buffers.
                ConvertPixelLine(from, src.get(), dst.get(), to, true, n, true, true);
            }
}

TEST_F(ColorEngine, ConcurrentLinesAndProfileChanges)
{
    // Threading is enabled before any worker starts.
    EnableThreading();
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    const std::vector<uint8_t> withProfile = LcmsReference(adobe, kSamples);
    std::atomic<bool> wrong{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                std::vector<uint8_t> out(kSamples.size());
                ConvertPixelLine(PixelFormat(19), kSamples.data(), out.data(), PixelFormat(19), true, 6, true, true);
                // Every line must be either the plain copy or the fully profiled result; a mix of
                // the two sets the flag.
                if (out != kSamples && out != withProfile)
                    wrong = true;
            }
        });
    // The main thread sets and clears the profile 200 times while the four workers each convert
    // 300 lines.
    for (int i = 0; i < 200; ++i) {
        SetIccProfile(adobe.data(), adobe.size());
        SetIccProfile(nullptr, 0);
    }
    for (auto& w : workers)
        w.join();
    EXPECT_FALSE(wrong);
}

TEST_F(ColorEngine, ReleaseAndReuse)
{
    const std::vector<uint8_t> adobe = MakeRgbProfile(2.2);
    SetIccProfile(adobe.data(), adobe.size());
    Convert(PixelFormat(19), kSamples, PixelFormat(19), 6);
    ReleaseColorEngine();
    // After the release, no profile is left, so the line is copied unchanged.
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(19), 6), kSamples);  // no profile any more
    SetIccProfile(adobe.data(), adobe.size());
    // The engine can be used again after a release: a new profile gives the reference result.
    EXPECT_EQ(Convert(PixelFormat(19), kSamples, PixelFormat(19), 6), LcmsReference(adobe, kSamples));
}

}  // namespace

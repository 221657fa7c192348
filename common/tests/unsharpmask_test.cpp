// The unsharp-mask post-process: kernel sizes, flat regions, short
// rectangles, row timing, halo limits, noise and a double-precision
// reference.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/prng.h"
#include "common/unsharpmask.h"
#include "support/memoryaccessor.h"
#include "support/testphoto.h"

namespace {

// Feeds every row of source to a post-process on out and finishes it.
void Feed(UnsharpMaskPostProcess& usm, MemoryAccessor& source, MemoryAccessor& out, int threads = 1)
{
    // The row buffer is sized in the output's format but filled from source, so callers give both
    // accessors the same pixel format. The thread count is set before Prepare.
    usm.SetThreadCount(threads);
    const int w = source.GetWidth(), h = source.GetHeight();
    // The rectangle reads as x, y, width, height, here the whole picture. ProcessLine then gets
    // absolute row numbers from top to bottom.
    usm.Prepare({0, 0, w, h}, out.GetPixelFormat());
    std::vector<uint8_t> row(static_cast<size_t>(w) * out.GetPixelFormat().GetBytesPerPixel());
    for (int y = 0; y < h; ++y) {
        source.ReadPixels(0, y, w, row.data(), nullptr);
        usm.ProcessLine(y, w, row.data());
    }
    // Finish is always called last, so rows the filter still holds back are written before the
    // output is checked.
    usm.Finish();
}

// Noise, edges and gradients over the whole range, the same on every machine.
void FillPicture(MemoryAccessor& picture)
{
    // A fixed seed gives the same picture on every run. The stored hashes in
    // GivesTheBytesItAlwaysGave depend on it.
    basalt::Prng prng(783);
    // Full scale is 65535 for formats deeper than 8 bits and 255 otherwise.
    const int full = picture.GetPixelFormat().GetBitsPerChannel() > 8 ? 65535 : 255;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            for (int c = 0; c < picture.SamplesPerPixel(); ++c) {
                // For example x=8, y=3, c=1: (2+1+1)%3=1, so 20000+4000+900=24900 plus noise. In
                // 8-bit that scales to 24900*255/65535=96. The 64-bit product avoids int overflow,
                // since 65535*65535 exceeds INT_MAX.
                const int v = ((x / 4 + y / 3 + c) % 3) * 20000 + x * 500 + y * 300 + prng.NextInt(-4000, 4001);
                picture.Set(x, y, c, static_cast<int>(int64_t{std::clamp(v, 0, 65535)} * full / 65535));
            }
}

// A 64-bit FNV-1a fingerprint of the output bytes, so a whole picture can be compared with one
// stored number.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// Any change to the filter's arithmetic changes these hashes. Each case must also give the same
// bytes on 1, 2 and 8 threads, so banding may not change a single sample.
TEST(UnsharpMask, GivesTheBytesItAlwaysGave)
{
    struct Case {
        int format;
        double intensity, radius, noise;
        uint64_t hash;
    };
    const Case cases[] = {
        {basalt::PixelFormatRgb48, 0.75, 1.875, 0.0, 0x05e045c9199cfffbull},
        {basalt::PixelFormatRgb48, 2.0, 3.0, 0.0, 0x1d718e1970be7992ull},
        {basalt::PixelFormatRgb48, 1.0, 1.0, 0.3, 0x20ead76c3d0fc679ull},
        {basalt::PixelFormatRgb24, 0.75, 1.875, 0.0, 0xcd0a94b5ad55595dull},
        {basalt::PixelFormatRgb24, 5.0, 2.5, 0.2, 0x304a0e9f3e4be630ull},
        {basalt::PixelFormatArgb64, 1.5, 2.0, 0.0, 0x02527176d1907911ull},
    };
    for (const Case& c : cases)
        for (int threads : {1, 2, 8}) {
            // Odd sizes like 57 x 23 keep rows and bands from dividing evenly.
            MemoryAccessor source(57, 23, c.format), out(57, 23, c.format);
            FillPicture(source);
            UnsharpMaskPostProcess usm(&out);
            usm.SetIntensity(c.intensity);
            usm.SetRadius(c.radius);
            usm.SetNoise(c.noise);
            Feed(usm, source, out, threads);
            EXPECT_EQ(Fnv1a(out.Data()), c.hash) << c.format << " " << c.intensity << " " << c.radius << " on "
                                                 << threads << " threads";
            // Every one of the 23 rows must be written exactly once.
            EXPECT_EQ(out.WrittenRows().size(), 23u);
        }
}

TEST(UnsharpMask, KernelSizeFollowsTheRadius)
{
    struct Case {
        double radius, intensity;
        bool active;
        int r;
    };
    // The half size here matches static_cast<int>(radius + 0.99) from the reference test: 1.875
    // gives 2, 0.5 gives 1 and 3.5 gives 4.
    const Case cases[] = {
        {1.875, 0.75, true, 2},  // the kernel methods' 2.5 x 0.75
        {1.0, 1.0, true, 1},
        {0.5, 1.0, true, 1},
        {2.5, 1.0, true, 3},
        {3.5, 3.0, true, 4},
        {0.005, 1.0, false, 0},  // too small a radius
        {2.5, 0.005, false, 0},  // too small an intensity
    };
    for (const Case& c : cases) {
        MemoryAccessor out(8, 12);
        UnsharpMaskPostProcess usm(&out);
        usm.SetRadius(c.radius);
        usm.SetIntensity(c.intensity);
        usm.Prepare({0, 0, 8, 12}, out.GetPixelFormat());
        // With a tiny radius or intensity the filter reports itself inactive, and no kernel is
        // checked.
        EXPECT_EQ(usm.IsActive(), c.active) << c.radius;
        if (!c.active)
            continue;
        EXPECT_EQ(usm.GetHalfSize(), c.r) << c.radius;
        EXPECT_EQ(usm.GetSize(), 2 * c.r + 1) << c.radius;
        // The reported intensity is the centre gain, one more than what was set. The reference
        // test adds the same intensity + 1 to its centre weight.
        EXPECT_DOUBLE_EQ(usm.GetIntensity(), c.intensity + 1.0);
        int sum = 0;
        for (int w : usm.GetWeights())
            sum += w;
        // The weights are fixed point with 4096 as one. This is the 12-bit scale that the shift in
        // the halo test also uses.
        EXPECT_EQ(sum, 4096) << c.radius;
    }
}

// On a flat picture the blur equals the input, so sharpening must add nothing. The 65535 level
// also checks that the top of the range is not clipped. For 8-bit the levels are shifted, for
// example 30000>>8=117 and 65535>>8=255.
TEST(UnsharpMask, FlatImageStaysFlat)
{
    for (int format : {basalt::PixelFormatRgb48, basalt::PixelFormatRgb24})
        for (double intensity : {0.75, 2.0, 5.0})
            for (int level : {0, 1000, 30000, 65535}) {
                const bool deep = format == basalt::PixelFormatRgb48;
                const int value = deep ? level : level >> 8;
                MemoryAccessor source(20, 9, format), out(20, 9, format);
                source.Fill(value);
                UnsharpMaskPostProcess usm(&out);
                usm.SetIntensity(intensity);
                usm.SetRadius(2.0);
                Feed(usm, source, out);
                EXPECT_EQ(out.Data(), source.Data()) << intensity << " " << value;
            }
}

// With r = 2, rectangles of one or two rows must come back unchanged. Three rows are sharpened.
TEST(UnsharpMask, RectangleOfRRowsOrFewerPassesUnsharpened)
{
    auto photo = LoadTestPhoto(16, 3);
    for (int height : {1, 2, 3}) {
        MemoryAccessor source(16, height), out(16, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c)
                    source.Set(x, y, c, photo->Get(x, y, c));
        UnsharpMaskPostProcess usm(&out);
        usm.SetIntensity(1.0);
        usm.SetRadius(1.875);  // r = 2
        Feed(usm, source, out);
        // Even an unsharpened rectangle must write every row.
        EXPECT_EQ(static_cast<int>(out.WrittenRows().size()), height);
        if (height <= 2)
            EXPECT_EQ(out.Data(), source.Data()) << height;
        else
            EXPECT_NE(out.Data(), source.Data()) << "r + 1 rows are sharpened";
    }
}

// Finish is never called here: the last row of the prepared rectangle alone must flush everything.
TEST(UnsharpMask, RowsAreWrittenRRowsLateAndTheLastRowFlushes)
{
    MemoryAccessor source(6, 7), out(6, 7);
    UnsharpMaskPostProcess usm(&out);
    usm.SetIntensity(1.0);
    usm.SetRadius(1.875);
    usm.Prepare({0, 3, 6, 7}, out.GetPixelFormat());
    // Each pixel takes three 16-bit samples, all set to 500.
    std::vector<uint16_t> row(6 * 3, 500);
    // With r = 2, input row y releases output row y-2. The seventh and last row releases the
    // remaining three at once.
    const size_t expectedAfter[] = {0, 0, 1, 2, 3, 4, 7};
    for (int y = 0; y < 7; ++y) {
        usm.ProcessLine(3 + y, 6, row.data());
        EXPECT_EQ(out.WrittenRows().size(), expectedAfter[y]) << y;
    }
    // Written rows carry absolute numbers starting at the rectangle's top, row 3.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out.WrittenRows()[static_cast<size_t>(i)], 3 + i);
}

// On several threads rows go out in bands, still in order and each once;
// tall rectangles take several bands.
TEST(UnsharpMask, BandsOnSeveralThreadsWriteEveryRowOnceInOrder)
{
    // Heights from 4 to 131 run from fewer rows than one band to several bands. The multi-threaded
    // bytes and row order must equal the single-threaded ones.
    for (int height : {4, 9, 70, 131})
        for (int threads : {2, 3, 8}) {
            MemoryAccessor source(13, height), single(13, height), many(13, height);
            FillPicture(source);
            for (auto* out : {&single, &many}) {
                UnsharpMaskPostProcess usm(out);
                usm.SetIntensity(1.5);
                usm.SetRadius(2.5);
                Feed(usm, source, *out, out == &single ? 1 : threads);
            }
            EXPECT_EQ(many.Data(), single.Data()) << height << " rows, " << threads << " threads";
            ASSERT_EQ(static_cast<int>(many.WrittenRows().size()), height);
            for (int y = 0; y < height; ++y)
                EXPECT_EQ(many.WrittenRows()[static_cast<size_t>(y)], y);
        }
}

TEST(UnsharpMask, ResultStaysInsideTheBandAroundLocalExtremes)
{
    // A bright point on black: no dark ring below black, no peak above
    // 0.8 x the local maximum + 0.2 x full scale.
    MemoryAccessor source(11, 11), out(11, 11);
    source.Set(5, 5, 1, 40000);
    UnsharpMaskPostProcess usm(&out);
    usm.SetIntensity(5.0);
    usm.SetRadius(2.0);
    Feed(usm, source, out);
    // In 12-bit fixed point, 3276 and 820 are about 0.8 and 0.2 of 4096. (131040000 + 53738700) >>
    // 12 gives 45111, and an intensity of 5 overshoots, so the peak must sit exactly there.
    const int upper = (3276 * 40000 + 820 * 65535) >> 12;
    EXPECT_EQ(out.Get(5, 5, 1), upper);
    // The neighbours are black, so the lower limit of 0.8 x 0 allows no value below zero.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_GE(out.Get(x, y, 1), 0);
}

TEST(UnsharpMask, NoiseAddsAFixedPatternWithinItsAmplitude)
{
    for (double noise : {0.0, 1.0}) {
        std::vector<uint8_t> first;
        for (int pass = 0; pass < 2; ++pass) {
            MemoryAccessor source(40, 6), out(40, 6);
            // A flat picture at the default settings is not changed by sharpening, so any change
            // comes from the noise alone.
            source.Fill(30000);
            UnsharpMaskPostProcess usm(&out);
            usm.SetNoise(noise);
            Feed(usm, source, out);
            // The amplitude reads 65536 when the noise is 1.0 and 0 when it is off.
            EXPECT_EQ(usm.GetNoiseAmplitude(), noise > 0 ? 65536 : 0);
            int changed = 0;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 40; ++x) {
                    const int v = out.Get(x, y, 0);
                    EXPECT_GE(v, 26000);
                    EXPECT_LE(v, 34000);
                    changed += v != 30000;
                    EXPECT_EQ(out.Get(x, y, 1), v) << "same noise on every channel";
                }
            // When noise is on, more than 100 of the 240 pixels must move. The second pass must
            // repeat the first exactly.
            EXPECT_EQ(changed > 100, noise > 0);
            if (pass == 0)
                first = out.Data();
            else
                EXPECT_EQ(out.Data(), first);
        }
    }
}

TEST(UnsharpMask, AgreesWithDoublePrecisionReferenceWithinRounding)
{
    auto photo = LoadTestPhoto(30, 24);
    for (double intensity : {0.75, 2.0})
        for (double radius : {1.0, 1.875, 3.0}) {
            MemoryAccessor out(30, 24);
            UnsharpMaskPostProcess usm(&out);
            usm.SetIntensity(intensity);
            usm.SetRadius(radius);
            Feed(usm, *photo, out);
            // Same half size rule as the filter, for example radius 1.875 gives r = 2 and a 5 x 5
            // kernel.
            const int r = static_cast<int>(radius + 0.99), k = 2 * r + 1;
            const double f = 3.0 / (radius * radius);
            std::vector<double> g(static_cast<size_t>(k) * k);
            double s = 0;
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j)
                    s += g[static_cast<size_t>(i) * k + j] =
                        std::exp(-(j - r) * (j - r) * f - (i - r) * (i - r) * f);
            for (double& v : g)
                v *= -intensity / s;
            g[static_cast<size_t>(r) * k + r] += intensity + 1.0;
            // Each weight is off by less than 1/4096 (the centre by the
            // others' sum); with the final shift that bounds the error.
            const double bound = 2.0 * (k * k) * 65535.0 / 4096.0 + 1.0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 30; ++x)
                    for (int c = 0; c < 3; ++c) {
                        double v = 0;
                        int lo = 65535, hi = 0;
                        for (int i = 0; i < k; ++i)
                            for (int j = 0; j < k; ++j) {
                                // Out-of-range taps repeat the nearest edge pixel.
                                const int sx = std::clamp(x + j - r, 0, 29), sy = std::clamp(y + i - r, 0, 23);
                                const int sample = photo->Get(sx, sy, c);
                                v += g[static_cast<size_t>(i) * k + j] * sample;
                                // The band's minimum and maximum come from the 5 x 5 neighbourhood
                                // only, whatever the kernel size.
                                if (std::abs(i - r) <= 2 && std::abs(j - r) <= 2) {
                                    lo = std::min(lo, sample);
                                    hi = std::max(hi, sample);
                                }
                            }
                        const double lower = 0.8 * lo, upper = 0.8 * hi + 0.2 * 65535;
                        // The sharpened value is clamped into the band, as in the halo test.
                        const double ref = v < lower ? lower : std::min(v, upper);
                        ASSERT_NEAR(out.Get(x, y, c), ref, bound)
                            << intensity << " " << radius << " at " << x << "," << y;
                    }
        }
}

} // namespace

// How the classic kernels scale: enlargements keep the 16-bit samples they
// have always given; reductions widen the kernel so that every source pixel
// is weighed and fine detail averages out instead of aliasing.

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/prng.h"
#include "common/filtergeneralinterpolation.h"
#include "common/kernelresampler.h"
#include "support/memoryaccessor.h"
#include "support/testphoto.h"

namespace {

using Factory = std::function<std::unique_ptr<FilterGeneralInterpolation>()>;

template <typename T>
Factory Make()
{
    return [] { return std::make_unique<T>(); };
}

struct Method {
    const char* name;
    Factory make;
};

const Method kMethods[] = {
    {"Nearest", Make<FilterNearest>()},   {"Bilinear", Make<FilterBilinear>()},
    {"Hermite", Make<FilterHermite>()},   {"Bell", Make<FilterBell>()},
    {"Mitchell", Make<FilterMitchell>()}, {"CatmullRom", Make<FilterCatmullRom>()},
    {"BSpline", Make<FilterBSpline>()},   {"Bicubic", Make<FilterBicubic>()},
    {"Lanczos", Make<FilterLanczos>()},
};

// Edges, gradients and noise over the whole range, the same on every machine.
std::unique_ptr<MemoryAccessor> MakePicture(int width, int height)
{
    auto picture = std::make_unique<MemoryAccessor>(width, height);
    basalt::Prng prng(2911);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int v = ((x / 5 + y / 4 + c) % 3) * 20000 + x * 300 + y * 200;
                v += prng.NextInt(-3000, 3001);
                picture->Set(x, y, c, std::clamp(v, 0, 65535));
            }
    return picture;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

struct Geometry {
    basalt::RectF from;
    int dw, dh;
};

// Scales of at least 1 on both axes.
const Geometry kEnlargements[] = {
    {{0, 0, 41, 33}, 41, 33},
    {{0, 0, 41, 33}, 82, 66},
    {{0, 0, 41, 33}, 164, 132},
    {{0, 0, 41, 33}, 61, 50},
    {{1.3f, 2.7f, 17.5f, 13.25f}, 40, 29},
    {{0, 0, 41, 33}, 123, 33},
};

// The samples each method gave for kEnlargements, method by method, before
// reductions were given wider kernels.
const uint64_t kEnlargementHashes[][6] = {
    {0x3254b1f92395eac6ull, 0x1d6bd0e08b5ea7c5ull, 0xa9fe93a7c0ae7c25ull, 0xfbdfe7ad25f2ac66ull, 0xa2b8025d3e76ce93ull, 0x107146444141c866ull},
    {0x3254b1f92395eac6ull, 0x54dc2261ebb9f795ull, 0x64f712142564d87cull, 0x483e67364bf8035eull, 0x751f2457e28f671aull, 0x80d4d5e752ca9de1ull},
    {0x3254b1f92395eac6ull, 0x10da93454d9d358dull, 0x1401cdfb92d5633full, 0xa41aeb8b127228bcull, 0x244566ba972ee717ull, 0x0bb2c3dd2f0fc3edull},
    {0x6c0cd5919e735930ull, 0xfffac416b8ad5e8bull, 0x327e1ad8ebbf486bull, 0xf31b1575138a16f8ull, 0xfb33ce40584c65a7ull, 0x508d07c00366416aull},
    {0x89c479181b93ed80ull, 0xfed0294f1552c7edull, 0xc2ae13524c7a4b20ull, 0x1e066474bd812825ull, 0x68d115dd53bee58bull, 0x3b8e22883ff012bcull},
    {0x3254b1f92395eac6ull, 0x7142dce002047088ull, 0xcbfecff7dcfa7f7eull, 0xf0f3e7c220531c2cull, 0xe40dfcf99caeb412ull, 0x7d5ab5df7bf91addull},
    {0x6557f0292cc17da7ull, 0x2e88f482b3dc1efcull, 0x2dc0ee201ef50e32ull, 0xc39f6f9fa46b13c8ull, 0x8bc8c9d82b4daaabull, 0x0e15d4a229581e12ull},
    {0x3254b1f92395eac6ull, 0xc2cac04577b183bdull, 0xd9387ac598f1c90dull, 0xfaac0c058ac77271ull, 0x97f0337f7aa58923ull, 0x507b59deda1dce39ull},
    {0x3254b1f92395eac6ull, 0x033d0d6c285de718ull, 0x105f288eeecf1122ull, 0x1fd7c77eb5466ab7ull, 0x83a2ad3f843b3730ull, 0xdf3882fbcade3f38ull},
};

TEST(KernelScaling, EnlargementsGiveTheSamplesTheyAlwaysGave)
{
    auto picture = MakePicture(41, 33);
    size_t m = 0;
    for (const Method& method : kMethods) {
        auto filter = method.make();
        size_t g = 0;
        for (const Geometry& geometry : kEnlargements) {
            MemoryAccessor out(geometry.dw, geometry.dh);
            filter->Resample(picture.get(), geometry.from, &out, {0, 0, geometry.dw, geometry.dh}, nullptr,
                             false, 0);
            EXPECT_EQ(Fnv1a(out.Data()), kEnlargementHashes[m][g]) << method.name << " geometry " << g;
            ++g;
        }
        ++m;
    }
}

// Luma (Rec. 601) of pixel (x, y) in 8-bit levels.
double Luma(const MemoryAccessor& image, int x, int y)
{
    return (0.299 * image.Get(x, y, 0) + 0.587 * image.Get(x, y, 1) + 0.114 * image.Get(x, y, 2)) / 257.0;
}

// PSNR of the luma of a reduction by f against the f x f area average.
double AreaAveragePsnr(const MemoryAccessor& photo, const MemoryAccessor& reduced, int f)
{
    double squares = 0;
    for (int y = 0; y < reduced.GetHeight(); ++y)
        for (int x = 0; x < reduced.GetWidth(); ++x) {
            double average = 0;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i)
                    average += Luma(photo, f * x + i, f * y + j);
            const double d = Luma(reduced, x, y) - average / (f * f);
            squares += d * d;
        }
    const double mse = squares / (reduced.GetWidth() * reduced.GetHeight());
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A quarter-size Lanczos reduction of a detailed photo crop comes close to
// the area average: within 1 dB of libvips 8.14, which scores 47.7 dB on
// this crop (ImageMagick 48.3 dB); six fixed taps scored 40.6 dB.
TEST(KernelScaling, QuarterReductionComesCloseToTheAreaAverage)
{
    bool real = false;
    auto photo = LoadTestPhoto(1024, 896, &real);
    if (!real)
        FAIL() << "the wallpaper photo is not installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    FilterLanczos lanczos;
    MemoryAccessor reduced(256, 224);
    lanczos.Resample(photo.get(), {0, 0, 1024, 896}, &reduced, {0, 0, 256, 224}, nullptr, false, 0);
    const double psnr = AreaAveragePsnr(*photo, reduced, 4);
    std::printf("PSNR-Y against the 4 x 4 area average: %.2f dB\n", psnr);
    EXPECT_GT(psnr, 46.7);
}

// Smoothing kernels too: every method but nearest neighbour averages a
// fine checkerboard to its mean level instead of picking one of its colours.
TEST(KernelScaling, ReductionsAverageDetailFinerThanTheOutput)
{
    MemoryAccessor board(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                board.Set(x, y, c, (x + y) % 2 ? 60000 : 4000);
    for (const Method& method : kMethods) {
        auto filter = method.make();
        MemoryAccessor out(16, 16);
        filter->Resample(&board, {0, 0, 64, 64}, &out, {0, 0, 16, 16}, nullptr, false, 0);
        int worst = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                worst = std::max(worst, std::abs(out.Get(x, y, 0) - 32000));
        if (filter->StretchesForReductions())
            EXPECT_LT(worst, 200) << method.name;
        else
            EXPECT_EQ(worst, 28000) << method.name;
    }
}

}  // namespace

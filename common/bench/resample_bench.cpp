// Output megapixels per second of every engine resampler: a 1-megapixel
// photo enlarged 4x and a 12-megapixel photo reduced to a quarter of its
// width and height, on one thread and on all cores. Photos come from the
// mate-backgrounds and gdk-pixbuf-tests packages; without them a synthetic
// picture of the same size stands in (the output says which).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "basalt/image.h"
#include "common/filtergeneralinterpolation.h"
#include "common/filterlattix.h"
#include "common/methodtables.h"
#include "common/rowworkers.h"
#include "gfxlib/imageaccessor.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/filecodecs.h"
#include "imagecodec/imageloader.h"
#include "imagecodec/jpegcodec.h"

namespace {

// 16-bit RGB pixels in memory; reads outside repeat the edge.
class PhotoAccessor : public gfx::ImageAccessor {
public:
    // The sample count is widened to size_t before the multiplication, and the vector starts
    // zeroed; each pixel takes three uint16_t samples in row-major order.
    PhotoAccessor(int w, int h) : m_w(w), m_h(h), m_data(static_cast<size_t>(w) * h * 3)
    {
        // RGB48 is 6 bytes per pixel, the same as the three 16-bit samples that ReadPixels and
        // WritePixels copy per pixel.
        SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatRgb48));
    }
    int32_t GetWidth() const override { return m_w; }
    int32_t GetHeight() const override { return m_h; }
    // Fills count pixels in up to three parts: pixels left of column 0 repeat the first pixel, the
    // in-image span is copied in one memcpy, and pixels past the right edge repeat the last one.
    // Example: m_w 4, x -2, count 8 gives two copies of pixel 0, then pixels 0..3 into slots 2..5,
    // then two copies of pixel 3.
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter*) override
    {
        // Rows above or below the image repeat the first or last row; this needs m_h of at least
        // 1.
        const uint16_t* row = Row(std::clamp(y, 0, m_h - 1));
        auto* out = static_cast<uint16_t*>(dst);
        int32_t i = 0;
        for (; i < count && x + i < 0; ++i)
            std::memcpy(out + i * 3, row, 6);
        // min(count, m_w - x) is where the request leaves the image, and i pixels are already
        // filled on the left; when x is at or past m_w the result is negative and clamps to 0, so
        // every pixel comes from the right-edge loop.
        const int32_t inside = std::max(0, std::min(count, m_w - x) - i);
        if (inside > 0)
            std::memcpy(out + i * 3, row + static_cast<size_t>(x + i) * 3, static_cast<size_t>(inside) * 6);
        for (i += inside; i < count; ++i)
            std::memcpy(out + i * 3, row + static_cast<size_t>(m_w - 1) * 3, 6);
    }
    // Only spans lying wholly inside the image are stored; a span that is partly outside is
    // dropped whole rather than clipped.
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter*) override
    {
        if (y >= 0 && y < m_h && x >= 0 && x + count <= m_w)
            std::memcpy(Row(y) + static_cast<size_t>(x) * 3, src, static_cast<size_t>(count) * 6);
    }
    // Unchecked pointer to the first sample of row y; LoadPhoto fills rows through it directly.
    uint16_t* Row(int y) { return m_data.data() + static_cast<size_t>(y) * m_w * 3; }

private:
    int m_w, m_h;
    std::vector<uint16_t> m_data;
};

// Reads the whole file into memory and decodes it as RGB48; an unreadable or undecodable file
// gives a fallbackW x fallbackH synthetic picture instead, and stderr says which one was used.
std::unique_ptr<PhotoAccessor> LoadPhoto(const char* path, int fallbackW, int fallbackH)
{
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<basalt::IxaImage> image;
    if (in) {
        // The extra parentheses around the first iterator stop the line being parsed as a function
        // declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        image.reset(codec::LoadImageFromMemory(bytes.data(), bytes.size(),
                                               basalt::PixelFormat(basalt::PixelFormatRgb48)));
    }
    if (image && image->HasPixels()) {
        std::fprintf(stderr, "%s: %d x %d\n", path, image->GetWidth(), image->GetHeight());
        auto photo = std::make_unique<PhotoAccessor>(image->GetWidth(), image->GetHeight());
        for (int y = 0; y < image->GetHeight(); ++y)
            std::memcpy(photo->Row(y), image->GetRow(y), static_cast<size_t>(image->GetWidth()) * 6);
        return photo;
    }
    std::fprintf(stderr, "%s not found: synthetic %d x %d picture\n", path, fallbackW, fallbackH);
    auto photo = std::make_unique<PhotoAccessor>(fallbackW, fallbackH);
    for (int y = 0; y < fallbackH; ++y)
        for (int x = 0; x < fallbackW * 3; ++x)
            photo->Row(y)[x] = static_cast<uint16_t>(32768 + 20000 * std::sin(x * 0.013) * std::cos(y * 0.021));
    return photo;
}

PhotoAccessor* SmallPhoto()
{
    // The function-local static decodes the photo once, on the first call, and every benchmark
    // shares it; RunResize makes that call before its timed loop, so decoding is never timed.
    static std::unique_ptr<PhotoAccessor> p =
        LoadPhoto("/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", 1280, 1024);
    return p.get();
}

PhotoAccessor* LargePhoto()
{
    static std::unique_ptr<PhotoAccessor> p =
        LoadPhoto("/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg", 3120, 4208);
    return p.get();
}

using Factory = std::function<Filter*()>;

// Attaches one setting value for each of the first eight rows of kLattixSettingRows, in order,
// each with the values entry at the same index.
void ApplyLattixGeneric(Filter* method)
{
    const float values[8] = {1, 1, 2.5f, 1, 5, 50, 40, 0};
    for (int i = 0; i < 8; ++i)
        method->AddValue(new txMethodSettingValue(&kLattixSettingRows[i], 1, values[i]));
}

// Only the Resample calls are timed. Example: enlarging the 1280 x 1024 fallback gives 5120 x
// 4096, about 21 MP; reducing 3120 x 4208 gives 780 x 1052, about 0.82 MP.
void RunResize(benchmark::State& state, const Factory& make, bool enlarge)
{
    PhotoAccessor* source = enlarge ? SmallPhoto() : LargePhoto();
    const int sw = source->GetWidth(), sh = source->GetHeight();
    // Integer division drops any remainder when a side is not a multiple of 4.
    const int dw = enlarge ? sw * 4 : sw / 4, dh = enlarge ? sh * 4 : sh / 4;
    const int threads = static_cast<int>(state.range(0));
    // The worker count is set before the method is built; it is reset to 0 at the end so later
    // benchmarks don't inherit this run's count.
    RowWorkers::SetDefaultCount(threads);
    PhotoAccessor destination(dw, dh);
    std::unique_ptr<Filter> method(make());
    for (auto _ : state)
        method->Resample(source, {0, 0, static_cast<float>(sw), static_cast<float>(sh)}, &destination,
                         {0, 0, dw, dh}, nullptr, false, 0);
    // An iteration-invariant rate multiplies the value by the iteration count and divides by the
    // measured time, so the counter reads output megapixels per second.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(dw) * dh / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    // Records the count RowWorkers reports back, not the requested argument.
    state.counters["threads"] = RowWorkers::GetDefaultCount();
    RowWorkers::SetDefaultCount(0);
}

// The codecs must be registered before LoadPhoto decodes anything. Ten methods in two directions
// give twenty benchmarks, each run with Arg 1 and Arg 0.
void Register()
{
    codec::RegisterFileCodecs();
    struct Method {
        const char* name;
        Factory make;
    };
    const Method methods[] = {
        {"Nearest", [] { return static_cast<Filter*>(new FilterNearest); }},
        {"Bilinear", [] { return static_cast<Filter*>(new FilterBilinear); }},
        {"Hermite", [] { return static_cast<Filter*>(new FilterHermite); }},
        {"Bell", [] { return static_cast<Filter*>(new FilterBell); }},
        {"Mitchell", [] { return static_cast<Filter*>(new FilterMitchell); }},
        {"CatmullRom", [] { return static_cast<Filter*>(new FilterCatmullRom); }},
        {"BSpline", [] { return static_cast<Filter*>(new FilterBSpline); }},
        {"Bicubic", [] { return static_cast<Filter*>(new FilterBicubic); }},
        {"Lanczos", [] { return static_cast<Filter*>(new FilterLanczos); }},
        {"Lattix", [] {
             // Only Lattix gets settings applied before it is handed out; the other methods run as
             // constructed.
             Filter* f = new FilterLattix;
             ApplyLattixGeneric(f);
             return f;
         }},
    };
    for (const Method& m : methods)
        for (bool enlarge : {true, false}) {
            const std::string name = std::string(m.name) + (enlarge ? "/Enlarge4x_1MP" : "/Reduce4_12MP");
            // The methods array lives only for the duration of Register, so each lambda captures
            // its own copy of the factory.
            const Factory make = m.make;
            benchmark::RegisterBenchmark(name.c_str(), [make, enlarge](benchmark::State& s) {
                RunResize(s, make, enlarge);
            })
                ->Arg(1)
                ->Arg(0)  // all cores
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.5);
        }
}

} // namespace

// Benchmarks must be registered before RunSpecifiedBenchmarks. Codecs are unregistered only after
// every run has finished.
int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    codec::UnregisterAllCodecs();
    return 0;
}

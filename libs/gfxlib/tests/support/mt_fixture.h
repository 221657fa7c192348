#pragma once
// A manager and host for running one filter over in-memory images on any
// number of threads, as the engine does, with the toolkit started once per
// test program.

#include <gtest/gtest.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "basalt/image.h"
#include "basalt/prng.h"
#include "basalt/thread.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/multithreadmanager.h"

namespace gfx::test {

class WarmUpThread : public basalt::IxaThread {
public:
    void Run() override {}
};

class WxBaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxInitialize();
        // The toolkit sets up its per-thread state the first time a thread
        // starts. One thread started and joined here, before any worker,
        // keeps ThreadSanitizer from mistaking that one-time set-up in the
        // uninstrumented toolkit for a race between the first two workers.
        auto* warmUp = new WarmUpThread;
        warmUp->Start();
        basalt::DeleteThread(warmUp);
    }
    void TearDown() override { wxUninitialize(); }
};
inline const auto* const g_wxBaseEnvironment = ::testing::AddGlobalTestEnvironment(new WxBaseEnvironment);

class RunHost : public MultiThreadGfxFilterHost {
public:
    RunHost(MultiThreadGfxFilterManager* manager, const char* descriptor, ImageAccessor* input)
        : MultiThreadGfxFilterHost(manager, descriptor), m_input(input)
    {
    }
    ImageAccessor* GetInput(int32_t input, int32_t) override { return input == 0 ? m_input : nullptr; }

private:
    ImageAccessor* m_input;
};

// Runs filter index 0, made by the given factory, with the given descriptor.
class RunManager : public MultiThreadGfxFilterManager {
public:
    RunManager(const char* descriptor, GfxFilterFactory factory, ImageAccessor* input)
        : m_definition(descriptor), m_factory(factory), m_host(this, descriptor, input)
    {
    }

    MultiThreadGfxFilterHost* GetHost() override { return &m_host; }
    GfxFilter* CreateFilter(GfxFilterHost* host, int32_t, int32_t threadIndex) override
    {
        threadIndexes.push_back(threadIndex);
        return m_factory(host, threadIndex);
    }
    const FilterDefinition* GetFilterDefinition(int32_t) override { return &m_definition; }
    void ReleaseFilter(int32_t, GfxFilter* filter) override
    {
        ++released;
        delete filter;
    }
    bool CheckAbort() override
    {
        const int checks = ++abortChecks;
        return abortNow.load() || (abortAfterChecks >= 0 && checks > abortAfterChecks);
    }
    void OnProgress(int32_t row, double fraction) override
    {
        rows.push_back(row);
        fractions.push_back(fraction);
    }

    FilterParams& Params() { return m_host.GetParams(); }

    std::vector<int32_t> threadIndexes;
    int released = 0;
    std::atomic<int> abortChecks{0};
    int abortAfterChecks = -1;  // never
    std::atomic<bool> abortNow{false};
    std::vector<int32_t> rows;
    std::vector<double> fractions;

private:
    FilterDefinition m_definition;
    GfxFilterFactory m_factory;
    RunHost m_host;
};

using ImagePtr = std::unique_ptr<basalt::IxaImage>;

// Zeroed, so that pixels a run leaves alone compare equal.
inline ImagePtr NewImageOf(int width, int height, const basalt::PixelFormat& format)
{
    ImagePtr image(basalt::IxaImage::New(width, height, format));
    EXPECT_TRUE(image && image->HasPixels());
    for (int y = 0; image && y < height; ++y)
        std::memset(image->GetRow(y), 0, image->GetBytesPerLine());
    return image;
}

inline ImagePtr NewImage(int width, int height, int formatId = basalt::PixelFormatArgb64)
{
    return NewImageOf(width, height, basalt::PixelFormat(formatId));
}

// Random samples with some smooth structure, so that filters meet both
// flat areas and edges.
inline ImagePtr PatternImage(int width, int height, uint32_t seed, int formatId = basalt::PixelFormatArgb64)
{
    ImagePtr image = NewImage(width, height, formatId);
    basalt::Prng prng(seed);
    const size_t samples = image->GetFormat().GetBytesPerPixel() / 2;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < width; ++x) {
            for (size_t c = 0; c < samples; ++c) {
                const uint32_t base = ((x / 7 + y / 5 + static_cast<int>(c)) % 3) * 30000u;
                row[x * samples + c] = static_cast<uint16_t>(base + prng.NextBelow(5000));
            }
        }
    }
    return image;
}

// Diagonal and curved edges over a gentle ramp with fine texture: every
// branch of the enhancement (edge-directed, contrast curve, overshoot pull,
// detail boost, soft clamp) gets samples.
inline ImagePtr EdgesImage(int width, int height)
{
    ImagePtr image = NewImage(width, height);
    basalt::Prng prng(783);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2, dy = y - height / 2;
            const bool disc = dx * dx + dy * dy < width * height / 8;
            const bool band = (2 * x + 3 * y) / 9 % 2 == 0;
            for (int c = 0; c < 4; ++c) {
                int v = 8000 + 300 * x + 200 * y + (disc ? 30000 : 0) + (band ? 9000 : 0) + c * 1500;
                v += static_cast<int>(prng.NextBelow(2500));
                row[x * 4 + c] = static_cast<uint16_t>(std::clamp(v, 0, 65535));
            }
        }
    }
    return image;
}

// A 64-bit FNV-1a hash of every row's bytes.
inline uint64_t Fnv1a(const basalt::IxaImage& image)
{
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < image.GetHeight(); ++y) {
        const uint8_t* row = image.GetRow(y);
        for (uint32_t i = 0; i < image.GetBytesPerLine(); ++i)
            h = (h ^ row[i]) * 1099511628211ull;
    }
    return h;
}

inline ImagePtr ConstantImage(int width, int height, uint16_t value, int formatId = basalt::PixelFormatArgb64)
{
    ImagePtr image = NewImage(width, height, formatId);
    const size_t samples = image->GetFormat().GetBytesPerPixel() / 2;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        std::fill(row, row + width * samples, value);
    }
    return image;
}

inline bool SameBytes(const basalt::IxaImage& a, const basalt::IxaImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetFormat() != b.GetFormat())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        if (std::memcmp(a.GetRow(y), b.GetRow(y), a.GetBytesPerLine()) != 0)
            return false;
    }
    return true;
}

inline uint16_t Sample(const basalt::IxaImage& image, int x, int y, int c)
{
    const size_t samples = image.GetFormat().GetBytesPerPixel() / 2;
    return reinterpret_cast<const uint16_t*>(image.GetRow(y))[x * samples + c];
}

// One run of a filter over source into a new destination of the given size.
struct FilterRun {
    const char* descriptor;
    GfxFilterFactory factory;
    std::function<void(FilterParams&)> setParams;

    ImagePtr Run(basalt::IxaImage& source, int destWidth, int destHeight, int threads,
                 const basalt::Rect* rect = nullptr, int32_t lineBudget = 0) const
    {
        IxaImageAccessor input(&source, 0);
        ImagePtr dest = NewImageOf(destWidth, destHeight, source.GetFormat());
        IxaImageAccessor output(dest.get(), 0);
        RunManager manager(descriptor, factory, &input);
        if (setParams)
            setParams(manager.Params());
        manager.SetThreadCount(threads);
        if (lineBudget > 0)
            manager.SetLineBudget(lineBudget);
        manager.Run(0, output, rect ? *rect : basalt::Rect(0, 0, destWidth, destHeight));
        return dest;
    }
};

}  // namespace gfx::test

#pragma once
// The stand-ins that let the benchmark run a processing-library filter
// without an image: an accessor that serves synthetic rows and swallows
// written ones, and hosts that hand it out.

#include <cstdint>
#include <mutex>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/imageaccessor.h"

class BenchmarkLog;

// Rows of pseudo-random bytes (the same for every run): even rows from one
// offset, odd rows from another, so neighbouring rows differ. Writes are
// discarded.
class DummyImageAccessor : public gfx::ImageAccessor {
public:
    // The working format starts as 32-bit ARGB.
    DummyImageAccessor(int32_t width, int32_t height);
    ~DummyImageAccessor() override;

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    // x is not used: every row of one parity reads the same bytes.
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter* filter) override;

private:
    static constexpr int32_t kOddRowOffset = 128;

    void MakeRowData(int32_t pixels);

    int32_t m_width;
    int32_t m_height;
    std::mutex m_rowLock;
    std::vector<uint8_t> m_rowData;
    int32_t m_rowPixels = 0;                 // pixels the row data covers
    basalt::PixelFormat m_rowFormat;         // the format it was made for
};

// A host whose input and output are one dummy accessor (10 x 10 at first).
class BenchmarkFilterHost : public gfx::GfxFilterHost {
public:
    BenchmarkFilterHost();
    ~BenchmarkFilterHost() override;

    gfx::ImageAccessor* GetInput(int32_t input, int32_t threadIndex) override;
    gfx::ImageAccessor* GetOutput(int32_t output, int32_t threadIndex) override;
    // Replaces the accessor by one of that size and working format.
    void SetInput(int32_t width, int32_t height, const basalt::PixelFormat& format);
    DummyImageAccessor* GetDummyAccessor() const { return m_accessor; }

private:
    DummyImageAccessor* m_accessor;
};

// The benchmark's host: a filter stops as soon as the user cancels.
class txBenchmarkHost : public BenchmarkFilterHost {
public:
    explicit txBenchmarkHost(BenchmarkLog* log) : m_log(log) {}
    bool IsAborted() override;

private:
    BenchmarkLog* m_log;  // not owned
};

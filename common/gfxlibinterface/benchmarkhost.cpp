#include "common/benchmarkhost.h"

#include <algorithm>
#include <cstring>

#include "basalt/prng.h"
#include "common/interfaceservices.h"

namespace {

constexpr uint32_t kRowSeed = 13;

} // namespace

DummyImageAccessor::DummyImageAccessor(int32_t width, int32_t height) : m_width(width), m_height(height)
{
    SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatArgb32));
}

DummyImageAccessor::~DummyImageAccessor() = default;

void DummyImageAccessor::MakeRowData(int32_t pixels)
{
    // The extra kOddRowOffset bytes let an odd-row read start at that offset and still find count
    // pixels; a negative pixel count leaves only the offset bytes.
    const size_t bytes =
        static_cast<size_t>(std::max(pixels, 0)) * GetPixelFormat().GetBytesPerPixel() + kOddRowOffset;
    m_rowData.assign(bytes, 0);
    basalt::Prng(kRowSeed).FillBytes(m_rowData.data(), bytes);
    m_rowPixels = pixels;
    m_rowFormat = GetPixelFormat();
}

void DummyImageAccessor::ReadPixels(int32_t, int32_t y, int32_t count, void* dst, gfx::GfxFilter*)
{
    if (count <= 0 || !dst)
        return;
    // Reads may come from several threads while the shared buffer is rebuilt, so the check and the
    // copy are done under the lock.
    std::lock_guard<std::mutex> guard(m_rowLock);
    // A request wider than the image gets rows made that wide instead of
    // a read past the row data.
    if (m_rowData.empty() || m_rowFormat != GetPixelFormat() || count > m_rowPixels)
        MakeRowData(std::max(m_width, count));
    const size_t offset = (y & 1) ? kOddRowOffset : 0;
    std::memcpy(dst, m_rowData.data() + offset, static_cast<size_t>(count) * m_rowFormat.GetBytesPerPixel());
}

void DummyImageAccessor::WritePixels(int32_t, int32_t, int32_t, const void*, gfx::GfxFilter*) {}

BenchmarkFilterHost::BenchmarkFilterHost() : m_accessor(new DummyImageAccessor(10, 10)) {}

BenchmarkFilterHost::~BenchmarkFilterHost()
{
    delete m_accessor;
}

gfx::ImageAccessor* BenchmarkFilterHost::GetInput(int32_t, int32_t)
{
    return m_accessor;
}

gfx::ImageAccessor* BenchmarkFilterHost::GetOutput(int32_t, int32_t)
{
    return m_accessor;
}

void BenchmarkFilterHost::SetInput(int32_t width, int32_t height, const basalt::PixelFormat& format)
{
    auto* accessor = new DummyImageAccessor(width, height);
    accessor->SetPixelFormat(format);
    // The new accessor is built before the old one is deleted, so m_accessor never points at a
    // freed object.
    delete m_accessor;
    m_accessor = accessor;
}

bool txBenchmarkHost::IsAborted()
{
    return m_log && m_log->IsCancelled();
}

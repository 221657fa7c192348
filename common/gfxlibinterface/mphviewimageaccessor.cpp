/*
 * Presents an inner accessor as 16 bits per channel. Reads are converted up from the inner format,
 * or passed straight through when it already matches. Writes may first get a noise pattern added,
 * are then converted back to the inner format, and finally go either to a post-process or to the
 * inner accessor. Two byte buffers, one for conversion and one for noise, are kept across calls
 * and resized for each row.
 */
#include "common/mphviewimageaccessor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "basalt/pixelconvert.h"
#include "common/unsharpmask.h"

MphViewImageAccessor::MphViewImageAccessor(gfx::ImageAccessor* inner)
    : m_inner(inner), m_innerFormat(inner->GetPixelFormat())
{
    SetPixelFormat(m_innerFormat.WithBitsPerChannel(16));
}

MphViewImageAccessor::~MphViewImageAccessor() = default;

int32_t MphViewImageAccessor::GetWidth() const
{
    return m_inner->GetWidth();
}

int32_t MphViewImageAccessor::GetHeight() const
{
    return m_inner->GetHeight();
}

uint8_t* MphViewImageAccessor::Reserve(basalt::ByteBuffer& buf, int32_t count, int64_t bytesPerPixel)
{
    const int64_t bytes = static_cast<int64_t>(count) * std::max<int64_t>(bytesPerPixel, 1);
    // Returns null for an empty row, or when count times pixel size exceeds INT_MAX, because the
    // buffer size is an int; a pixel size of zero or less counts as one byte.
    if (count <= 0 || bytes > INT_MAX) {
        return nullptr;
    }
    buf.SetSize(static_cast<int>(bytes));
    return buf.Data();
}

void MphViewImageAccessor::ReadPixels(int32_t x, int32_t y, int32_t count, void* data, gfx::GfxFilter* user)
{
    const basalt::PixelFormat& working = GetPixelFormat();
    if (m_innerFormat == working) {
        m_inner->ReadPixels(x, y, count, data, user);
        return;
    }
    // Takes the larger of the inner pixel size and two bytes per channel; for example, three 8-bit
    // channels give max(3, 6) = 6 bytes per pixel.
    const int64_t innerBytes =
        std::max<int64_t>(m_innerFormat.GetBytesPerPixel(), static_cast<int64_t>(m_innerFormat.GetChannelCount()) * 2);
    uint8_t* buffer = Reserve(m_conversion, count, innerBytes);
    if (buffer == nullptr) {
        return;
    }
    m_inner->ReadPixels(x, y, count, buffer, user);
    basalt::ConvertPixelLine(m_innerFormat, buffer, data, working, GetCopyAlpha(), count);
}

namespace {

// N: samples per pixel known at compile time, 0 when it is not.
template <int N>
void AddNoiseToRow(const uint16_t* in, uint16_t* out, int32_t count, int32_t samples, uint32_t counter,
                   int64_t amplitude)
{
    const int32_t* table = UnsharpMaskPostProcess::GetNoiseTable();
    // With N fixed, the inner loop has a constant length that can be unrolled; N of 0 uses the
    // sample count passed in at run time.
    const size_t n = N > 0 ? static_cast<size_t>(N) : static_cast<size_t>(samples);
    for (int32_t i = 0; i < count; ++i) {
        // The counter is advanced before the lookup, so pixel i uses entry (counter + i + 1) &
        // (kNoiseTableSize - 1), and all samples of one pixel get the same noise.
        ++counter;
        const int32_t noise =
            static_cast<int32_t>((amplitude * table[counter & (UnsharpMaskPostProcess::kNoiseTableSize - 1)]) >> 16);
        const size_t first = static_cast<size_t>(i) * n;
#pragma GCC unroll 4
        for (size_t s = 0; s < n; ++s)
            out[first + s] = static_cast<uint16_t>(std::clamp(static_cast<int32_t>(in[first + s]) + noise, 0, 65535));
    }
}

// Pixels of three samples, all at once in four lanes: the fourth lane reads
// and writes the next pixel's first sample, which that pixel then
// overwrites; so the last pixel is left to the caller.
__attribute__((target_clones("avx2", "default"))) void AddNoiseToRgbRow(const uint16_t* in, uint16_t* out,
                                                                        int32_t count, uint32_t counter,
                                                                        int64_t amplitude)
{
    using Lanes = int32_t __attribute__((vector_size(16)));
    using Samples = uint16_t __attribute__((vector_size(8)));
    const int32_t* table = UnsharpMaskPostProcess::GetNoiseTable();
    for (int32_t i = 0; i < count; ++i) {
        ++counter;
        const int32_t noise =
            static_cast<int32_t>((amplitude * table[counter & (UnsharpMaskPostProcess::kNoiseTableSize - 1)]) >> 16);
        Samples samples;
        std::memcpy(&samples, in + static_cast<size_t>(i) * 3, sizeof samples);
        // Widening to 32-bit lanes leaves room for the noise, and the two selects clamp every lane
        // to 0 ... 65535 before narrowing back.
        Lanes v = __builtin_convertvector(samples, Lanes) + noise;
        v = v < 0 ? Lanes{} : v;
        v = v > 65535 ? Lanes{} + 65535 : v;
        samples = __builtin_convertvector(v, Samples);
        std::memcpy(out + static_cast<size_t>(i) * 3, &samples, sizeof samples);
    }
}

}  // namespace

const uint8_t* MphViewImageAccessor::AddNoise(int32_t x, int32_t y, int32_t count, const uint8_t* data)
{
    const basalt::PixelFormat& working = GetPixelFormat();
    // Assumes two bytes per sample, as in the 16-bit working format; for example, 8 bytes per
    // pixel gives 4 samples.
    const int32_t samples = static_cast<int32_t>(working.GetBytesPerPixel() / 2);
    uint8_t* buffer = Reserve(m_noiseBuffer, count, working.GetBytesPerPixel());
    // If no buffer can be had, or the format has no samples, the row is written without noise.
    if (buffer == nullptr || samples <= 0) {
        return data;
    }
    const int64_t amplitude = m_noiseAmplitude;
    const auto* in = reinterpret_cast<const uint16_t*>(data);
    auto* out = reinterpret_cast<uint16_t*>(buffer);
    // The same pattern, at the same place, as the post-process lays down.
    const uint32_t counter = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * 139u;
    switch (samples) {
    case 3:
        // All pixels but the last take the vector path. The last one takes the scalar path with
        // the counter moved on by count - 1, so it gets the same table entry a plain loop would
        // give it; with count 1, the vector path gets no pixels.
        AddNoiseToRgbRow(in, out, count - 1, counter, amplitude);
        AddNoiseToRow<3>(in + static_cast<size_t>(count - 1) * 3, out + static_cast<size_t>(count - 1) * 3, 1,
                         samples, counter + static_cast<uint32_t>(count - 1), amplitude);
        break;
    case 4: AddNoiseToRow<4>(in, out, count, samples, counter, amplitude); break;
    default: AddNoiseToRow<0>(in, out, count, samples, counter, amplitude); break;
    }
    return buffer;
}

void MphViewImageAccessor::WritePixels(int32_t x, int32_t y, int32_t count, const void* data, gfx::GfxFilter* user)
{
    if (count <= 0) {
        return;
    }
    const auto* row = static_cast<const uint8_t*>(data);
    if (m_noise) {
        row = AddNoise(x, y, count, row);
    }
    const basalt::PixelFormat& working = GetPixelFormat();
    if (m_innerFormat != working) {
        uint8_t* buffer = Reserve(m_conversion, count, m_innerFormat.GetBytesPerPixel());
        if (buffer == nullptr) {
            return;
        }
        basalt::ConvertPixelLine(working, row, buffer, m_innerFormat, GetCopyAlpha(), count);
        row = buffer;
    }
    // With a post-process set, the converted row goes only to its ProcessLine and not to the inner
    // accessor; x and the filter pointer are not passed on.
    if (m_postProcess != nullptr) {
        m_postProcess->ProcessLine(y, count, row);
    } else {
        m_inner->WritePixels(x, y, count, row, user);
    }
    // Called for each row that was delivered, including rows sent to the post-process but not
    // after the early returns; here it does nothing.
    RowWritten(y);
}

void MphViewImageAccessor::RowWritten(int32_t) {}

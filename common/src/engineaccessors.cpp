/*
 * Connects images to the filter code's pixel accessors in a working format with 16 bits per
 * channel. Source accessors widen rows from a txImage, repeating edge pixels for columns outside
 * the row; ReadPixels clamps rows. The encoder destination narrows each computed row into an
 * output scan line, and either writes it to the encoder at once or commits it to the run's
 * EncoderThread ring. The region destination shifts and crops rows to a target placed at an
 * origin. FileRow flips rows for bottom-up encoders, and failures go to the run's FailOutput.
 */
#include "common/engineaccessors.h"

#include <algorithm>
#include <cstring>

#include "basalt/image.h"
#include "basalt/pixelconvert.h"
#include "cache/memcache.h"
#include "common/encoderthread.h"
#include "common/filterdoc.h"
#include "common/resizebase.h"
#include "common/tximage.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

using basalt::PixelFormat;

namespace {

// Built for AVX2 as well as for the baseline; the processor picks at load
// time. Every pixel of every output row passes here.
#define TX_HOT_LOOP __attribute__((target_clones("avx2", "default"), optimize("O3")))

TX_HOT_LOOP void WidenSamples(const uint8_t* src, uint16_t* out, uint64_t n)
{
    // Multiplying by 257 maps 0 to 0, 255 to 65535 and 128 to 32896.
    for (uint64_t i = 0; i < n; ++i)
        out[i] = uint16_t(src[i] * 257u);
}

TX_HOT_LOOP void NarrowSamples(const uint16_t* in, uint8_t* row, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        row[i] = basalt::NarrowSample(in[i]);
}

// Converts count pixels of format into wide.
void WidenPixels(const uint8_t* src, const PixelFormat& format, uint8_t* dst, const PixelFormat& wide,
                 int32_t count, bool copyAlpha)
{
    if (count <= 0)
        return;
    const unsigned srcBytes = format.GetBytesPerPixel();
    const unsigned wideBytes = wide.GetBytesPerPixel();
    const unsigned bits = format.GetBitsPerChannel();
    // The fast path needs 8-bit channels, whole-byte pixels and a wide pixel exactly twice as big,
    // so byte i maps to word i; for example, 4-byte ARGB becomes 8 bytes.
    if (bits == 8 && format.GetBitsPerPixel() % 8 == 0 && wideBytes == 2 * srcBytes) {
        // Every byte (unused ones included) becomes its word: v x 257.
        WidenSamples(src, reinterpret_cast<uint16_t*>(dst), uint64_t(count) * srcBytes);
    } else if (bits == 16 && srcBytes == wideBytes) {
        std::memcpy(dst, src, uint64_t(count) * srcBytes);
    } else {
        // Sub-byte, paletted and other layouts go through basalt's general line converter.
        basalt::ConvertPalettedLine(src, dst, format, wide, copyAlpha, count, nullptr, 0);
    }
}

// The conversion wrote the first pixel at dst; repeat it n - 1 more times.
void RepeatFirst(uint8_t* dst, unsigned bytes, int32_t n)
{
    // Starts at 1 because pixel 0 is the converted one; n of 1 or less copies nothing.
    for (int32_t i = 1; i < n; ++i)
        std::memcpy(dst + uint64_t(i) * bytes, dst, bytes);
}

PixelFormat RunWorkingFormat(ResizeBase* run)
{
    // The job's image comes first, then the encoder's image info, then the target image, else
    // ARGB32.
    if (run && run->GetJob())
        return run->GetJob()->GetImage().GetWorkingFormat();
    if (run && run->GetEncoder() && run->GetEncoder()->GetImageInfo())
        return run->GetEncoder()->GetImageInfo()->GetPixelFormat();
    if (run && run->GetTargetImage())
        return run->GetTargetImage()->GetFormat();
    return PixelFormat(basalt::PixelFormatArgb32);
}

}  // namespace

void ReadRowWithEdges(const uint8_t* row, const PixelFormat& format, int32_t width, int32_t x, int32_t count,
                      uint8_t* buffer, const PixelFormat& wide, bool copyAlpha)
{
    if (!row || width <= 0 || count <= 0)
        return;
    const unsigned wideBytes = wide.GetBytesPerPixel();
    const unsigned bpp = format.GetBitsPerPixel();
    // Pixel positions are whole bytes only for formats of 8 bits and more;
    // smaller ones go through the general converter from the row start.
    auto pixelAt = [&](int32_t i) { return row + (uint64_t(i) * bpp) / 8; };
    uint8_t* out = buffer;
    // Say x = -3, count = 10 and width = 5. Three copies of pixel 0 are written here, then pixels
    // 0 to 4, then two copies of pixel 4 by the right-edge step.
    if (x < 0) {
        const int32_t n = std::min<int64_t>(count, -int64_t(x));
        WidenPixels(pixelAt(0), format, out, wide, 1, copyAlpha);
        RepeatFirst(out, wideBytes, n);
        out += uint64_t(n) * wideBytes;
        count -= n;
        x += n;
    }
    if (x < width && count > 0) {
        const int32_t m = std::min(count, width - x);
        if (bpp % 8 == 0) {
            WidenPixels(pixelAt(x), format, out, wide, m, copyAlpha);
        } else {
            // Sub-byte pixels cannot be addressed from x: convert from the
            // row start and keep the requested part.
            const uint64_t bytes = uint64_t(x + m) * wideBytes;
            auto* scratch = new uint8_t[bytes];
            WidenPixels(row, format, scratch, wide, x + m, copyAlpha);
            std::memcpy(out, scratch + uint64_t(x) * wideBytes, uint64_t(m) * wideBytes);
            delete[] scratch;
        }
        out += uint64_t(m) * wideBytes;
        count -= m;
        x += m;
    }
    if (count > 0) {
        if (bpp % 8 == 0) {
            WidenPixels(pixelAt(width - 1), format, out, wide, 1, copyAlpha);
        } else {
            // A sub-byte last pixel is read through this same function with one pixel at width -
            // 1, which takes the scratch path.
            ReadRowWithEdges(row, format, width, width - 1, 1, out, wide, copyAlpha);
        }
        RepeatFirst(out, wideBytes, count);
    }
}

void NarrowRow(const uint8_t* source, const PixelFormat& wide, uint8_t* row, const PixelFormat& format,
               int32_t count, bool copyAlpha)
{
    if (count <= 0)
        return;
    const unsigned bytes = format.GetBytesPerPixel();
    const unsigned wideBytes = wide.GetBytesPerPixel();
    const unsigned bits = format.GetBitsPerChannel();
    // Chooses the same three paths as WidenPixels, in reverse.
    if (bits == 8 && format.GetBitsPerPixel() % 8 == 0 && wideBytes == 2 * bytes) {
        NarrowSamples(reinterpret_cast<const uint16_t*>(source), row, uint64_t(count) * bytes);
    } else if (bits == 16 && bytes == wideBytes) {
        std::memcpy(row, source, uint64_t(count) * bytes);
    } else {
        basalt::ConvertPalettedLine(source, row, wide, format, copyAlpha, count, nullptr, 0);
    }
}

ImageAccessorBase::ImageAccessorBase(ResizeBase* run, const PixelFormat& format)
    : m_run(run), m_encoder(run ? run->GetEncoder() : nullptr)
{
    // Rows are widened to this format on read and narrowed from it on write.
    SetPixelFormat(format.WithBitsPerChannel(16));
}

void ImageAccessorBase::ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter*)
{
    const int32_t height = GetHeight();
    if (height <= 0 || !dst)
        return;
    // Rows outside the image repeat the first or last row; columns outside it are handled in
    // ReadRowWithEdges.
    y = std::clamp(y, 0, height - 1);
    FetchRow(x, y, count, static_cast<uint8_t*>(dst));
}

int32_t ImageAccessorBase::FileRow(int32_t y) const
{
    // For a bottom-up encoder, row 0 maps to file row height - 1.
    if (m_encoder && m_encoder->IsBottomUp())
        return GetHeight() - 1 - y;
    return y;
}

ImageAccessorSourceImage::ImageAccessorSourceImage(ResizeBase* run)
    : ImageAccessorSourceImage(run, &run->GetJob()->GetImage())
{
}

ImageAccessorSourceImage::ImageAccessorSourceImage(ResizeBase* run, txImage* image)
    : ImageAccessorBase(run, image->GetWorkingFormat()), m_image(image)
{
}

int32_t ImageAccessorSourceImage::GetWidth() const
{
    int width = 0, height = 0;
    // The accessor's size is the image's cropped size.
    m_image->GetCroppedSize(width, height);
    return width;
}

int32_t ImageAccessorSourceImage::GetHeight() const
{
    int width = 0, height = 0;
    m_image->GetCroppedSize(width, height);
    return height;
}

void ImageAccessorSourceImage::FetchRow(int32_t x, int32_t y, int32_t count, uint8_t* buffer)
{
    const int32_t width = GetWidth();
    const uint8_t* row = m_image->GetPixelPtr(0, FileRow(y), width);
    // A source decoded as it is read may turn out to hold no readable row
    // at all: the run fails then, as it does for the same file read whole.
    if (!row || (m_image->GetCacheEntry() && m_image->GetCacheEntry()->HasFailed())) {
        if (m_run)
            m_run->FailOutput();
        return;
    }
    ReadRowWithEdges(row, m_image->GetWorkingFormat(), width, x, count, buffer, GetPixelFormat(),
                     GetCopyAlpha());
}

ImageAccessorDestEncoder::ImageAccessorDestEncoder(ResizeBase* run, basalt::IxaImage* target)
    : ImageAccessorBase(run, RunWorkingFormat(run)), m_target(target)
{
}

int32_t ImageAccessorDestEncoder::GetWidth() const
{
    // Size comes from the encoder's image info; without it the size is 0 and ReadPixels does
    // nothing.
    return m_encoder && m_encoder->GetImageInfo() ? m_encoder->GetImageInfo()->GetWidth() : 0;
}

int32_t ImageAccessorDestEncoder::GetHeight() const
{
    return m_encoder && m_encoder->GetImageInfo() ? m_encoder->GetImageInfo()->GetHeight() : 0;
}

void ImageAccessorDestEncoder::FetchRow(int32_t x, int32_t y, int32_t count, uint8_t* buffer)
{
    // Without target pixels the buffer is left as it was.
    if (!m_target || !m_target->HasPixels())
        return;
    // Clamped to the target's own height, which may differ from the encoder's image height.
    const int32_t row = std::clamp(FileRow(y), 0, m_target->GetHeight() - 1);
    ReadRowWithEdges(m_target->GetRow(row), m_target->GetFormat(), m_target->GetWidth(), x, count, buffer,
                     GetPixelFormat(), GetCopyAlpha());
}

void ImageAccessorDestEncoder::WritePixels(int32_t, int32_t y, int32_t count, const void* src, gfx::GfxFilter*)
{
    if (EncoderThread* thread = m_run ? m_run->GetEncoderThread() : nullptr) {
        // The run still sees every row before it goes (its subclasses'
        // seam); the row itself is converted into the encoding thread's ring.
        if (!m_run->GetOutputScanLine(y))
            return;
        // No source data, or no slot because the thread stopped or failed, fails the output.
        codec::ScanLine* line = src ? thread->NextLine() : nullptr;
        if (!line) {
            m_run->FailOutput();
            return;
        }
        count = std::min(count, line->GetWidth());
        NarrowRow(static_cast<const uint8_t*>(src), GetPixelFormat(), line->GetWritableData(),
                  line->GetPixelFormat(), count, GetCopyAlpha());
        // Each NextLine must be followed by one Commit; the write happens on the encoding thread.
        thread->Commit();
        return;
    }
    codec::ScanLine* line = m_run ? m_run->GetOutputScanLine(y) : nullptr;
    if (!line || !m_encoder || !src)
        return;
    // Methods write whole rows; never convert past the scan line.
    count = std::min(count, line->GetWidth());
    NarrowRow(static_cast<const uint8_t*>(src), GetPixelFormat(), line->GetWritableData(), line->GetPixelFormat(),
              count, GetCopyAlpha());
    // Without a thread, the encoder writes the row at once, in call order.
    if (!m_encoder->WriteNextLine(*line))
        m_run->FailOutput();
}

ImageAccessorDestRegion::ImageAccessorDestRegion(ResizeBase* run, basalt::IxaImage* target, basalt::Point origin,
                                                 const basalt::Rect& output)
    : ImageAccessorDestEncoder(run, target), m_regionTarget(target), m_origin(origin), m_output(output)
{
}

void ImageAccessorDestRegion::ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter*)
{
    if (!dst || !m_regionTarget || m_regionTarget->GetHeight() <= 0)
        return;
    // The row is shifted by the origin and clamped to the region target's rows; FetchRow repeats
    // edge columns after the x shift.
    const int32_t row = std::clamp(y - m_origin.y, 0, m_regionTarget->GetHeight() - 1);
    FetchRow(x - m_origin.x, row, count, static_cast<uint8_t*>(dst));
}

void ImageAccessorDestRegion::WritePixels(int32_t x, int32_t y, int32_t count, const void* src,
                                          gfx::GfxFilter* filter)
{
    const int32_t row = y - m_origin.y;
    if (!src || !m_regionTarget || row < 0 || row >= m_regionTarget->GetHeight())
        return;
    // Rows arrive whole over the region the method computes, which holds
    // the target's columns.
    const int32_t first = std::max(x, m_origin.x);
    // With origin.x = 100, a target 50 wide, x = 0 and count = 300: first is 100 and end is 150,
    // so 50 pixels are passed, starting 100 pixels into src.
    const int32_t end = std::min(x + count, m_origin.x + m_regionTarget->GetWidth());
    if (end <= first)
        return;
    const auto* pixels = static_cast<const uint8_t*>(src) + uint64_t(first - x) * GetPixelFormat().GetBytesPerPixel();
    // The row is passed relative to the target; the base writer ignores the x argument.
    ImageAccessorDestEncoder::WritePixels(0, row, end - first, pixels, filter);
}

// With no target, FetchRow reads nothing, so only writes have effect.
ImageAccessorDestSave::ImageAccessorDestSave(ResizeBase* run) : ImageAccessorDestEncoder(run, nullptr) {}

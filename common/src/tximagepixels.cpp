// Reading the source through the transform: rows for the line cache and
// single pixels with edge handling.
#include <algorithm>
#include <cstring>
#include <vector>

#include "basalt/pixelconvert.h"
#include "cache/memcache.h"
#include "common/tximage.h"

using basalt::PixelFormat;

namespace {

// Source pixel (sx, sy) of transformed pixel (ox, oy) for orientation g:
// the flip applied to the source first, then the clockwise quarter turns.
struct Orientation {
    int sxFromOx, sxFromOy, sxWq;  // sx = sxWq * Wq + sxFromOx * ox + sxFromOy * oy
    int syFromOx, syFromOy, syHq;
};
// Indexed by g, which ReadTransformedRow computes as the quarter turns plus 4 when the image is
// flipped.
constexpr Orientation kOrientations[8] = {
    {1, 0, 0, 0, 1, 0},   {0, 1, 0, -1, 0, 1},  {-1, 0, 1, 0, -1, 1}, {0, -1, 1, 1, 0, 0},
    {-1, 0, 1, 0, 1, 0},  {0, -1, 1, -1, 0, 1}, {1, 0, 0, 0, -1, 1},  {0, 1, 0, 1, 0, 0},
};

// Callers pass the crop's last column and last row index as wq and hq; sx and sy come out relative
// to the crop origin.
void MapToSource(int g, int wq, int hq, int ox, int oy, int& sx, int& sy)
{
    const Orientation& o = kOrientations[g];
    sx = o.sxWq * wq + o.sxFromOx * ox + o.sxFromOy * oy;
    sy = o.syHq * hq + o.syFromOx * ox + o.syFromOy * oy;
}

// Each thread has its own buffer, which grows but never shrinks; the pointer stays valid until the
// next call on the same thread.
uint8_t* ScratchLine(size_t bytes)
{
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    return scratch.data();
}

void ReversePixels(uint8_t* row, int count, unsigned bytesPerPixel)
{
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        uint8_t* a = row + size_t(i) * bytesPerPixel;
        uint8_t* b = row + size_t(j) * bytesPerPixel;
        for (unsigned k = 0; k < bytesPerPixel; ++k)
            std::swap(a[k], b[k]);
    }
}

// source and target must not overlap, since pixels are written from the front while being read
// from the back.
void CopyReversed(const uint8_t* source, uint8_t* target, int count, unsigned bytesPerPixel)
{
    for (int i = 0; i < count; ++i)
        std::memcpy(target + size_t(i) * bytesPerPixel, source + size_t(count - 1 - i) * bytesPerPixel,
                    bytesPerPixel);
}

// Moves one pixel of bits bits from column sx of a source row to column i of a line.
void MovePixel(const uint8_t* sourceRow, int sx, uint8_t* line, int i, unsigned bits)
{
    // Sub-byte pixels are packed from the low bits up: with 2 bits per pixel, column 5 sits in
    // byte 1 at shift 2. Only the target pixel's own bits are replaced.
    if (bits < 8) {
        const unsigned perByte = 8 / bits, mask = (1u << bits) - 1;
        const unsigned value = (sourceRow[sx / perByte] >> (bits * (sx % perByte))) & mask;
        uint8_t& target = line[i / perByte];
        const unsigned shift = bits * (i % perByte);
        target = uint8_t((target & ~(mask << shift)) | (value << shift));
    } else {
        const unsigned bytes = bits / 8;
        std::memcpy(line + size_t(i) * bytes, sourceRow + size_t(sx) * bytes, bytes);
    }
}

}  // namespace

// Writes count pixels of transformed row y, starting at column x, into out in the working format.
// Orientations 0 and 6 read a source row forwards, 2 and 4 read one backwards, and all others map
// pixel by pixel.
void txImage::ReadTransformedRow(int x, int y, int count, uint8_t* out) const
{
    const unsigned workBits = m_workingFormat.GetBitsPerPixel();
    if (workBits == 0 || workBits % 8 != 0 || count <= 0 || !m_cache)
        return;
    const PixelFormat from = m_info.GetPixelFormat();
    const unsigned srcBits = from.GetBitsPerPixel();
    // Sources deeper than 64 bits per pixel are not read.
    if (srcBits == 0 || srcBits > 64)
        return;
    const basalt::Rect q = m_transform.GetCropPixelRect(true);
    // This is the same index that kOrientations uses.
    const int g = m_transform.GetQuarterTurns() + (m_transform.m_flip ? 4 : 0);
    const unsigned srcBytes = srcBits / 8, workBytes = workBits / 8;
    const bool wholeBytes = srcBits % 8 == 0;
    if (wholeBytes && (g == 0 || g == 6)) {
        // Orientation 6 takes source rows from the bottom up: in a 100-row crop, y 0 reads crop
        // row 99.
        const int row = q.y + (g == 0 ? y : q.height - 1 - y);
        if (const uint8_t* source = m_cache->GetPixelAddress(q.x + x, row))
            ConvertSourcePixels(source, from, out, m_workingFormat, count);
        return;
    }
    if (wholeBytes && (g == 2 || g == 4)) {
        const int row = q.y + (g == 4 ? y : q.height - 1 - y);
        // For a crop 100 wide, x 10 with count 5 starts at crop column 85, and the span 85 to 89
        // is reversed so that x 10 gets column 89.
        const uint8_t* source = m_cache->GetPixelAddress(q.x + q.width - x - count, row);
        if (!source)
            return;  // a row that could not be decoded
        // Reverses whichever side is smaller: converting first when working pixels are narrower,
        // otherwise reversing the source bytes into scratch before converting, or straight into
        // out when no conversion is needed.
        if (workBytes < srcBytes) {
            ConvertSourcePixels(source, from, out, m_workingFormat, count);
            ReversePixels(out, count, workBytes);
        } else if (from != m_workingFormat) {
            uint8_t* scratch = ScratchLine(size_t(count) * srcBytes);
            CopyReversed(source, scratch, count, srcBytes);
            ConvertSourcePixels(scratch, from, out, m_workingFormat, count);
        } else {
            CopyReversed(source, out, count, srcBytes);
        }
        return;
    }
    // A source column becomes the row (or the pixels are packed below a
    // byte): pixel by pixel into a line in the source format.
    const bool direct = from == m_workingFormat;
    // The size is computed in bits and rounded up to bytes so packed formats fit: 10 pixels of 4
    // bits need 5 bytes.
    uint8_t* line = direct ? out : ScratchLine((size_t(count) * srcBits + 7) / 8);
    for (int i = 0; i < count; ++i) {
        int sx, sy;
        MapToSource(g, q.width - 1, q.height - 1, x + i, y, sx, sy);
        // The whole source row is fetched and then indexed by q.x + sx; a row that cannot be
        // fetched stops the fill, leaving the rest of out unwritten.
        const uint8_t* sourceRow = m_cache->GetPixelAddress(0, q.y + sy);
        if (!sourceRow)
            return;
        MovePixel(sourceRow, q.x + sx, line, i, srcBits);
    }
    if (!direct)
        ConvertSourcePixels(line, from, out, m_workingFormat, count);
}

// Opens the cache when the line cache is not registered for this image, then reads through
// GetSourceLine. Returns null when there is no cache or opening fails.
const uint8_t* txImage::GetPixelPtr(int x, int y, int count)
{
    if (!m_cache)
        return nullptr;
    if (!GetLineCache().IsRegisteredFor(*this) && !m_cache->Open(*this, false))
        return nullptr;
    return GetSourceLine(*this, x, y, count);
}

// Out-of-range coordinates wrap when IxaDrawWrap is set (x -1 in width 10 becomes 9) and otherwise
// stick to the nearest edge; an empty size forces 0.
void txImage::ClampCoords(int& x, int& y, uint32_t flags) const
{
    int width, height;
    GetCroppedSize(width, height);
    auto clamp = [flags](int& v, int size) {
        if (size <= 0) {
            v = 0;
        } else if (v < 0 || v >= size) {
            if (flags & basalt::IxaDrawWrap)
                v = ((v % size) + size) % size;
            else
                v = v < 0 ? 0 : size - 1;
        }
    };
    clamp(x, width);
    clamp(y, height);
}

uint32_t txImage::GetPixelRaw(int x, int y, uint32_t flags)
{
    ClampCoords(x, y, flags);
    const uint8_t* p = GetPixelPtr(x, y, 1);
    if (!p)
        return 0;
    const unsigned bits = m_workingFormat.GetBitsPerPixel();
    switch (bits) {
    case 1:
    case 2:
    case 4:
        // The pixel is taken from the low bits upward, by x's position within its byte.
        return (p[0] >> (bits * (unsigned(x) % (8 / bits)))) & ((1u << bits) - 1);
    case 8:
        return p[0];
    case 16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 24:
        // Three bytes are assembled low byte first.
        return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16);
    case 32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

uint64_t txImage::GetPixel64(int x, int y, uint32_t flags)
{
    const unsigned bytes = m_workingFormat.GetBytesPerPixel();
    if (bytes <= 4)
        return GetPixelRaw(x, y, flags);
    ClampCoords(x, y, flags);
    const uint8_t* p = GetPixelPtr(x, y, 1);
    if (!p)
        return 0;
    // Six-byte pixels are built from four low bytes and two high bytes, each read in machine byte
    // order.
    if (bytes == 6) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 2);
        return low | (uint64_t(high) << 32);
    }
    if (bytes == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    return 0;
}

uint32_t txImage::PixelToArgb(uint32_t pixel) const { return basalt::PixelToArgb(pixel, m_workingFormat); }

uint32_t txImage::GetPixelARGB(int x, int y, uint32_t flags)
{
    // Pixels of up to 32 bits convert their raw value directly; wider pixels are converted from
    // their 64-bit value to Argb32.
    if (m_workingFormat.GetBitsPerPixel() <= 32)
        return PixelToArgb(GetPixelRaw(x, y, flags));
    return uint32_t(basalt::ConvertPixelValue(GetPixel64(x, y, flags), m_workingFormat,
                                              PixelFormat(basalt::PixelFormatArgb32)));
}

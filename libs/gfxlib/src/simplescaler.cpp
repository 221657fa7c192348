// Nearest-neighbour scaling with diagnostic switches.

#include "gfxlib/simplescaler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "basalt/thread.h"
#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

namespace {

// 2^30: positions of that magnitude or more fall back, so the floor results stay well inside
// int32_t.
constexpr double kCoordinateLimit = 1073741824.0;

// The pixel holding position v (floor: positions left of or above the
// source count down, not toward 0), or fallback for an unusable position.
int64_t Coordinate(double v, int64_t fallback)
{
    // -0.5 gives -1 and 2.7 gives 2; NaN, infinities and huge values give the fallback.
    return std::isfinite(v) && std::fabs(v) < kCoordinateLimit ? static_cast<int64_t>(std::floor(v)) : fallback;
}

}  // namespace

const char* const SimpleScaler::kDescriptor =
    "\x01id\x02"
    "0xD008\x01overpartition\x01name\x02"
    "Nearest neighbour scaling\x01params\x02"
    "bool Zephlin; def=false;bool ShowThreads; def=false;double sourceX; min=0; max=-1;"
    "double sourceY; min=0; max=-1;double sourceWidth; min=0; max=-1;double sourceHeight; min=0; max=-1;"
    "double destX; min=0; max=-1;double destY; min=0; max=-1;double destWidth; min=0; max=-1;"
    "double destHeight; min=0; max=-1;int slow; min=0; max=10; def=0;bool RandomDelays; def=false;";

SimpleScaler::SimpleScaler(GfxFilterHost* host, int32_t threadIndex) : GfxScalerFilter(host, threadIndex) {}

SimpleScaler::~SimpleScaler() = default;

void SimpleScaler::Init()
{
    // One random word per filter instance: its bytes tint the samples under ShowThreads, and its
    // low bit picks the delay under RandomDelays.
    m_random = static_cast<uint32_t>(std::rand());
}

// Coordinates of a run are destination coordinates; the mapping counts
// from (destX, destY), as the other scalers do.
void SimpleScaler::GetInputRect(basalt::Rect& rect, int32_t)
{
    // The run is measured from destX and destY and scaled into the source; the end is taken two
    // pixels past the run, and the span is inclusive. With scale 0.5, origins 0, rect.x 10 and
    // width 4, x = 5 and the end is floor(8) = 8, giving width 4. An unusable end position falls
    // back to x, which gives width 1.
    const ScalerGeometry& g = ReadGeometry();
    const double kx = g.ScaleX();
    const double ky = g.ScaleY();
    const double rx = static_cast<double>(rect.x) - g.destX;
    const double ry = static_cast<double>(rect.y) - g.destY;
    const int64_t x = Coordinate(g.sourceX + rx * kx, 0);
    const int64_t y = Coordinate(g.sourceY + ry * ky, 0);
    const int64_t width = Coordinate((rx + rect.width + 2) * kx + g.sourceX, x) - x + 1;
    const int64_t height = Coordinate((ry + rect.height + 2) * ky + g.sourceY, y) - y + 1;
    rect = basalt::Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

void SimpleScaler::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    ImageAccessor* input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (!input) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    const FilterParams& params = GetParams();
    const ScalerGeometry& g = ReadGeometry();
    const bool posterise = params.GetIntByName("Zephlin") != 0;
    const bool showThreads = params.GetIntByName("ShowThreads") != 0;
    const int32_t slow = params.GetIntByName("slow");
    const bool randomDelays = params.GetIntByName("RandomDelays") != 0;
    const double kx = g.ScaleX();
    const double ky = g.ScaleY();
    const double rx = static_cast<double>(x) - g.destX;
    const double ry = static_cast<double>(y) - g.destY;

    // c0 and width follow the same rule as GetInputRect, here for this single row.
    const int64_t c0 = Coordinate(rx * kx + g.sourceX, 0);
    const int64_t row = Coordinate(g.sourceY + ry * ky, 0);
    const int64_t width = Coordinate((rx + count + 2) * kx + g.sourceX, c0) - c0 + 1;
    const basalt::PixelFormat format = input->GetPixelFormat();
    UseFormat(output, format);
    // A width outside the int32_t range gives no source line, which leaves the zeroed output
    // below.
    const uint8_t* src =
        width >= 1 && width <= INT32_MAX ? input->GetLine(static_cast<int32_t>(c0), static_cast<int32_t>(row),
                                                         static_cast<int32_t>(width), this)
                                         : nullptr;
    uint8_t* out = output.BeginWrite(x, y, count, this);
    if (!out)
        return;
    const unsigned bits = format.GetBitsPerChannel();
    const size_t bytesPerPixel = format.GetBytesPerPixel();
    // The output is zeroed first, so a missing source line or a depth other than 8 or 16 bits
    // writes zero pixels.
    std::memset(out, 0, static_cast<size_t>(count) * bytesPerPixel);
    if (src && (bits == 8 || bits == 16)) {
        const size_t samples = bytesPerPixel / (bits / 8);
        for (int32_t k = 0; k < count; ++k) {
            int64_t p = Coordinate((k + rx) * kx + g.sourceX, c0) - c0;
            // Clamped into the fetched row, so rounding at either end cannot read outside it.
            p = p < 0 ? 0 : (p >= width ? width - 1 : p);
            for (size_t j = 0; j < samples; ++j) {
                // Byte j mod 4 of m_random, so each of the first four samples gets its own tint.
                const uint32_t tint = (m_random >> (8 * (j & 3))) & 0xFF;
                if (bits == 8) {
                    uint32_t v = src[static_cast<size_t>(p) * bytesPerPixel + j];
                    if (posterise)
                        v &= 0xF0;
                    if (showThreads && j < 4)
                        v = (v + tint) >> 1;
                    out[static_cast<size_t>(k) * bytesPerPixel + j] = static_cast<uint8_t>(v);
                } else {
                    const auto* s = reinterpret_cast<const uint16_t*>(src + static_cast<size_t>(p) * bytesPerPixel);
                    auto* o = reinterpret_cast<uint16_t*>(out + static_cast<size_t>(k) * bytesPerPixel);
                    uint32_t v = s[j];
                    if (posterise)
                        v &= 0xC000;
                    // Half the sample plus tint x 128 is at most 32767 + 255 x 128 = 65407, so it
                    // fits in 16 bits.
                    if (showThreads && j < 4)
                        v = tint * 128 + (v >> 1);
                    o[j] = static_cast<uint16_t>(v);
                }
            }
        }
    }
    // Both delays happen after the row is filled and before EndWrite.
    if (slow > 0)
        basalt::IxaThread::Sleep(static_cast<uint32_t>(slow));
    if (randomDelays)
        basalt::IxaThread::Sleep((m_random & 1) ? 50 : 25);
    output.EndWrite(this);
}

}  // namespace gfx

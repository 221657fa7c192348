// Film grain from a table seeded by the amount, started per row at a
// position seeded by the row.

#include "gfxlib/filmgrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basalt/prng.h"
#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

// FilterDefinition splits this text at each \x01 into fields and each field at \x02 into key and
// value; the params value declares the two offsets and the amount that Prepare reads by name.
const char* const FilmGrain::kDescriptor =
    "\x01id\x02"
    "0xA003\x01name\x02"
    "Film Grain\x01params\x02"
    "int Xoffset; min=0; max=-1; def=0;int Yoffset; min=0; max=-1; def=0;double Film Grain; def=25; max=100;";

FilmGrain::FilmGrain(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex) {}

FilmGrain::~FilmGrain() = default;

void FilmGrain::Init()
{
    m_table.clear();
}

// Must run before any ProcessLine: it fills the grain table and fixes the input and its 16-bit
// working format.
void FilmGrain::Prepare()
{
    const FilterParams& params = GetParams();
    const double amount = params.GetDoubleByName("Film Grain", 1.0);
    // Strength grows as 9000 * amount^1.2, with a negative amount counted as 0; for example the
    // default 25 gives about 9000 * 47.6, roughly 428,000, so b is capped at 9000, and every
    // amount from 1 up gives b = 9000.
    const auto a = static_cast<int32_t>(9000.0 * std::pow(std::max(amount, 0.0), 1.2));
    const int32_t b = std::min(a, 9000);
    m_active = a != 0;
    // The table is always sized, even when inactive, so the size check in ProcessLine passes after
    // Prepare; an inactive table stays all zero.
    m_table.assign(kTableSize, 0);
    // The seed depends only on b, so equal strengths build the same table on every run and in
    // every thread.
    basalt::Prng prng(static_cast<uint32_t>(static_cast<int64_t>(b) - 1073644850));
    if (m_active) {
        for (int32_t& entry : m_table)
            entry = prng.NextInt(-b, b);
    }
    m_offsetX = params.GetIntByName("Xoffset");
    m_offsetY = params.GetIntByName("Yoffset");
    // The input is fetched for this filter's thread; its format is switched to 16 bits per channel
    // so ProcessLine can read it as uint16_t samples.
    m_input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (m_input) {
        m_format = Format16(m_input->GetPixelFormat());
        UseFormat(*m_input, m_format);
    }
}

// Freeing the table makes ProcessLine write blank rows until the next Prepare, because its size
// check then fails.
void FilmGrain::Finish()
{
    m_table.clear();
    m_table.shrink_to_fit();
}

// The requested input area is shifted by the same offsets that ProcessLine adds to its reads.
void FilmGrain::GetInputRect(basalt::Rect& rect, int32_t)
{
    rect.x += GetParams().GetIntByName("Xoffset");
    rect.y += GetParams().GetIntByName("Yoffset");
}

void FilmGrain::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    // A missing input, or a table not built by Prepare, gives a black row instead of grain.
    if (!m_input || m_table.size() != kTableSize) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    UseFormat(output, m_format);
    const auto* src = reinterpret_cast<const uint16_t*>(m_input->GetLine(x + m_offsetX, y + m_offsetY, count, this));
    auto* out = reinterpret_cast<uint16_t*>(output.BeginWrite(x, y, count, this));
    if (!out)
        return;
    // Each sample of the 16-bit format takes two bytes.
    const int32_t samples = static_cast<int32_t>(m_format.GetBytesPerPixel() / 2);
    if (!src) {
        std::memset(out, 0, static_cast<size_t>(count) * samples * 2);
        output.EndWrite(this);
        return;
    }
    // Grain touches only the colour channels; the remaining samples, such as alpha, are copied. An
    // inactive filter copies every sample.
    const int32_t colors = m_active ? std::min(m_format.GetColorChannelCount(), samples) : 0;
    // Seeding by row makes each row's table start the same in every thread and run. For example, a
    // draw of 2 at x = -5 gives (2 - 5) % N = -3, then + N and % N gives N - 3.
    basalt::Prng prng(static_cast<uint32_t>(y));
    // Floor modulo: the pattern stays put for columns left of 0 too.
    const int64_t start = ((static_cast<int64_t>(prng.NextBelow(kTableSize)) + x) % kTableSize + kTableSize) %
                          kTableSize;
    static_assert((kTableSize & (kTableSize - 1)) == 0, "the table index wraps by masking");
    const int32_t* table = m_table.data();
    for (int32_t k = 0; k < count; ++k) {
        // Masking by kTableSize - 1 equals the modulo because the size is a power of two.
        const int32_t g = table[(start + k) & (kTableSize - 1)];
        const uint16_t* s = src + static_cast<size_t>(k) * samples;
        uint16_t* o = out + static_cast<size_t>(k) * samples;
        for (int32_t j = 0; j < colors; ++j) {
            const int32_t h = s[j];
            // The offset scales with brightness: with g = 9000, h = 0 adds (9000 * 16384) >> 15 =
            // 4500 and h = 65535 adds (9000 * 32767) >> 15 = 8999, so dark samples get about half
            // the grain of bright ones. The product stays within 32 bits.
            o[j] = ClampSample(h + ((g * ((h + 65536) >> 2)) >> 15));
        }
        for (int32_t j = colors; j < samples; ++j)
            o[j] = s[j];
    }
    output.EndWrite(this);
}

}  // namespace gfx

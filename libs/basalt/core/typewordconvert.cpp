/*
 * Converts lines of pixels between type-word layouts without colour management. ResampleSamples
 * changes only sample size, byte order and an XOR mask. PlainConvert maps colour channels through
 * a ChannelMap, first trying a direct byte shuffle and otherwise passing every sample through a
 * 16-bit value. PlainConvert writes only colour slots, so the destination's extra samples are left
 * to FinishExtras.
 */
#include "typewordconvert.h"

#include "basalt/pixelformat.h"
#include "rawpixel.h"
#include "samplelayout.h"

namespace basalt::detail {

using namespace lcmstype;

// Two bytes per sample with the 16-bit endian flag cleared, so the engine reads native-order
// 16-bit samples.
uint32_t NarrowType(uint32_t type) { return WithBytes(type, 2) & ~Endian16Bit; }

// Counts every colour and extra sample; for example, 16-bit RGBA over 10 pixels gives 2 * (3 + 1)
// * 10 = 80 bytes.
uint64_t LineSize(uint32_t type, int64_t n) { return uint64_t(Bytes(type)) * (Channels(type) + Extra(type)) * n; }

void ResampleSamples(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n, uint32_t mask)
{
    const unsigned sb = Bytes(s), db = Bytes(d);
    const bool sbe = Endian16(s), dbe = Endian16(d);
    const int64_t count = int64_t(Channels(s) + Extra(s)) * n;
    // Fast path from 16-bit native to 8-bit; the mask applies to the full 16-bit value before
    // narrowing.
    if (sb == 2 && db == 1 && !sbe) {
        for (int64_t i = 0; i < count; ++i)
            dst[i] = NarrowSample(Load16(src + 2 * i) ^ mask);
        return;
    }
    // Multiplying by 257 spreads 8 bits over 16, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
    if (sb == 1 && db == 2 && !dbe) {
        for (int64_t i = 0; i < count; ++i)
            Store16(dst + 2 * i, (src[i] * 257u) ^ mask);
        return;
    }
    for (int64_t i = 0; i < count; ++i)
        WriteSample16(dst + i * db, db, dbe, ReadSample16(src + i * sb, sb, sbe) ^ mask);
}

namespace {

// Source channel for each destination colour channel; -1: 0, -2: gray of RGB.
struct ChannelMap {
    int from[16];
};

// Gray to RGB maps to 0,0,0; CMYK to RGB maps to 0,1,2; RGB to gray maps to -2; destination
// channels the source lacks map to -1.
ChannelMap MapChannels(uint32_t s, uint32_t d)
{
    const unsigned sc = Channels(s), dc = Channels(d);
    ChannelMap map;
    for (unsigned k = 0; k < 16; ++k) {
        if (k >= dc)
            map.from[k] = -1;
        else if (sc == 1)
            map.from[k] = k < 3 ? 0 : -1;
        else if (dc == 1 && sc >= 3 && ColorSpace(s) == SpaceRgb)
            map.from[k] = -2;
        else
            map.from[k] = k < sc ? static_cast<int>(k) : -1;
    }
    return map;
}

// Interleaved 8-bit samples on both sides and plain copies: a byte shuffle.
bool ShuffleBytes(const SampleLayout& sl, const uint8_t* src, const SampleLayout& dl, uint8_t* dst, int64_t n,
                  const ChannelMap& map)
{
    if (sl.bytes != 1 || dl.bytes != 1 || sl.planar || dl.planar || sl.minIsWhite != dl.minIsWhite)
        return false;
    int fromSlot[16];
    for (unsigned k = 0; k < dl.colors; ++k) {
        if (map.from[k] == -2)
            return false;
        // Turns a source channel number into its byte offset within the source pixel.
        fromSlot[k] = map.from[k] < 0 ? -1 : sl.colorSlot[map.from[k]];
    }
    const unsigned sStep = sl.Samples(), dStep = dl.Samples();
    // A missing channel is written as zero in the min-is-black sense, which is 0xFF when both
    // sides are min-is-white.
    const uint8_t zero = sl.minIsWhite ? 0xFF : 0;
    for (int64_t p = 0; p < n; ++p, src += sStep, dst += dStep)
        for (unsigned k = 0; k < dl.colors; ++k)
            dst[dl.colorSlot[k]] = fromSlot[k] < 0 ? zero : src[fromSlot[k]];
    return true;
}

}  // namespace

void PlainConvert(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n)
{
    const SampleLayout sl(s), dl(d);
    const ChannelMap map = MapChannels(s, d);
    if (dl.colors == 0 || ShuffleBytes(sl, src, dl, dst, n, map))
        return;
    uint32_t in[16] = {};
    for (int64_t p = 0; p < n; ++p) {
        for (unsigned c = 0; c < sl.colors; ++c) {
            const uint32_t v = ReadSample16(src + sl.Offset(p, sl.colorSlot[c], n), sl.bytes, sl.bigEndian);
            // Brings min-is-white samples to min-is-black, so the mapping and the gray sum work in
            // one sense.
            in[c] = sl.minIsWhite ? 0xFFFF - v : v;
        }
        for (unsigned k = 0; k < dl.colors; ++k) {
            uint32_t v = 0;
            if (map.from[k] >= 0)
                v = in[map.from[k]];
            else if (map.from[k] == -2)
                v = (16 * in[2] + 27 * in[1] + 21 * in[0]) / 64;
            if (dl.minIsWhite)
                v = 0xFFFF - v;
            WriteSample16(dst + dl.Offset(p, dl.colorSlot[k], n), dl.bytes, dl.bigEndian, v);
        }
    }
}

void FinishExtras(uint32_t s, const uint8_t* src, uint32_t d, uint8_t* dst, int64_t n, bool noProfile)
{
    const SampleLayout sl(s), dl(d);
    if (dl.extras == 0)
        return;
    const bool depthsOk = (sl.bytes == 1 || sl.bytes == 2) && (dl.bytes == 1 || dl.bytes == 2);
    // When the counts or depths differ, the source extras are not read and every destination extra
    // becomes 0xFFFF (opaque).
    if (sl.extras != dl.extras || !depthsOk) {
        for (int64_t p = 0; p < n; ++p)
            for (unsigned k = 0; k < dl.extras; ++k)
                WriteSample16(dst + dl.Offset(p, dl.extraSlot[k], n), dl.bytes, dl.bigEndian, 0xFFFF);
        return;
    }
    for (int64_t p = 0; p < n; ++p)
        for (unsigned k = 0; k < dl.extras; ++k) {
            const uint32_t v = ReadSample16(src + sl.Offset(p, sl.extraSlot[k], n), sl.bytes, sl.bigEndian);
            WriteSample16(dst + dl.Offset(p, dl.extraSlot[k], n), dl.bytes, dl.bigEndian, v);
        }
    const unsigned space = ColorSpace(s);
    // Runs after the copy and inverts every byte of the line, extras included.
    if (noProfile && (space == SpaceCmy || space == SpaceCmyk) && sl.minIsWhite) {
        const uint64_t bytes = LineSize(d, n);
        for (uint64_t i = 0; i < bytes; ++i)
            dst[i] = static_cast<uint8_t>(~dst[i]);
    }
}

}  // namespace basalt::detail

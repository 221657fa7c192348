// Direct access to the resolution entries of a TIFF directory, for what the
// library's tag interface cannot do: hand out the numerator of a rational
// with a zero denominator, and store a rational exactly as given.
#include <cmath>
#include <cstring>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/tiffcodec.h"

namespace codec {

namespace {

// Tags 282 and 283 and type 5, rational, are TIFF numbers. Each 12-byte entry holds the tag, type,
// count and a value or offset.
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTypeRational = 5;
constexpr uint32_t kEntrySize = 12;

// Bytes 01 02 read as 0x0102 big-endian and 0x0201 little-endian.
uint16_t Get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                     : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) p[bigEndian ? 3 - i : i] = uint8_t(value >> (8 * i));
}

// An 8-byte rational does not fit in an entry, so the entry holds the offset where its numerator
// and denominator lie.
struct RationalEntry {
    uint16_t tag;
    uint32_t valueOffset;
};

// The single-value rational resolution entries of the directory.
std::vector<RationalEntry> FindResolutionEntries(basalt::IxaFile* file, uint64_t directoryOffset, bool bigEndian) {
    // Empty when there is no file, the offset exceeds 32 bits, a seek or read fails, or the
    // directory has no entries.
    std::vector<RationalEntry> found;
    if (!file || directoryOffset > 0xFFFFFFFFu || !file->SeekExact(int64_t(directoryOffset), 0)) return found;
    uint8_t countBytes[2];
    if (file->Read(countBytes, 2) != 2) return found;
    const uint32_t count = Get16(countBytes, bigEndian);
    std::vector<uint8_t> entries(size_t(count) * kEntrySize);
    if (entries.empty() || file->Read(entries.data(), uint32_t(entries.size())) != entries.size()) return found;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + size_t(i) * kEntrySize;
        const uint16_t tag = Get16(entry, bigEndian);
        // Only single-value rational entries are taken.
        if ((tag == kTagXResolution || tag == kTagYResolution) && Get16(entry + 2, bigEndian) == kTypeRational &&
            Get32(entry + 4, bigEndian) == 1)
            found.push_back({tag, Get32(entry + 8, bigEndian)});
    }
    return found;
}

}  // namespace

TiffResolutionOverrides ReadTiffResolutionOverrides(basalt::IxaFile* file, uint64_t directoryOffset,
                                                    bool bigEndian) {
    TiffResolutionOverrides overrides;
    if (!file) return overrides;
    // The position is restored afterwards, because the library's handle reads the same file.
    const int64_t position = file->Tell();
    for (const RationalEntry& entry : FindResolutionEntries(file, directoryOffset, bigEndian)) {
        uint8_t value[8];
        if (!file->SeekExact(entry.valueOffset, 0) || file->Read(value, 8) != 8) continue;
        const uint32_t numerator = Get32(value, bigEndian);
        // Only a zero denominator gives an override. 300/0 gives 300, and a numerator of 0 or 1
        // gives 0.0.
        if (Get32(value + 4, bigEndian) != 0) continue;
        const double override = numerator < 2 ? 0.0 : double(numerator);
        if (entry.tag == kTagXResolution) {
            overrides.hasX = true;
            overrides.x = override;
        } else {
            overrides.hasY = true;
            overrides.y = override;
        }
    }
    file->Seek(position, 0);
    return overrides;
}

// Rewrites only the first directory, whose offset is in header bytes 4 to 7. Each value is stored
// as dpi*10000 over 10000, so 300.5 becomes 3005000/10000.
void RewriteTiffResolutionRationals(FormatEncoder& encoder, bool bigEndian, double xResolution,
                                    double yResolution) {
    basalt::IxaFile* file = encoder.GetFile();
    if (!file) return;
    const int64_t position = file->Tell();
    uint8_t header[8];
    if (!file->SeekExact(0, 0) || file->Read(header, 8) != 8) return;
    const uint32_t directoryOffset = Get32(header + 4, bigEndian);
    for (const RationalEntry& entry : FindResolutionEntries(file, directoryOffset, bigEndian)) {
        const double dpi = entry.tag == kTagXResolution ? xResolution : yResolution;
        const double scaled = std::trunc(dpi * 10000.0);
        // Negative values, NaN, and values above the 32-bit range leave that entry as it was.
        if (!(scaled >= 0) || scaled > 4294967295.0) continue;
        uint8_t value[8];
        Put32(value, uint32_t(scaled), bigEndian);
        Put32(value + 4, 10000, bigEndian);
        // A failed seek or write stops the loop; the position is restored either way.
        if (!file->SeekExact(entry.valueOffset, 0) || !encoder.WriteBytes(value, 8)) break;
    }
    file->Seek(position, 0);
}

}  // namespace codec

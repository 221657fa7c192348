// Photoshop image resources travel with a TIFF; their ResolutionInfo must
// say the resolution of the output, not of the source.
#include <cmath>

#include "imagecodec/tiffcodec.h"

namespace codec {

namespace {

constexpr uint16_t kResolutionInfoId = 0x03ED;
constexpr uint32_t kResolutionInfoSize = 16;

uint32_t GetBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t GetBig16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

void PutBig32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// 16.16 fixed point, truncated, times 2.54 for a resource whose unit is 2
// (centimetres).
void StoreResolution(uint8_t* field, double dpi, uint16_t unit) {
    double value = dpi * (unit == 2 ? 2.54 : 1.0) * 65536.0;
    value = std::trunc(value);
    if (!(value >= 0)) value = 0;
    if (value > 4294967295.0) value = 4294967295.0;
    PutBig32(field, uint32_t(value));
}

}  // namespace

void RewriteResolutionInfo(uint8_t* block, uint32_t size, double xResolution, double yResolution) {
    if (!block) return;
    uint64_t position = 0;
    for (;;) {
        // "8BIM", ID, name length byte
        if (position + 7 > size) return;
        const uint8_t* resource = block + position;
        if (resource[0] != '8' || resource[1] != 'B' || resource[2] != 'I' || resource[3] != 'M') return;
        const uint16_t id = GetBig16(resource + 4);
        uint64_t nameField = 1 + uint64_t(resource[6]);
        if (nameField & 1) ++nameField;
        const uint64_t sizeAt = position + 6 + nameField;
        if (sizeAt + 4 > size) return;
        const uint32_t dataSize = GetBig32(block + sizeAt);
        const uint64_t dataAt = sizeAt + 4;
        // The data must lie inside the block; ending exactly at its end counts.
        if (dataAt + dataSize > size) return;
        if (id == kResolutionInfoId && dataSize >= kResolutionInfoSize) {
            uint8_t* data = block + dataAt;
            StoreResolution(data, xResolution, GetBig16(data + 4));
            StoreResolution(data + 8, yResolution, GetBig16(data + 12));
        }
        position = dataAt + dataSize + (dataSize & 1);
    }
}

}  // namespace codec

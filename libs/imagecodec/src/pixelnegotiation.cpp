// Choosing the encoder's pixel format closest to the image's.
#include <atomic>
#include <cstdint>

#include "imagecodec/codecregistry.h"

namespace codec {

namespace {

std::atomic<bool> s_extendedPixelFormats{false};

// Rows: wanted colour model, columns: candidate model (1 palette ... 8 Lab).
constexpr int kModelCost[8][8] = {
    {9, 3, 4, 0, 0, 1, 5, 8},  // palette
    {9, 0, 1, 2, 2, 3, 5, 8},  // gray
    {9, 2, 0, 3, 3, 1, 5, 8},  // alpha-gray
    {9, 4, 5, 0, 0, 1, 3, 8},  // RGB
    {9, 4, 5, 0, 0, 2, 3, 8},  // BGR
    {9, 5, 4, 1, 2, 0, 3, 8},  // ARGB
    {9, 4, 5, 1, 3, 2, 0, 8},  // CMYK
    {9, 5, 6, 1, 2, 3, 4, 0},  // Lab
};

int64_t ModelCost(int wanted, int candidate) {
    if (wanted < 1 || wanted > 8 || candidate < 1 || candidate > 8) return 999;
    return kModelCost[wanted - 1][candidate - 1];
}

}  // namespace

void EnableExtendedPixelFormats() { s_extendedPixelFormats = true; }

void SetExtendedPixelFormats(bool enabled) { s_extendedPixelFormats = enabled; }

bool AreExtendedPixelFormatsEnabled() { return s_extendedPixelFormats; }

basalt::PixelFormat ChooseClosestPixelFormat(const basalt::PixelFormat* offered, int32_t count,
                                             basalt::PixelFormat wanted) {
    if (!offered || count <= 0) return wanted;
    if (count == 1 && offered[0].Is(0)) return wanted;
    const int wantedModel = wanted.GetColorModelWithAlpha();
    const int64_t wantedBits = wanted.GetBitsPerChannel();
    const bool extended = s_extendedPixelFormats;
    int32_t best = -1;
    int64_t bestCost = 0;
    for (int32_t i = 0; i < count; ++i) {
        const basalt::PixelFormat& candidate = offered[i];
        if (candidate == wanted) return candidate;
        const int model = candidate.GetColorModelWithAlpha();
        if (model > 6 && !extended) continue;
        int64_t difference = int64_t(candidate.GetBitsPerChannel()) - wantedBits;
        if (difference < 0) difference += 256;
        const int64_t cost = ModelCost(wantedModel, model) * 65536 + difference;
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    // Every entry skipped (only CMYK or Lab on offer without the extended
    // formats): the encoder's first format is the one it surely writes.
    return best >= 0 ? offered[best] : offered[0];
}

}  // namespace codec

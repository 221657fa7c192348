#pragma once
// Runs an enlargement filter of the processing library over a whole image
// on all cores, as the engine does.

#include "photo.h"

namespace nettrain {

enum class FilterKind { Neural, LattixMax };

// How the filter is handed the pixels: blue first as the 48-bit table format
// (what PNG sources become), or red first as the engine holds TIFF sources
// and the preview's display format. The score must not depend on it.
enum class ChannelOrder { BlueFirst, RedFirst };

// A 2x enlargement of image (RGB, 16 bits). Lattix Max runs as the
// application's "Generic" preset with film grain 0: grain is noise, and
// noise only lowers the score.
RgbImage EnlargeWithFilter(const RgbImage& image, FilterKind kind, ChannelOrder order = ChannelOrder::BlueFirst);

}  // namespace nettrain

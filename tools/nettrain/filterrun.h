#pragma once
// Runs an enlargement filter of the processing library over a whole image
// on all cores, as the engine does.

#include "photo.h"

namespace nettrain {

enum class FilterKind { Neural, MphView2 };

bool HasMphView2();
// A 2x enlargement of image (RGB, 16 bits); an empty image when the filter
// is not available.
RgbImage EnlargeWithFilter(const RgbImage& image, FilterKind kind);

}  // namespace nettrain

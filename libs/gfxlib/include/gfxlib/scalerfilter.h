#pragma once
// GfxScalerFilter: the common base of the scaling filters. Every scaler
// reads the same eight geometry parameters (an absent one reads as 0) and
// maps a destination rectangle into source coordinates by one rule.

#include <cstdint>

#include "basalt/geometry.h"
#include "gfxlib/filter.h"

namespace gfx {

class FilterParams;

// sourceX ... sourceHeight: the region of the input that is scaled, in
// input pixels; destX, destY: where it lands; destWidth, destHeight: the
// size of the whole scaled result.
struct ScalerGeometry {
    double sourceX = 0.0;
    double sourceY = 0.0;
    double sourceWidth = 0.0;
    double sourceHeight = 0.0;
    int32_t destX = 0;
    int32_t destY = 0;
    int32_t destWidth = 0;
    int32_t destHeight = 0;

    // Source pixels per destination pixel; 0 without a destination size.
    double ScaleX() const { return destWidth != 0 ? sourceWidth / destWidth : 0.0; }
    double ScaleY() const { return destHeight != 0 ? sourceHeight / destHeight : 0.0; }
    // (kx (x - destX) + sourceX, ky (y - destY) + sourceY, kx w, ky h).
    basalt::RectD MapToSource(const basalt::Rect& dest) const;
};

ScalerGeometry ReadScalerGeometry(const FilterParams& params);

class GfxScalerFilter : public GfxFilter {
public:
    GfxScalerFilter(GfxFilterHost* host, int32_t threadIndex);
    ~GfxScalerFilter() override;

protected:
    // Reads the geometry of the coming run from the host's parameters.
    const ScalerGeometry& ReadGeometry();

    ScalerGeometry m_geometry;
};

}  // namespace gfx

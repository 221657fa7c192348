// The scaler base: its geometry parameters and the source-rectangle rule.

#include "gfxlib/scalerfilter.h"

#include "gfxlib/filterparams.h"

namespace gfx {

// Measures the run from (destX, destY), scales it by ScaleX and ScaleY and adds the source origin;
// with a scale of 2, destX 10 and sourceX 5, dest x 14 and width 3 map to source x 13 and width 6.
basalt::RectD ScalerGeometry::MapToSource(const basalt::Rect& dest) const
{
    const double kx = ScaleX();
    const double ky = ScaleY();
    return basalt::RectD(kx * (static_cast<double>(dest.x) - destX) + sourceX,
                         ky * (static_cast<double>(dest.y) - destY) + sourceY, kx * dest.width,
                         ky * dest.height);
}

ScalerGeometry ReadScalerGeometry(const FilterParams& params)
{
    ScalerGeometry g;
    g.sourceX = params.GetDoubleByName("sourceX");
    g.sourceY = params.GetDoubleByName("sourceY");
    g.sourceWidth = params.GetDoubleByName("sourceWidth");
    g.sourceHeight = params.GetDoubleByName("sourceHeight");
    g.destX = params.GetIntByName("destX");
    g.destY = params.GetIntByName("destY");
    g.destWidth = params.GetIntByName("destWidth");
    g.destHeight = params.GetIntByName("destHeight");
    return g;
}

GfxScalerFilter::GfxScalerFilter(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex) {}

GfxScalerFilter::~GfxScalerFilter() = default;

// Reads the parameters afresh on each call; the returned reference points to m_geometry, which the
// next call overwrites.
const ScalerGeometry& GfxScalerFilter::ReadGeometry()
{
    m_geometry = ReadScalerGeometry(GetParams());
    return m_geometry;
}

}  // namespace gfx

// The host's CMYK-to-RGB conversion, tabulated through its colour services
// so that a document costs one grid of host calls instead of one per pixel.
#pragma once

#include "filterhost.h"
#include "multilinearinterpolation.h"

namespace qvPluginFrame {

class CmykProfileInterpolation : public tarvexplugin::MultiLinearInterpolation {
public:
    CmykProfileInterpolation(ColorServicesProc colorServices, int sourceBits, int destinationBits)
        : m_colorServices(colorServices), m_sourceBits(sourceBits), m_destinationBits(destinationBits)
    {
    }

    // The record of the conversion that builds the grid.
    void SetColorServicesInfo(ColorServicesInfo* info) { m_info = info; }

protected:
    void Evaluate(const double* point, double* out) override;

private:
    ColorServicesInfo* m_info = nullptr;
    ColorServicesProc m_colorServices;
    int m_sourceBits;
    int m_destinationBits;
};

}  // namespace qvPluginFrame

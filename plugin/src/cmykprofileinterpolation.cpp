#include "cmykprofileinterpolation.h"

namespace qvPluginFrame {

namespace {

int Scale32768To255(int v)
{
    return v * 255 >> 15;
}

}  // namespace

void CmykProfileInterpolation::Evaluate(const double* point, double* out)
{
    if (!m_info) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const int v = static_cast<int>(point[i]);
        m_info->colorComponents[i] = static_cast<int16_t>(m_sourceBits == 16 ? Scale32768To255(v) : v);
    }
    // The host's answer is its own: a failed conversion leaves the record's
    // components as they are, which is what the grid then holds.
    if (m_colorServices)
        m_colorServices(m_info);
    for (int i = 0; i < 3; ++i)
        out[i] = m_info->colorComponents[i];
}

}  // namespace qvPluginFrame

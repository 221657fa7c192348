/*
 * Tabulates a derived class's Evaluate on a regular grid and interpolates between the grid points.
 * Setup samples every grid point into one table: point index i spells the coordinates in base P
 * with axis 0 as the lowest digit, and each point's M outputs are stored side by side. Interpolate
 * finds the grid cell around the input and blends the 2^N corner values by their multilinear
 * weights. A scratch of N doubles after the table holds the grid coordinates during Setup and the
 * cell fractions during Interpolate, so calls on one object must not overlap.
 */
#include "multilinearinterpolation.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tarvexplugin {

// The table and scratch share one block, so a single free releases both.
MultiLinearInterpolation::~MultiLinearInterpolation()
{
    std::free(m_table);
}

// Each call discards the previous table. For example, minimum 0, maximum 1 and 9 points give a
// step of 0.125.
void MultiLinearInterpolation::Setup(uint32_t inputs, uint32_t outputs, uint32_t points, double minimum,
                                     double maximum)
{
    m_minimum = minimum;
    m_range = maximum - minimum;
    m_inputs = inputs;
    m_outputs = outputs;
    m_points = points;
    m_step = m_range / (points - 1.0);

    std::free(m_table);
    m_table = nullptr;
    m_fractions = nullptr;
    m_tableSize = 0;

    // Stops when P^N passes the uint32 range, which leaves the object not ready.
    uint64_t count = 1;
    for (uint32_t j = 0; j < inputs; ++j) {
        count *= points;
        if (count > std::numeric_limits<uint32_t>::max())
            return;
    }
    const uint64_t tableSize = count * outputs;
    // The table plus N scratch doubles must fit in a uint32 byte count.
    if (tableSize + inputs > std::numeric_limits<uint32_t>::max() / sizeof(double))
        return;
    auto* block = static_cast<double*>(std::malloc((tableSize + inputs) * sizeof(double)));
    if (!block)
        return;
    m_table = block;
    m_tableSize = static_cast<uint32_t>(tableSize);
    m_fractions = block + tableSize;

    // Decodes i into grid coordinates. For example, with 2 inputs and 9 points, i = 10 gives axis
    // 0 digit 1 and axis 1 digit 1, which is the point (min+step, min+step).
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t rest = i;
        for (uint32_t j = 0; j < inputs; ++j) {
            m_fractions[j] = m_step * static_cast<double>(rest % points) + minimum;
            rest /= points;
        }
        // Setup calls the virtual Evaluate, so it must run after the derived object is fully
        // constructed.
        Evaluate(m_fractions, m_table + i * outputs);
    }
}

// Without a table, every output is the minimum.
void MultiLinearInterpolation::Interpolate(const double* in, double* out) const
{
    if (!m_table) {
        for (uint32_t k = 0; k < m_outputs; ++k)
            out[k] = m_minimum;
        return;
    }
    uint64_t base = 0;
    uint64_t stride = 1;
    const uint32_t top = m_points - 1;
    for (uint32_t j = 0; j < m_inputs; ++j) {
        double g = in[j] - m_minimum;
        uint32_t index = 0;
        double fraction = 0;
        // Inputs at or below the minimum use index 0 with fraction 0, and inputs at or above the
        // maximum use the top index. For example, 0.3 with step 0.125 gives g = 2.4, index 2 and
        // fraction 0.4.
        if (g >= m_range) {
            index = top;
        } else if (g > 0) {
            g /= m_step;
            const double f = std::floor(g);
            index = static_cast<uint32_t>(f);
            // An index that reaches the top keeps fraction 0, so its upper neighbour gets zero
            // weight.
            if (index < top)
                fraction = g - f;
            else
                index = top;
        }
        m_fractions[j] = fraction;
        base += index * stride;
        stride *= m_points;
    }
    base *= m_outputs;
    for (uint32_t k = 0; k < m_outputs; ++k)
        out[k] = 0;

    // Each bit of c picks the upper (weight f) or lower (weight 1-f) neighbour on one axis. With
    // the fraction 0.4 above, the upper corner gets 0.4 and the lower 0.6.
    const uint32_t corners = 1u << m_inputs;
    for (uint32_t c = 0; c < corners; ++c) {
        uint64_t offset = 0;
        uint64_t cornerStride = m_outputs;
        double weight = 1;
        for (uint32_t j = 0; j < m_inputs; ++j) {
            if (c & (1u << j)) {
                offset += cornerStride;
                weight *= m_fractions[j];
            } else {
                weight *= 1 - m_fractions[j];
            }
            cornerStride *= m_points;
        }
        // Corners with negligible weight are skipped, which also keeps a top-edge cell from
        // reading past the table; the bound check guards any remaining offset.
        if (weight < 1e-8 || base + offset > static_cast<uint64_t>(m_tableSize) - m_outputs)
            continue;
        const double* value = m_table + base + offset;
        for (uint32_t k = 0; k < m_outputs; ++k)
            out[k] += value[k] * weight;
    }
}

}  // namespace tarvexplugin

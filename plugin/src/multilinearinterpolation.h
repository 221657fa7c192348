// A table-driven multilinear interpolator of a function of N inputs and
// M outputs, tabulated once on a regular grid of P points per axis.
#pragma once

#include <cstdint>

namespace tarvexplugin {

class MultiLinearInterpolation {
public:
    MultiLinearInterpolation() = default;
    virtual ~MultiLinearInterpolation();
    MultiLinearInterpolation(const MultiLinearInterpolation&) = delete;
    MultiLinearInterpolation& operator=(const MultiLinearInterpolation&) = delete;

    // Tabulates the function; when the table cannot be allocated the object
    // stays not ready.
    void Setup(uint32_t inputs, uint32_t outputs, uint32_t points, double minimum, double maximum);
    void Interpolate(const double* in, double* out) const;
    bool IsReady() const { return m_table != nullptr; }

protected:
    // The tabulated function: a grid point of N values gives M values.
    virtual void Evaluate(const double* point, double* out) = 0;

private:
    double m_minimum = 0;
    double m_range = 0;
    double m_step = 0;
    uint32_t m_inputs = 0;
    uint32_t m_outputs = 0;
    uint32_t m_points = 0;
    uint32_t m_tableSize = 0;
    double* m_fractions = nullptr;
    double* m_table = nullptr;
};

}  // namespace tarvexplugin

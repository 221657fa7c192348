/*
 * Doubles a luminance plane in two ways and scores the results against a reference. NeuralDouble
 * takes each source pixel's 7 x 7 window and normalises it. It then runs the network once over all
 * lanes of that window's variants and writes four output pixels from pairs of outputs.
 * LanczosDouble filters the rows and then the columns with a Lanczos-3 kernel. Psnr compares two
 * planes of the same size away from their borders.
 */
#include "evaluate.h"

#include <cmath>
#include <vector>

#include "gfxlib/neuralenlarge.h"

namespace nettrain {

Plane NeuralDouble(gfx::NeuralNetwork& network, const Plane& source)
{
    constexpr size_t L = gfx::NeuralNetwork::kLanes;
    Plane out;
    out.width = source.width * 2;
    out.height = source.height * 2;
    out.values.assign(static_cast<size_t>(out.width) * out.height, 0.0);
    std::vector<double> input(gfx::kWindowValues * L);
    double window[gfx::kWindowValues];
    double normalised[gfx::kWindowValues];
    double variant[gfx::kWindowValues];
    double result[L];
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < source.width; ++x) {
            source.Window(x, y, window);
            const gfx::WindowNormalisation n = gfx::NormaliseWindow(window, normalised);
            double quarter[4];
            // Near-flat windows skip the network: all four quarters copy the window's unnormalised
            // centre value.
            if (n.range < 0.00002) {
                for (double& q : quarter)
                    q = window[gfx::kWindowValues / 2];
            } else {
                // Lane l holds variant l >> 1, transposed when l is odd, so lane 5 is variant 2
                // transposed. The input is lane-interleaved: value k of lane l sits at k * L + l.
                for (size_t lane = 0; lane < L; ++lane) {
                    gfx::WindowVariant(normalised, static_cast<int>(lane >> 1), (lane & 1) != 0, variant);
                    for (int k = 0; k < gfx::kWindowValues; ++k)
                        input[static_cast<size_t>(k) * L + lane] = variant[k];
                }
                network.EvaluateMany(input.data(), L, result);
                const double nc = normalised[gfx::kWindowValues / 2];
                // Quarter v adds the plain and transposed outputs of variant v to the normalised
                // centre, minus 1, and MapBlockValue maps the sum back through the window's
                // normalisation. Outputs 0.6 and 0.5 with centre 0.3 give 0.4.
                for (int v = 0; v < 4; ++v)
                    quarter[v] = gfx::MapBlockValue(n, result[2 * v] + result[2 * v + 1] + nc - 1.0);
            }
            // Quarter v lands at row 2y + (v >> 1), column 2x + (v & 1), so v = 2 is the lower
            // left pixel of the 2 x 2 block.
            for (int v = 0; v < 4; ++v)
                out.values[static_cast<size_t>(2 * y + (v >> 1)) * out.width + 2 * x + (v & 1)] = quarter[v];
        }
    return out;
}

namespace {

double Lanczos3(double d)
{
    d = std::fabs(d);
    // The kernel tends to 1 as d goes to 0, and this branch avoids 0 / 0.
    if (d < 1e-12)
        return 1.0;
    if (d >= 3.0)
        return 0.0;
    const double a = M_PI * d;
    return 3.0 * std::sin(a) * std::sin(a / 3.0) / (a * a);
}

// Doubles one line of n values read at stride.
void LanczosLine(const double* in, size_t stride, int32_t n, double* out, size_t outStride)
{
    for (int32_t X = 0; X < 2 * n; ++X) {
        // Output X samples source position (X + 0.5) / 2 - 0.5, which keeps pixel centres aligned:
        // X = 0 gives -0.25 and X = 3 gives 1.25.
        const double x = (X + 0.5) / 2.0 - 0.5;
        const int32_t base = static_cast<int32_t>(std::floor(x));
        double sum = 0.0, wsum = 0.0;
        // Taps base - 2 to base + 3 cover every point within 3 of x. Indices outside the line
        // repeat the edge value, and dividing by the weight total keeps a flat line flat.
        for (int32_t i = base - 2; i <= base + 3; ++i) {
            const double w = Lanczos3(x - i);
            const int32_t c = i < 0 ? 0 : (i >= n ? n - 1 : i);
            sum += w * in[static_cast<size_t>(c) * stride];
            wsum += w;
        }
        out[static_cast<size_t>(X) * outStride] = sum / wsum;
    }
}

}  // namespace

Plane LanczosDouble(const Plane& source)
{
    Plane wide;
    wide.width = source.width * 2;
    wide.height = source.height;
    wide.values.resize(static_cast<size_t>(wide.width) * wide.height);
    for (int32_t y = 0; y < source.height; ++y)
        LanczosLine(&source.values[static_cast<size_t>(y) * source.width], 1, source.width,
                    &wide.values[static_cast<size_t>(y) * wide.width], 1);
    Plane out;
    out.width = wide.width;
    out.height = source.height * 2;
    out.values.resize(static_cast<size_t>(out.width) * out.height);
    for (int32_t x = 0; x < wide.width; ++x)
        LanczosLine(&wide.values[static_cast<size_t>(x)], static_cast<size_t>(wide.width), wide.height,
                    &out.values[static_cast<size_t>(x)], static_cast<size_t>(out.width));
    // The kernel's negative lobes can overshoot near sharp edges, so the values are clamped back
    // to 0 ... 1.
    for (double& v : out.values)
        v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    return out;
}

double Psnr(const Plane& a, const Plane& b)
{
    double sum = 0.0;
    size_t count = 0;
    // Only pixels at least 8 away from every edge count, so a side of 16 pixels or fewer leaves
    // count at 0.
    for (int32_t y = 8; y + 8 < a.height; ++y)
        for (int32_t x = 8; x + 8 < a.width; ++x) {
            const double d = a.At(x, y) - b.At(x, y);
            sum += d * d;
            ++count;
        }
    // With peak 1, PSNR is 10 log10(1 / mean squared error); a mean squared error of 0.0001 gives
    // 40 dB. No counted pixels, or identical planes, give 99.
    return count && sum > 0.0 ? 10.0 * std::log10(static_cast<double>(count) / sum) : 99.0;
}

}  // namespace nettrain

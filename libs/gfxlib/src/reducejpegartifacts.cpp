// JPEG-artifact reduction: a 3 x 3 blur in flat areas, an edge-directed
// value along strong edges, blended by the gradient.

#include "gfxlib/reducejpegartifacts.h"

#include <algorithm>
#include <cmath>

#include "edgeenhance.h"
#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

namespace {

constexpr int32_t kMaxColorChannels = 16;
constexpr int32_t kFlatRange = 3084;        // 12 levels of 8 bits
constexpr double kLowGradient = 3084.0;
constexpr double kEdgeGradient = 6168.0;
// Equals kLowGradient plus the 13364 used as the blend span in EnhancedSample, so that blend
// reaches the plain centre exactly here.
constexpr double kFullGradient = 16448.0;
constexpr double kDirectionEpsilon = 0.0000001;

inline int32_t S(const int32_t w[25], int r, int c)
{
    return w[r * 5 + c];
}

// The gradient sums over the centre 3 x 3 with weights 16, 96, 16 per axis.
void Gradients(const int32_t w[25], double& gx, double& gy, double& sgx, double& sgy)
{
    // Each axis' weights sum to 128, so the products total 16384 and the divisions below give
    // weighted averages of central differences; a ramp where every dx is 100 yields gx = sgx =
    // 100. The absolute sums measure any change, while the signed sums measure change in one
    // consistent direction.
    static const int64_t kWeight[3] = {16, 96, 16};
    int64_t ax = 0;
    int64_t ay = 0;
    int64_t sx = 0;
    int64_t sy = 0;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const int64_t weight = kWeight[r - 1] * kWeight[c - 1];
            const int64_t dx = S(w, r, c + 1) - S(w, r, c - 1);
            const int64_t dy = S(w, r + 1, c) - S(w, r - 1, c);
            ax += weight * (dx < 0 ? -dx : dx);
            ay += weight * (dy < 0 ? -dy : dy);
            sx += weight * dx;
            sy += weight * dy;
        }
    }
    gx = ax / 16384.0;
    gy = ay / 16384.0;
    sgx = sx / 16384.0;
    sgy = sy / 16384.0;
}

// Edges: a signed gradient above 6168, its weight growing up to 10485.6.
const enhance::EdgeSettings<double> kEdges{kEdgeGradient, 4317.6, 0.0, kDirectionEpsilon};

// The enhanced value of one colour sample: w is the 5 x 5 window around it
// (row-major, centre w[12]), blurred its 3 x 3 blur.
double EnhancedSample(const int32_t w[25], int32_t blurred)
{
    // The range of the centre 3 x 3; a window spreading no more than kFlatRange counts as flat and
    // keeps the blur.
    int32_t lo = S(w, 1, 1);
    int32_t hi = lo;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            lo = std::min(lo, S(w, r, c));
            hi = std::max(hi, S(w, r, c));
        }
    }
    if (hi - lo <= kFlatRange)
        return blurred;
    double gx;
    double gy;
    double sgx;
    double sgy;
    Gradients(w, gx, gy, sgx, sgy);
    const double g = std::sqrt(gx * gx + gy * gy);
    if (g <= kLowGradient)
        return blurred;
    double alpha = 0.0;
    double vD = 0.0;
    const double edge = std::sqrt(sgx * sgx + sgy * sgy);
    // Computed only above kEdgeGradient; otherwise alpha stays 0 and the final blend is skipped.
    if (g > kEdgeGradient)
        vD = enhance::EdgeDirected(w, 0.0, 0.0, sgx, sgy, edge, kEdges, alpha);
    const double centre = S(w, 2, 2);
    double v = centre;
    if (g < kFullGradient) {
        // tau rises from 0 at kLowGradient to 1 at kFullGradient and moves v from the blur toward
        // the unfiltered centre; g = 9766 gives tau 0.5.
        const double tau = std::min(1.0, (g - kLowGradient) / 13364.0);
        v = tau * centre + (1.0 - tau) * blurred;
    }
    if (alpha > 0.0) {
        // edge can never exceed g, because a sum of signed terms is at most the sum of their
        // absolute values. The squared ratio is therefore at most 1, and it is highest where the
        // differences agree in sign.
        const double beta = (edge / g) * (edge / g) * alpha;
        v = beta >= 1.0 ? vD : (1.0 - beta) * v + beta * vD;
    }
    return enhance::PullIntoRange<double>(v, lo, hi, g);
}

}  // namespace

const char* const ReduceJpegArtifacts::kDescriptor =
    "\x01id\x02"
    "0xA00A\x01name\x02"
    "Reduce Jpeg Artifacts\x01params\x02"
    "double Amount; max=100; def=30;";

ReduceJpegArtifacts::ReduceJpegArtifacts(GfxFilterHost* host, int32_t threadIndex) : GfxFilter(host, threadIndex) {}

ReduceJpegArtifacts::~ReduceJpegArtifacts() = default;

void ReduceJpegArtifacts::Init() {}

void ReduceJpegArtifacts::Finish() {}

void ReduceJpegArtifacts::Prepare()
{
    // Held to the range 0 to 1; it sets the final mix between filtered and original samples in
    // ProcessLine.
    m_amount = std::clamp(GetParams().GetDoubleByName("Amount", 1.0), 0.0, 1.0);
    m_input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (!m_input)
        return;
    m_inputFormat = m_input->GetPixelFormat();
    m_format = Format16(m_inputFormat);
    UseFormat(*m_input, m_format);
    m_colorModel = m_format.GetColorModel();
    // From here on the format uses 2-byte samples, which ProcessLine reads as uint16_t.
    m_samplesPerPixel = static_cast<int32_t>(m_format.GetBytesPerPixel() / 2);
    m_channels = m_format.GetChannelCount();
    m_colorChannels = std::min({m_format.GetColorChannelCount(), kMaxColorChannels, m_samplesPerPixel});
}

void ReduceJpegArtifacts::GetInputRect(basalt::Rect& rect, int32_t)
{
    // Three pixels on every side, matching the 7-row block, count + 6 wide, that GetLines reads in
    // ProcessLine.
    rect.Inflate(3, 3, 3, 3);
}

void ReduceJpegArtifacts::ProcessLine(int32_t x, int32_t y, int32_t count, ImageAccessor& output)
{
    if (count <= 0)
        return;
    if (!m_input) {
        WriteBlankRow(output, this, x, y, count);
        return;
    }
    // An amount of 1 gives 128, which skips the final mix; 0.3 gives floor(38.9) = 38.
    const int64_t alpha = static_cast<int64_t>(std::floor(128.0 * m_amount + 0.5));
    UseFormat(output, m_format);
    auto* out = reinterpret_cast<uint16_t*>(output.BeginWrite(x, y, count, this));
    if (!out)
        return;
    const int32_t n = m_samplesPerPixel;
    uint8_t** lines = m_input->GetLines(basalt::Rect(x - 3, y - 3, count + 6, 7), this);
    if (!lines) {
        std::fill(out, out + static_cast<size_t>(count) * n, uint16_t(0));
        output.EndWrite(this);
        return;
    }
    // Window rows y - 2 ... y + 2 are lines 1 ... 5.
    const uint16_t* rows[5];
    for (int r = 0; r < 5; ++r)
        rows[r] = reinterpret_cast<const uint16_t*>(lines[r + 1]);
    for (int32_t k = 0; k < count; ++k) {
        uint16_t* o = out + static_cast<size_t>(k) * n;
        // Columns x + k - 2 ... x + k + 2 start at column k + 1 of a line.
        const size_t first = static_cast<size_t>(k + 1) * n;
        for (int32_t j = 0; j < n; ++j) {
            auto at = [&](int r, int c) -> int64_t { return rows[r][first + static_cast<size_t>(c) * n + j]; };
            // A separable 21, 86, 21 blur: 86 x 86 = 7396, 86 x 21 = 1806 and 21 x 21 = 441, and
            // the weights total 16384, so a flat area comes out unchanged. Every sample,
            // non-colour channels included, starts from this blur.
            const int64_t sum = 7396 * at(2, 2) + 1806 * (at(1, 2) + at(3, 2) + at(2, 1) + at(2, 3)) +
                                441 * (at(1, 1) + at(1, 3) + at(3, 1) + at(3, 3));
            o[j] = ClampSample(sum / 16384);
        }
        for (int32_t j = 0; j < m_colorChannels; ++j) {
            int32_t w[25];
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < 5; ++c)
                    w[r * 5 + c] = rows[r][first + static_cast<size_t>(c) * n + j];
            }
            // Repeats EnhancedSample's flat test, so flat windows keep the blur without rounding
            // or SoftClamp.
            int32_t lo = w[6];
            int32_t hi = w[6];
            for (int r = 1; r <= 3; ++r) {
                for (int c = 1; c <= 3; ++c) {
                    lo = std::min(lo, w[r * 5 + c]);
                    hi = std::max(hi, w[r * 5 + c]);
                }
            }
            if (hi - lo <= kFlatRange)
                continue;
            const double v = EnhancedSample(w, o[j]);
            int64_t q = static_cast<int64_t>(std::floor(v + 0.5));
            q = std::clamp<int64_t>(q, 0, 65535);
            o[j] = ClampSample(enhance::SoftClamp(q, lo, hi));
        }
        if (alpha < 128) {
            for (int32_t j = 0; j < n; ++j) {
                const int64_t u = rows[2][first + static_cast<size_t>(2) * n + j];
                // Mixes toward the unfiltered centre sample u by alpha / 128; with alpha 38, a
                // filtered value 40 above u lands 11 above it (40 x 38 = 1520, shifted right by
                // 7).
                o[j] = ClampSample(u + (((o[j] - u) * alpha) >> 7));
            }
        }
    }
    output.EndWrite(this);
}

}  // namespace gfx

#pragma once
// The engine of the Lattix method: edge-adaptive interpolation over a
// sliding window of source rows, on 8-bit samples packed four to a 32-bit
// word (channel c in bits 8c ... 8c+7). For each destination pixel it blends
// a Lanczos-3 and a B-spline sample by the local edge strength, then steepens
// the value inside the local minimum/maximum envelope with a raised-sine
// curve. Optional stages: anti-aliasing of diagonal staircases against a
// template bank, and artificial detail (gradient noise scaled by local
// texture). Every table and scratch image belongs to one engine, that is to
// one resample, so resamples never share state.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class RowWorkers;

namespace lattix {

// Progress of a run, owned by the method object so that the progress timer
// never reads anything a run frees.
struct Progress {
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{1};
    std::atomic<float> completedPart{0.0f};
    std::atomic<bool> running{false};
    std::atomic<bool> antiAlias{false};
};

// The parameter block the engine reads, and its link to the outside.
class LattixParams {
public:
    virtual ~LattixParams() = default;
    virtual void SetSourceWindow(int x, int y, int width, int height) = 0;
    // Window row r (counted from the window's y origin) into row; false stops.
    virtual bool ReadSourceRow(int row, uint32_t* pixels) = 0;
    // Destination row i (counted from the rectangle's top) of the region's
    // columns; false stops.
    virtual bool WriteDestRow(int row, const uint32_t* pixels) = 0;
    virtual bool IsAborted() { return false; }

    int channels = 4;
    float sx = 0, sy = 0, sw = 0, sh = 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    // The part of the destination rectangle that is computed (counted from
    // its corner), each pixel as the whole rectangle has it; a width of 0
    // means all of it. rowsDone counts from the region's top.
    int rx = 0, ry = 0, rw = 0, rh = 0;
    float sensitivity = 0.22f;
    float strengthA = 0.7f;
    float strengthB = 0.4f;
    bool antiAlias = false;
    int detail = 0;
    uint32_t seed = 0;  // of the artificial detail's gradients
    int rowsDone = 0;
    Progress* progress = nullptr;  // may be null
};

// One staircase template with its smoothing kernel.
struct StairTemplate {
    int width = 0, height = 0;
    int originX = 0, originY = 0;
    std::vector<int32_t> cells;   // width x height, row by row
    int32_t kernel[9] = {};       // 3 x 3, origin at the centre
};

// Six levels for run lengths 2 ... 7.
struct TemplateBank {
    std::vector<StairTemplate> levels[6];
};

// 4051 unit vectors in 14-bit fixed point, drawn from a generator started
// at seed: a seed always gives the same table.
std::vector<int32_t> BuildGradientTable(uint32_t seed);
TemplateBank BuildTemplateBank();

constexpr int kGradientCount = 4051;

// Values a run derives from the method's settings.
struct Strengths {
    int detail;
    float strengthA, strengthB, sensitivity;
};
Strengths DeriveStrengths(double de, double st, double se);

class LattixEngine {
public:
    // Sets up the window, the phase count and the tables for the parameters.
    explicit LattixEngine(LattixParams* params);
    LattixEngine(const LattixEngine&) = delete;
    LattixEngine& operator=(const LattixEngine&) = delete;

    // Resamples destination rows params->rowsDone ... dh-1; afterwards
    // rowsDone tells where the loop ended. threads: 0 = all processor cores.
    void Run(int threads = 1);

    // Whether rows are sampled with vector instructions; on by default
    // where the processor has AVX2. Either way gives the same bytes.
    void SetVectorSampling(bool on) { m_vector = on && __builtin_cpu_supports("avx2"); }
    bool GetVectorSampling() const { return m_vector; }

    int GetWindowWidth() const { return m_W; }
    int GetWindowRows() const { return m_R; }
    int GetPhaseCount() const { return m_P; }
    int GetPhaseShift() const { return m_s; }
    int GetPhaseCountBase() const { return m_P0; }
    bool UsesLagrange() const { return m_lagrange; }
    bool HasAntiAliasImage() const { return !m_aa.px.empty(); }
    // Tables, per phase row by row.
    const std::vector<int32_t>& BSplineTable() const { return m_bspline; }
    const std::vector<int32_t>& LagrangeTable() const { return m_lagrange4; }
    const std::vector<int32_t>& LanczosTable() const { return m_lanczos; }
    const std::vector<int32_t>& RaisedSine() const { return m_raisedSine; }

private:
    struct Image {
        int w = 0, h = 0;
        std::vector<uint8_t> px;  // 4 bytes a pixel
        void Allocate(int width, int height)
        {
            w = width;
            h = height;
            px.assign(static_cast<size_t>(width) * height * 4, 0);
        }
        uint8_t* Row(int y) { return px.data() + static_cast<size_t>(y) * w * 4; }
        const uint8_t* Row(int y) const { return px.data() + static_cast<size_t>(y) * w * 4; }
        void MoveUp(int d)
        {
            if (d <= 0 || d >= h)
                return;
            std::copy(px.begin() + static_cast<ptrdiff_t>(d) * w * 4, px.end(), px.begin());
        }
    };

    // The distinct phases of a set of column positions: every column's
    // 2-D weights for a row are those of its slot.
    struct PhaseSlots {
        std::vector<int32_t> phase;  // per slot
        std::vector<int32_t> slot;   // per column
    };
    // One worker's 2-D weights for the row it computes, per slot, spread
    // for the samplers.
    struct RowWeights {
        std::vector<int16_t> main;      // 4 x 4: B-spline, or Lagrange when reducing
        std::vector<int16_t> lanczos;   // 6 x 6
        std::vector<int16_t> level[3];  // 4 x 4 B-spline on the pyramid levels
    };

    bool MoveWindow(int64_t h, RowWorkers& workers);
    // Fills the window from source row a on (keeping rows it holds).
    bool LoadWindow(int64_t a, RowWorkers& workers);
    // Where a run over the whole rectangle has its window when it reaches
    // row i: the window's place decides the detail pyramid's rows.
    int64_t WindowRowAt(int i) const;
    int64_t SourceRowOf(int i) const;
    void ComputeEdges(int first, int last);
    void ComputeAntiAlias(int y);
    void ComputeEnvelope(int first, int last);
    void ComputePyramid();
    void PrepareColumns();
    void ComputeRow(int i, uint32_t* out, RowWeights& weights) const;
    template <class Sampler>
    void ComputeRowWith(int i, uint32_t* out, RowWeights& weights) const;
    __attribute__((target("avx2"), flatten)) void ComputeRowAvx2(int i, uint32_t* out, RowWeights& weights) const;
    void RowWeightsFor(const PhaseSlots& slots, const int32_t* table, int taps, int64_t Y,
                       std::vector<int16_t>& w2d) const;
    int GradientNoise(int64_t x, int64_t y) const;
    int AntiAliasPixel(int x, int y, int c, bool& found) const;

    LattixParams* m_params;
    int m_channels;
    int m_W = 0, m_R = 0;
    // The region's columns and rows within the destination rectangle.
    int m_rx = 0, m_ry = 0, m_rw = 0, m_rh = 0;
    int m_P0 = 64, m_P = 128, m_s = 7;
    bool m_lagrange = false;
    bool m_vector = false;
    bool m_envelope = true;
    Image m_src, m_min, m_max, m_edge, m_aa;
    Image m_pyr[3];
    const Image* m_interp = nullptr;
    int64_t m_firstRow = 0;
    int64_t m_x0 = 0, m_y0 = 0;
    std::vector<int32_t> m_bspline, m_lagrange4, m_lanczos, m_raisedSine;
    int32_t m_envelopeWeights[25] = {};
    int64_t m_A = 0, m_B = 0;
    std::vector<int32_t> m_gradients;  // x, y pairs
    TemplateBank m_bank;
    std::vector<int64_t> m_columnX;
    std::vector<int64_t> m_levelX[3];  // the columns on the pyramid levels
    PhaseSlots m_mainSlots, m_levelSlots[3];
    std::vector<uint32_t> m_rowBuffer;
    std::atomic<bool> m_stop{false};
};

} // namespace lattix

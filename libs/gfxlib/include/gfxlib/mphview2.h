#pragma once
// MphView2 (0xA005, "Lattix XL scaling"): resamples input 0 to a
// destination rectangle of any size. Every sample starts as a
// sharpness-controlled cubic interpolation; where the local range and
// gradient are large enough it is replaced by a Lanczos-3 value blended with
// an edge-directed value (smooth along the edge, sharp across it), shaped
// by a contrast curve inside the local range, given a detail boost and
// softly held to that range. Flat areas cost one cubic interpolation.

#include <cstdint>
#include <vector>

#include "basalt/pixelformat.h"
#include "gfxlib/scalerfilter.h"

namespace gfx {

class MphView2 : public GfxScalerFilter {
public:
    static const char* const kDescriptor;

    MphView2(GfxFilterHost* host, int32_t threadIndex);
    ~MphView2() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& output) override;
    // The mapped source rectangle grown by the reach of the taps.
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

    // Sharpness after clamping, 0 ... 1.5; the boosts after the reduction
    // for factors near 1. Valid after Prepare.
    float GetSharpness() const { return m_sharpness; }
    float GetEdgeBoost() const { return m_edgeBoost; }
    float GetDetailBoost() const { return m_detailBoost; }

    // Taps of one destination column; weights have 128 = 1.0, every set
    // sums to 128. Indices count columns of the fetched row window.
    struct ColumnTaps {
        int32_t cubic[4];    // columns f - 1 ... f + 2, f = floor(x)
        int32_t spline[4];   // the same columns, cubic B-spline
        int32_t b2[3];       // columns c - 1 ... c + 1, c = floor(x + 0.5)
        int32_t lanczos[7];  // columns c - 3 ... c + 3; one end is 0
        int32_t first;       // window index of column f - 1
        int32_t centre;      // window index of column c
        int32_t side;        // +1 when x > c, else -1
        int32_t pair;        // window index of the left one of c, c + side
        float offset;        // x - c
    };

    // The same for the source row of one destination row; the row window
    // holds rows r - 3 ... r + 3.
    struct RowTaps {
        int32_t cubic[4];    // rows floor(y) - 1 ... floor(y) + 2
        int32_t spline[4];
        int32_t b2[3];       // rows r - 1 ... r + 1
        int32_t lanczos[7];  // rows r - 3 ... r + 3; one end is 0
        int32_t first;       // window row of floor(y) - 1
        int32_t side;        // +1 when y > r, else -1
        float offset;        // y - r
        int64_t centre;      // r
    };

private:
    // One colour sample's neighbourhood and what is known of it.
    struct SampleSite {
        const ColumnTaps* column;
        int32_t channel;
        int32_t cubic;  // vC
        int32_t lo;
        int32_t hi;
        float low;      // threshold L
        const int32_t* weights;  // 3 x 3 gradient weights, rows b2 x columns b2
    };
    // Minimum and maximum of the 3 x 3 window centred on each window column,
    // in the three source rows around `row`.
    struct RowRanges {
        int64_t row = 0;
        bool ready = false;
        uint64_t used = 0;
        std::vector<int32_t> lo;
        std::vector<int32_t> hi;
    };

    bool PrepareColumns(const basalt::Rect& rect);
    bool ComputeRow(int32_t y, RowTaps& row) const;
    void FilterRowWindow(const RowTaps& row);
    const RowRanges& RangesAround(int64_t row, const uint16_t* const* lines);
    void FindFlatPairs();
    void FillSplineRow();
    void FillLanczosRow();
    template <int N>
    void RenderRow(int32_t firstColumn, int32_t width, uint16_t* out);
    void EnhancePixel(const ColumnTaps& col, uint16_t* pixel);
    float SkinFactor(const uint16_t* pixel) const;
    uint16_t EnhanceSample(const SampleSite& site);

    ImageAccessor* m_input = nullptr;
    basalt::PixelFormat m_format;
    int32_t m_samples = 0;        // 16-bit samples per pixel
    int32_t m_channels = 0;
    int32_t m_colorChannels = 0;  // at most 16
    bool m_rgbModel = false;      // RGB, BGR or ARGB
    int32_t m_redSlot = 2;        // where the colours lie in a pixel
    int32_t m_greenSlot = 1;
    int32_t m_blueSlot = 0;

    bool m_skinFilter = true;
    float m_sharpness = 0.0f;
    float m_edgeBoost = 0.0f;
    float m_detailBoost = 0.0f;
    double m_cubicC = 0.0;        // sharpness / 3

    // Thresholds of the enhancement; the low one before the skin factor.
    float m_edgeThreshold = 0.0f;
    float m_edgeRamp = 0.0f;
    float m_lowBase = 0.0f;
    float m_high = 0.0f;
    int32_t m_detailAmount = 0;   // 0 ... 640

    bool m_valid = false;
    int64_t m_firstColumn = 0;    // first and last source column of the rectangle
    int64_t m_lastColumn = 0;
    int32_t m_windowWidth = 0;    // columns first - 3 ... last + 3
    std::vector<ColumnTaps> m_columns;

    // The current row: its taps and fetched rows, and its vertical passes
    // over the whole window (samples of a window column side by side).
    RowTaps m_row{};
    const uint16_t* m_lines[7] = {};
    std::vector<int32_t> m_cubicRow;
    std::vector<int32_t> m_splineRow;
    std::vector<int32_t> m_lanczosRow;
    bool m_splineRowReady = false;
    bool m_lanczosRowReady = false;
    // A source row's ranges serve every destination row that reaches it,
    // so the last few are kept.
    static constexpr int kRangeSlots = 3;
    RowRanges m_ranges[kRangeSlots];
    uint64_t m_rangeUses = 0;
    // Rows r - 1 ... r + 1 (centre) and one row towards y (side).
    const RowRanges* m_centreRanges = nullptr;
    const RowRanges* m_sideRanges = nullptr;
    std::vector<int32_t> m_scratchLo;
    std::vector<int32_t> m_scratchHi;
    // Per window column j: set when the four windows around j and j + 1
    // span no more than the low threshold in any colour channel.
    std::vector<uint8_t> m_flatPair;
    const RowRanges* m_flatCentre = nullptr;  // the ranges m_flatPair came from
    const RowRanges* m_flatSide = nullptr;
    bool m_flatReady = false;
};

}  // namespace gfx

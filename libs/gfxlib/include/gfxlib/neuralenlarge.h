#pragma once
// NeuralEnlarge (0xA007, "Adaptive Scaling"): enlarges the luminance by one
// or two doubling steps per axis with a small network that predicts every
// 2 x 2 block from the 7 x 7 neighbourhood of its source pixel, carries the
// colour difference and extra channels by 4-point cubic interpolation and
// resamples the doubled luminance to the exact destination size.

#include <cstdint>
#include <memory>
#include <vector>

#include "basalt/geometry.h"
#include "basalt/pixelformat.h"
#include "gfxlib/neuralsamples.h"
#include "gfxlib/scalerfilter.h"

namespace gfx {

class NeuralNetwork;
class NeuralNetworkBase;

constexpr int kWindowSize = 7;
constexpr int kWindowValues = kWindowSize * kWindowSize;

// How a window was stretched to [offset, offset + scale].
struct WindowNormalisation {
    double min = 0.0;
    double range = 0.0;
    double offset = 0.0;
    double scale = 0.0;
};

// Stretches the 49 values of window (row-major) as the network expects
// them; writes them to normalised when given.
WindowNormalisation NormaliseWindow(const double* window, double* normalised);
// variant bit 0 mirrors left-right, bit 1 top-bottom; transposed exchanges
// rows and columns after that. Variant v predicts quarter v of the block
// (top-left, top-right, bottom-left, bottom-right).
void WindowVariant(const double* window, int variant, bool transposed, double* out);
// A block value in normalised units back to luminance, clamped to 0 ... 1.
double MapBlockValue(const WindowNormalisation& n, double value);

// A line cache of the filter: lines of one row segment each, most recently
// filled first. The base FillLine only records what is to be filled.
class CustomScanLineCache {
public:
    struct SingleScanLine {
        std::vector<uint8_t> buffer;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;  // 0: empty
        bool handedOut = false;  // given out by the current GetLines
    };
    struct FillJob {
        uint8_t* line = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
    };

    CustomScanLineCache(int32_t bytesPerPixel, int32_t lineCount);
    virtual ~CustomScanLineCache();
    CustomScanLineCache(const CustomScanLineCache&) = delete;
    CustomScanLineCache& operator=(const CustomScanLineCache&) = delete;

    virtual void FillLine(uint8_t* buffer, int32_t x, int32_t y, int32_t width);

    void SetLineCount(int32_t count);
    void SetPixelSize(int32_t bytesPerPixel);
    void Clear();
    void ClearFillJobs() { m_jobs.clear(); }
    const std::vector<FillJob>& GetFillJobs() const { return m_jobs; }
    uint8_t* GetLine(int32_t x, int32_t y, int32_t width);
    // Rows y ... y + count - 1; the line count grows to count first.
    uint8_t** GetLines(int32_t x, int32_t y, int32_t count, int32_t width);
    int32_t GetPixelSize() const { return m_bytesPerPixel; }
    int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }

private:
    int32_t m_bytesPerPixel;
    std::vector<FillJob> m_jobs;
    std::vector<std::unique_ptr<SingleScanLine>> m_lines;
    std::vector<uint8_t*> m_pointers;
    int32_t m_handedOut = 0;
};

// Where an evaluator on another device plugs in: given the filter's
// Type, OptimalParallelism, MinimalParallelism and ChunkSize, returns a
// network loaded with the built-in weights and ready on the device, or null
// to use the processor. No such evaluator is built in; one is installed with
// SetDeviceNetworkFactory.
using DeviceNetworkFactory = NeuralNetwork* (*)(int32_t optimal, int32_t minimal, int32_t chunk);
void SetDeviceNetworkFactory(DeviceNetworkFactory factory);

class NeuralEnlarge : public GfxScalerFilter {
public:
    static const char* const kDescriptor;
    static constexpr int32_t kId = 0xA007;

    NeuralEnlarge(GfxFilterHost* host, int32_t threadIndex);
    ~NeuralEnlarge() override;

    void Init() override;
    void Prepare() override;
    void Finish() override;
    void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& output) override;
    void GetInputRect(basalt::Rect& rect, int32_t input) override;

    int32_t GetStepMode() const { return m_stepMode; }
    int32_t GetStepCount() const { return m_stepCount; }
    // Network evaluations since Prepare (one per window variant).
    int64_t GetEvaluationCount() const { return m_evaluations; }
    const NeuralNetworkBase* GetNetwork() const;

private:
    struct ColumnTap {
        int32_t lumaFirst;
        float lumaWeights[4];
        int32_t colourOffset;
        int32_t colourWeights[4];
    };

    void ComputeGeometry();
    void FillSource(const basalt::Rect& window, ImageAccessor* input);
    void DoublingStep(int32_t step, CustomScanLineCache& from, CustomScanLineCache& to);
    void PredictRow(int32_t step, bool doubleX, bool doubleY, double* const* rows, int32_t firstColumn,
                    int32_t columns, double* top, double* bottom);
    bool PredictRowOnDevice(int32_t step, bool doubleX, bool doubleY, double* const* rows, int32_t firstColumn,
                            int32_t columns, double* top, double* bottom);
    void BuildColumnTable(int32_t x, int32_t width);
    void WriteOutput(int32_t x, int32_t y, int32_t width, ImageAccessor& output, const basalt::Rect& lumaWindow,
                     const basalt::Rect& sourceWindow);
    bool StepDoublesX(int32_t step) const;
    bool StepDoublesY(int32_t step) const;
    basalt::Rect StepInputWindow(const basalt::Rect& window, int32_t step) const;

    std::unique_ptr<NeuralNetwork> m_network;
    std::unique_ptr<CustomScanLineCache> m_sourceCache;
    std::unique_ptr<CustomScanLineCache> m_firstCache;
    std::unique_ptr<CustomScanLineCache> m_lastCache;
    std::unique_ptr<CustomScanLineCache> m_colourCache;
    basalt::Rect m_sourceMargin{-1, -1, 4, 4};
    basalt::Rect m_doubledMargin{-1, -1, 4, 4};
    basalt::PixelFormat m_format;
    NeuralSamples m_samples;
    int32_t m_channels = 0;
    int32_t m_colourSamples = 0;  // samples per pixel of a colour line
    int32_t m_stepMode = 0;
    int32_t m_stepCount = 0;
    int32_t m_gx = 0;
    int32_t m_gy = 0;
    double m_stepX = 0.0;
    double m_stepY = 0.0;
    double m_offX = 0.0;
    double m_offY = 0.0;
    double m_kX = 0.0;
    double m_kY = 0.0;
    double m_oX = 0.0;
    double m_oY = 0.0;
    std::vector<ColumnTap> m_columns;
    int32_t m_columnX = 0;
    int32_t m_columnWidth = -1;
    int64_t m_evaluations = 0;
    // Scratch of the predictions: lane-interleaved inputs and the results.
    std::vector<double> m_batchInput;
    std::vector<double> m_batchOutput;
    std::vector<WindowNormalisation> m_batchNorms;
    std::vector<uint8_t> m_rowBuffer;
};

// Floor division and the matching non-negative remainder.
inline int32_t FloorDiv(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int32_t FloorMod(int32_t a, int32_t b)
{
    return a - FloorDiv(a, b) * b;
}

}  // namespace gfx

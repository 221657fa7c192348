// The speed of the Lattix Max filter on a synthetic strip.

#include <algorithm>

#include "basalt/stopwatch.h"
#include "common/benchmarkhost.h"
#include "common/benchmarkmeasure.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterparams.h"

namespace {

// Rows of the synthetic strip; the width loses as many columns.
constexpr int32_t kStripRows = 64;

const basalt::PixelFormat kStripFormat(basalt::PixelFormatArgb64);

} // namespace

// Returns 0 when filter or host is null or width is at most kStripRows. Otherwise it builds a
// (width - kStripRows) x kStripRows input, sets the scaler geometry and the device limits, times
// one ProcessWhole into a dummy destination, and returns pixels per millisecond.
double MeasureLattixMaxSpeed(gfx::GfxFilter* filter, BenchmarkFilterHost* host, int32_t width, int32_t deviceWidth,
                             int32_t optimalEvals, int32_t minimalEvals, double scale, uint8_t type)
{
    if (!filter || !host || width <= kStripRows)
        return 0.0;
    // Example: width 1088 gives a 1024 x 64 source strip.
    const int32_t sourceWidth = width - kStripRows;
    host->SetInput(sourceWidth, kStripRows, kStripFormat);
    gfx::FilterParams& params = host->GetParams();
    // Output size is the source strip scaled by scale and truncated to whole pixels.
    gfx::SetScalerGeometry(params, 0, 0, static_cast<int32_t>(sourceWidth * scale),
                           static_cast<int32_t>(kStripRows * scale), 0.0, 0.0, sourceWidth, kStripRows);
    params.SetIntByName("Type", type);
    params.SetIntByName("OCLNeuralMaximalWidth", deviceWidth);
    params.SetIntByName("OCLNeuralMinimalWidth", deviceWidth);
    params.SetIntByName("OCLNeuralOptimalEvals", optimalEvals);
    params.SetIntByName("OCLNeuralMinimalEvals", minimalEvals);

    DummyImageAccessor dest(static_cast<int32_t>(width * scale), static_cast<int32_t>(kStripRows * scale));
    dest.SetPixelFormat(kStripFormat);
    basalt::ElapsedTimer watch;
    watch.Start(0);
    filter->ProcessWhole(dest);
    watch.Pause();
    const long ms = watch.TimeMs();
    // Counts width * kStripRows pixels, using the full width rather than the source width, and
    // treats a time under 1 ms as 1 ms. Example: width 1088 over 250 ms gives 278.5.
    return static_cast<double>(width) * kStripRows / static_cast<double>(std::max(ms, 1L));
}

// Delegates unchanged to MeasureLattixMaxSpeed.
double DeviceBenchmarkMeasurements::MeasureLattixMax(gfx::GfxFilter* filter, BenchmarkFilterHost* host,
                                                     int32_t width, int32_t deviceWidth, int32_t optimalEvals,
                                                     int32_t minimalEvals, double scale, uint8_t type)
{
    return MeasureLattixMaxSpeed(filter, host, width, deviceWidth, optimalEvals, minimalEvals, scale, type);
}

/*
 * Configures and starts the Lattix Max filter through the filter manager. RunGfx registers a host
 * for the source, lets WriteParams fill the host's parameters, then renders the requested
 * destination rows. WriteParams picks the OpenCL path when the current device's benchmark record
 * allows it and the enlargement is large enough. On that path it takes batch sizes from the
 * record, never below the minimums defined here; otherwise it selects Type 0.
 */
#include "common/filterlattixmax.h"

#include <algorithm>

#include "common/enginefilterhost.h"
#include "common/gpubenchmarkinfo.h"
#include "common/methodtables.h"
#include "common/txfilterhost.h"
#include "common/txfiltermanager.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace {

// The smallest batch sizes worth sending to the device, whatever the
// record says.
constexpr int32_t kMinimalWidth = 128;
constexpr int32_t kMinimalOptimalEvals = 1024;
constexpr int32_t kMinimalMinimalEvals = 256;

// The larger of the two axis factors: 100x50 enlarged to 400x150 gives 4.
float EnlargementOf(const basalt::RectF& sourceRect, const basalt::Rect& destRect)
{
    const float sx = static_cast<float>(destRect.width) / sourceRect.width;
    const float sy = static_cast<float>(destRect.height) / sourceRect.height;
    return std::max(sx, sy);
}

void WriteOpenCLParams(gfx::FilterParams& params, const GpuBenchmarkInfo& record, float scale)
{
    // The record is keyed by scale in hundredths, truncated, so 2.5 becomes 250.
    const int32_t key = static_cast<int32_t>(scale * 100.0f);
    const int32_t minimalEvals = std::max(record.GetMinimalParallelism(), kMinimalMinimalEvals);
    params.SetIntByName("Type", 1);
    params.SetIntByName("OCLNeuralMaximalWidth", std::max(record.GetOptimalLattixMaxWidth(key, true), kMinimalWidth));
    params.SetIntByName("OCLNeuralMinimalWidth", std::max(record.GetMinimalLattixMaxWidth(key, true), kMinimalWidth));
    params.SetIntByName("OCLNeuralOptimalEvals", std::max(record.GetOptimalParallelism(), kMinimalOptimalEvals));
    params.SetIntByName("OCLNeuralMinimalEvals", minimalEvals);
    // One eighth of the minimal batch, for example 32 for 256.
    params.SetIntByName("OCLNeuralChunkSize", minimalEvals / 8);
    params.SetDoubleByName("OCLSpeedRatio", record.GetSpeedRatioForScale(key, true));
}

}  // namespace

void FilterLattixMax::InitSettingsAndPresets()
{
    InitLattixMaxSettingsAndPresets(this);
}

uint32_t FilterLattixMax::GetCode() const
{
    return MethodCode("ltmx");
}

wxString FilterLattixMax::GetDisplayName() const
{
    return "Lattix Max";
}

wxString FilterLattixMax::GetKey() const
{
    return "lattixmax";
}

void FilterLattixMax::WriteParams(gfx::FilterParams& params, const basalt::RectF& sourceRect,
                                  const basalt::Rect& destRect) const
{
    WriteRectangles(params, sourceRect, destRect);
    const float scale = EnlargementOf(sourceRect, destRect);
    // Called on render and save threads: a copy of their own.
    const std::shared_ptr<const GpuBenchmarkInfo> record = GetCurrentDeviceBenchmarkSnapshot();
    if (record != nullptr && record->GetUse() && record->GetSupported() == 2 && scale >= kOpenCLMinimalScale) {
        WriteOpenCLParams(params, *record, scale);
    } else {
        params.SetIntByName("Type", 0);
    }
    const bool unsharp = IsOnByKey(L"nousm");
    // Three quarters of the stored strength, or zero when unsharp masking is off.
    params.SetDoubleByName("Intensity", unsharp ? GetValueByKey(L"in") * 0.75 : 0.0);
    params.SetDoubleByName("Radius", unsharp ? GetValueByKey(L"ra") * 0.75 : 0.0);
    params.SetDoubleByName("Film Grain", GetValueByKey(L"fg"));
    params.SetDoubleByName("Reduce Artifacts", GetValueByKey(L"ar"));
    params.SetDoubleByName("Sharpness", GetValueByKey(L"sh"));
}

void FilterLattixMax::RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                             gfx::ImageAccessor* destination, const basalt::Rect& destRect, int32_t firstRow,
                             int32_t endRow)
{
    txFilterManager* manager = GetManager();
    // The host exists only for this call. Its definition is set before the parameters are written
    // and the manager runs over the chosen rows.
    FilterHost host(manager, source);
    txFilterRegistry::SetHostDefinition(&host, kRegistryEntry);
    WriteParams(host.GetParams(), sourceRect, destRect);
    manager->Run(kRegistryEntry, *destination, RowsToRender(destRect, firstRow, endRow));
}

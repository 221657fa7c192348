/*
 * Runs the Lattix XL resize method. Its settings are read from the method's keyed values, written
 * as parameters for the registry filter, and used to prepare the destination before the filter
 * manager renders the requested rows. RunGfx wraps the source and destination in adapters. It then
 * lets SetUpDestination choose either an unsharp-mask post-process or plain noise on the
 * destination adapter, runs the filter, and finishes the post-process if one was made. WriteParams
 * and SetUpDestination each call ReadSettings themselves, so both see the same derived values.
 */
#include "common/filterlattixxl.h"

#include <algorithm>
#include <cmath>

#include "common/enginefilterhost.h"
#include "common/methodtables.h"
#include "common/mphviewimageaccessor.h"
#include "common/txfilterhost.h"
#include "common/txfiltermanager.h"
#include "common/unsharpmask.h"
#include "gfxlib/filterparams.h"

namespace {

// The settings as the scaler and the destination see them.
struct XLSettings {
    bool unsharp;
    double sharpness;
    double noise;
    double edgeBoost;
    double detailBoost;
};

XLSettings ReadSettings(const FilterLattixXLMT& method)
{
    XLSettings s;
    s.unsharp = method.IsOnByKey(L"nousm");
    // Sharpness grows with the square root of the "sh" value, scaled by 0.15 taken as a float. For
    // example, "sh" 100 gives sqrt(100) = 10, times about 0.15, so about 1.5.
    s.sharpness = std::sqrt(static_cast<double>(method.GetValueByKey(L"sh"))) * static_cast<double>(0.15f);
    // The remaining three values are percentages turned into fractions: "de" 25 gives a noise of
    // 0.25.
    s.noise = method.GetValueByKey(L"de") * 0.01;
    s.edgeBoost = method.GetValueByKey(L"eb") * 0.01;
    s.detailBoost = method.GetValueByKey(L"db") * 0.01;
    return s;
}

}  // namespace

void FilterLattixXLMT::InitSettingsAndPresets()
{
    InitLattixXLSettingsAndPresets(this);
}

uint32_t FilterLattixXLMT::GetCode() const
{
    return MethodCode("ltxl");
}

wxString FilterLattixXLMT::GetDisplayName() const
{
    return "Lattix XL";
}

wxString FilterLattixXLMT::GetKey() const
{
    return "lattixxl";
}

void FilterLattixXLMT::WriteParams(gfx::FilterParams& params, const basalt::RectF& sourceRect,
                                   const basalt::Rect& destRect) const
{
    const XLSettings s = ReadSettings(*this);
    WriteRectangles(params, sourceRect, destRect);
    params.SetBoolByName("skinFilter", true);
    params.SetDoubleByName("sharpness", s.sharpness);
    params.SetDoubleByName("edgeBoost", s.edgeBoost);
    params.SetDoubleByName("detailBoost", s.detailBoost);
}

std::unique_ptr<UnsharpMaskPostProcess> FilterLattixXLMT::SetUpDestination(MphViewImageAccessor& adapter,
                                                                           const basalt::Rect& rows) const
{
    const XLSettings s = ReadSettings(*this);
    gfx::ImageAccessor* destination = adapter.GetInner();
    // With the unsharp option the post-process handles sharpening and noise. The adapter is
    // pointed at it, and the returned unique_ptr keeps it alive for the caller until Finish.
    if (s.unsharp) {
        auto postProcess = std::make_unique<UnsharpMaskPostProcess>(destination);
        // Intensity and radius come from "in" and "ra" at three quarters of their value; for
        // example, "ra" 4 gives a radius of 3.
        postProcess->SetIntensity(GetValueByKey(L"in") * 0.75);
        postProcess->SetRadius(GetValueByKey(L"ra") * 0.75);
        postProcess->SetNoise(s.noise);
        postProcess->Prepare(rows, destination->GetPixelFormat());
        adapter.SetPostProcess(postProcess.get());
        return postProcess;
    }
    // Without the post-process, the adapter itself adds the noise, and its amount is expressed in
    // units of the destination's channel range.
    if (s.noise > 0) {
        // The noise table is requested before the adapter is told to add noise; the returned value
        // is not used here.
        UnsharpMaskPostProcess::GetNoiseTable();
        const int bits = static_cast<int>(destination->GetPixelFormat().GetBitsPerChannel());
        const double amount = std::clamp(s.noise, 0.0, 1.0);
        // The amount is the noise fraction, clamped to 0..1, times 2^bits. With 8 bits per channel
        // and noise 0.25, that is 256 × 0.25 = 64.
        adapter.SetNoise(true, static_cast<int32_t>(static_cast<double>(int64_t{1} << bits) * amount));
    }
    return nullptr;
}

void FilterLattixXLMT::RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                              gfx::ImageAccessor* destination, const basalt::Rect& destRect, int32_t firstRow,
                              int32_t endRow)
{
    txFilterManager* manager = GetManager();
    MphViewImageAccessor sourceAdapter(source);
    MphViewImageAccessor destAdapter(destination);
    // The post-process sees the rows this run renders, from its first on.
    const basalt::Rect rows = RowsToRender(destRect, firstRow, endRow);
    std::unique_ptr<UnsharpMaskPostProcess> postProcess = SetUpDestination(destAdapter, rows);

    {
        // The host exists only inside this block, so it is gone before Finish runs on the
        // post-process.
        FilterHost host(manager, &sourceAdapter);
        txFilterRegistry::SetHostDefinition(&host, kRegistryEntry);
        WriteParams(host.GetParams(), sourceRect, destRect);
        // The host is registered under kRegistryEntry and given its parameters before Run is
        // called with that same entry and the rows computed above.
        manager->SetSynchronous(false);
        manager->Run(kRegistryEntry, destAdapter, rows);
    }
    // Finish is reached only after Run has returned and the host has gone out of scope.
    if (postProcess) {
        postProcess->Finish();
    }
}

// The common size of the selected jobs, as the size fields show it.
#include "common/sizefields.h"

#include <algorithm>
#include <cmath>

#include "basalt/image.h"
#include "common/filterdoc.h"
#include "common/sizeedits.h"

namespace {

// One job's fields as shown: a given value as it is; any other the solver's
// value in the unit of its given partner, else in the default unit.
void ReadJobFields(FilterDoc* job, const SizeUnit (&defaults)[SF_COUNT], bool usePixels, bool printAllowed,
                   double (&values)[SF_COUNT], SizeUnit (&shown)[SF_COUNT])
{
    std::fill(shown, shown + SF_COUNT, SU_NONE);
    for (int i = 0; i < SF_COUNT; ++i) {
        values[i] = job->GetValueAt(i);
        if (job->IsGivenAt(i))
            shown[i] = shown[GetPairedField(i)] = job->GetUnitAt(i);
    }
    for (int i = 0; i < SF_COUNT; ++i) {
        if (!job->IsGivenAt(i) && shown[i] == SU_NONE)
            shown[i] = defaults[i];
    }
    double computed[SF_COUNT] = {-1, -1, -1, -1, -1, -1};
    if (usePixels)
        job->GetOutputPixelSize(&computed[SF_WIDTH], shown[SF_WIDTH], &computed[SF_HEIGHT], shown[SF_HEIGHT]);
    else
        job->GetOutputPrintSize(&computed[SF_PRINT_WIDTH], shown[SF_PRINT_WIDTH], &computed[SF_PRINT_HEIGHT],
                                shown[SF_PRINT_HEIGHT]);
    if (printAllowed && shown[SF_RES_X] != SU_NONE) {
        job->GetOutputResolution(&computed[SF_RES_X], shown[SF_RES_X]);
        computed[SF_RES_Y] = computed[SF_RES_X];
    }
    for (int i = 0; i < SF_COUNT; ++i) {
        if (!job->IsGivenAt(i))
            values[i] = computed[i];
    }
}

// Whether a job is shown in pixels: as it gives its size, where the mode
// shows that kind; a job giving none as the default unit is.
bool ShowsPixels(FilterDoc* job, SizeUnit defaultSizeUnit, bool pixelAllowed, bool printAllowed)
{
    const bool pixelGiven = job->IsGivenAt(SF_WIDTH) || job->IsGivenAt(SF_HEIGHT);
    const bool printGiven = job->IsGivenAt(SF_PRINT_WIDTH) || job->IsGivenAt(SF_PRINT_HEIGHT);
    if (printGiven)
        return !printAllowed;
    if (pixelGiven)
        return pixelAllowed;
    return GetUnitCategory(defaultSizeUnit) == UC_PIXEL;
}

} // namespace

SizeFields ReadSizeFields(const std::vector<FilterDoc*>& jobs, const SizeUnit (&defaults)[SF_COUNT],
                          int sizeUnitMode)
{
    SizeFields common;
    std::fill(common.values, common.values + SF_COUNT, -1.0);
    std::copy(defaults, defaults + SF_COUNT, common.units);
    const bool pixelAllowed = IsUnitInMode(SU_PIXELS, sizeUnitMode);
    const bool printAllowed = IsUnitInMode(SU_INCH, sizeUnitMode);
    for (size_t n = 0; n < jobs.size(); ++n) {
        FilterDoc* job = jobs[n];
        const codec::BasicImageInfo info = job->GetJobImageInfo();
        common.maxWidth = std::max(common.maxWidth, double(info.GetWidth()));
        common.maxHeight = std::max(common.maxHeight, double(info.GetHeight()));
        common.maxResolutionX = std::max(common.maxResolutionX, info.GetXResolution());
        common.maxResolutionY = std::max(common.maxResolutionY, info.GetYResolution());

        const bool jobPixels = ShowsPixels(job, defaults[SF_WIDTH], pixelAllowed, printAllowed);
        if (n == 0)
            common.usePixels = jobPixels;
        double values[SF_COUNT];
        SizeUnit shown[SF_COUNT];
        ReadJobFields(job, defaults, jobPixels, printAllowed, values, shown);
        for (int i = 0; i < SF_COUNT; ++i) {
            if (n == 0) {
                common.values[i] = values[i];
                common.units[i] = shown[i];
                continue;
            }
            if (std::fabs(common.values[i] - values[i]) > 1e-9)
                common.values[i] = -1;
            if (common.units[i] != shown[i])
                common.units[i] = SU_NONE;
        }
        const int mode = IsConstrainedSizeMode(job->GetSizeMode()) ? 1 : job->GetSizeMode();
        if (n == 0)
            common.mode = mode;
        else if (mode != common.mode)
            common.sameMode = false;
    }
    // A pair shares its unit: where either member's differs, neither shows
    // a value and both the default unit.
    for (int i = 0; i < SF_COUNT; i += 2) {
        if (common.units[i] == SU_NONE || common.units[i + 1] == SU_NONE)
            common.units[i] = common.units[i + 1] = SU_NONE;
    }
    for (int i = 0; i < SF_COUNT; ++i) {
        if (common.units[i] == SU_NONE) {
            common.values[i] = -1;
            common.units[i] = defaults[i];
        }
    }
    return common;
}

int64_t GetOutputByteSize(FilterDoc* job)
{
    unsigned w = 0, h = 0;
    job->GetOutputPixelDimensions(w, h);
    basalt::PixelFormat format = job->GetPixelFormat();
    if (format.GetBitsPerPixel() < 24)
        format = basalt::PixelFormat(basalt::PixelFormatRgb24);
    return basalt::GetImageByteSize(w, h, format);
}

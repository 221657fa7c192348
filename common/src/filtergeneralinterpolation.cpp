/*
 * Resamples 16-bit images with a choice of separable kernels. Each kernel class supplies its
 * curve, its tap count and whether it stretches when reducing. Resample passes these to a
 * KernelResampler, which works through the destination rows on several threads. Finished rows go
 * through an optional unsharp mask or straight to the destination, and each adds to a lock-guarded
 * pixel count that GetProgress turns into a fraction. Rows already in the preview cache are
 * skipped, and new rows are stored back when the run's conditions allow.
 */
#include "common/filtergeneralinterpolation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "basalt/translate.h"
#include "common/kernelresampler.h"
#include "common/methodtables.h"
#include "common/previewcache.h"
#include "common/resizeabort.h"
#include "common/resizethreads.h"
#include "common/unsharpmask.h"
#include "gfxlib/imageaccessor.h"

void FilterGeneralInterpolation::InitSettingsAndPresets()
{
    InitKernelSettingsAndPresets(this);
}

// Reports 0 until a total is set, which avoids dividing by zero.
float FilterGeneralInterpolation::GetProgress() const
{
    m_progressLock.Lock(__LINE__, __FILE__);
    const float progress = m_pixelsTotal ? static_cast<float>(static_cast<double>(m_pixelsDone) /
                                                              static_cast<double>(m_pixelsTotal))
                                         : 0.0f;
    m_progressLock.Unlock();
    return progress;
}

void FilterGeneralInterpolation::SetProgress(uint64_t done, uint64_t total)
{
    m_progressLock.Lock(__LINE__, __FILE__);
    m_pixelsDone = done;
    m_pixelsTotal = total;
    m_progressLock.Unlock();
}

void FilterGeneralInterpolation::AddProgress(uint64_t pixels)
{
    m_progressLock.Lock(__LINE__, __FILE__);
    m_pixelsDone += pixels;
    m_progressLock.Unlock();
}

void FilterGeneralInterpolation::Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                                          gfx::ImageAccessor* destination,
                                          const basalt::Rect& destRect, ResizeBase* run,
                                          bool useCache, int32_t cacheKey)
{
    if (!source || !destination || destRect.width <= 0 || destRect.height <= 0)
        return;
    const basalt::PixelFormat& format = source->GetPixelFormat();
    // The engine hands both accessors a format of 16-bit samples; the
    // samples of a pixel include any unused word so rows keep their layout.
    if (format.GetBitsPerChannel() != 16 || format.GetBytesPerPixel() < 2)
        return;
    // For example, 8 bytes per pixel give 4 samples.
    const int samples = static_cast<int>(format.GetBytesPerPixel() / 2);
    const basalt::Rect region = GetOutputRegion(destRect);
    const int dw = region.width;
    const int dh = region.height;
    if (dw <= 0 || dh <= 0)
        return;

    const int threads = GetResizeThreadCount(run);
    std::unique_ptr<UnsharpMaskPostProcess> unsharp;
    // The unsharp mask covers only the region and uses three quarters of the stored intensity and
    // radius.
    if (IsOnByKey(L"nousm")) {
        unsharp = std::make_unique<UnsharpMaskPostProcess>(destination);
        unsharp->SetIntensity(0.75 * GetValueByKey(L"in"));
        unsharp->SetRadius(0.75 * GetValueByKey(L"ra"));
        unsharp->SetThreadCount(threads);
        unsharp->Prepare(region, destination->GetPixelFormat());
    }

    PreviewCache* cache = useCache ? Filter::GetPreviewCache() : nullptr;
    int cached = 0;
    // The cache reports how many leading rows of the region it already holds, clamped to the
    // region height, and progress starts from them. With dw 100, dh 50 and 20 cached rows,
    // progress starts at 2000 of 5000 pixels.
    if (cache)
        cached = std::clamp(cache->Lookup(destination, {region.x, region.y}, cacheKey), 0, dh);
    SetProgress(static_cast<uint64_t>(cached) * static_cast<uint64_t>(dw),
                static_cast<uint64_t>(dw) * static_cast<uint64_t>(dh));

    const KernelResampler resampler([this](double x) { return Kernel(x); }, GetTapCount(),
                                    StretchesForReductions());
    // Receives each finished row; it always returns true, and aborts are checked through the
    // separate aborted callback.
    auto sink = [&](int y, const uint16_t* row) {
        if (unsharp)
            unsharp->ProcessLine(y, dw, row);
        else
            destination->WritePixels(region.x, y, dw, row, nullptr);
        AddProgress(static_cast<uint64_t>(dw));
        return true;
    };
    auto aborted = [run] { return IsResizeAborted(run); };
    // rowsDone is compared with cached and dh below, so it counts rows from the top of the region,
    // including the cached ones.
    const int rowsDone = resampler.Run(source, samples, sourceRect, destRect, region, cached, threads, sink, aborted);

    if (unsharp)
        unsharp->Finish();
    // Only new rows are stored. With the unsharp mask on, rows are stored only for a complete
    // region; without it, any finished leading part is stored.
    if (cache && rowsDone > cached && (rowsDone == dh || !unsharp))
        cache->Store(destination, {region.x, region.y, dw, rowsDone}, cacheKey);
}

namespace {

// Below 0.0001 this returns the limit 1 instead of dividing by a tiny number; the callers pass
// non-negative values.
double Sinc(double u)
{
    if (u < 0.0001)
        return 1.0;
    const double pu = M_PI * u;
    return std::sin(pu) / pu;
}

} // namespace

// Defines the identity methods of one kernel class: code, display name, key, tap count and whether
// it stretches when reducing.
#define TX_KERNEL_IDENTITY(Class, code, name, key, taps, stretches)   \
    uint32_t Class::GetCode() const { return MethodCode(code); }      \
    wxString Class::GetDisplayName() const { return name; }           \
    wxString Class::GetKey() const { return key; }                    \
    int Class::GetTapCount() const { return taps; }                   \
    bool Class::StretchesForReductions() const { return stretches; }

// Nearest neighbour picks source pixels by definition, also when reducing.
TX_KERNEL_IDENTITY(FilterLanczos, "lanc", "Lanczos", "lanczos", 6, true)
TX_KERNEL_IDENTITY(FilterBicubic, "bicu", basalt::Translate("Bicubic"), "bicubic", 4, true)
TX_KERNEL_IDENTITY(FilterBSpline, "bspl", "B-Spline", "bspline", 4, true)
TX_KERNEL_IDENTITY(FilterCatmullRom, "ctmr", "Catmull-Rom", "catmullrom", 4, true)
TX_KERNEL_IDENTITY(FilterMitchell, "mtch", "Mitchell", "mitchell", 4, true)
TX_KERNEL_IDENTITY(FilterBell, "bell", "Bell", "bell", 4, true)
TX_KERNEL_IDENTITY(FilterHermite, "hrmt", "Hermite", "hermite", 2, true)
TX_KERNEL_IDENTITY(FilterBilinear, "bili", basalt::Translate("Bilinear"), "bilinear", 2, true)
TX_KERNEL_IDENTITY(FilterNearest, "nn  ", basalt::Translate("Nearest Neighbour"), "nn", 2, false)

#undef TX_KERNEL_IDENTITY

double FilterLanczos::Kernel(double x) const
{
    // Lanczos with a window of 3: zero beyond |x| = 3, and Sinc(t) * Sinc(t/3) inside it.
    const double t = std::fabs(x);
    if (t > 3.0)
        return 0.0;
    return Sinc(t) * Sinc(t / 3.0);
}

double FilterBicubic::Kernel(double x) const
{
    // A piecewise cubic that is 1 at 0 and falls to 0 at t = 1 and at t = 2.
    const double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t - 0.5 * t + 1.0;
    if (t < 2.0)
        return -t * t * t * 0.16666666666666666 + t * t - 11.0 * t * 0.16666666666666666 + 1.0;
    return 0.0;
}

double FilterBSpline::Kernel(double x) const
{
    const double t = std::fabs(x);
    // At 0 this gives 2/3, and both pieces give 1/6 at t = 1, so the curve is continuous.
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 0.6666666666666666;
    if (t < 2.0) {
        const double u = 2.0 - t;
        return u * u * u * 0.16666666666666666;
    }
    return 0.0;
}

double FilterCatmullRom::Kernel(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

double FilterMitchell::Kernel(double x) const
{
    const double t = std::fabs(x);
    // At 0 this gives 8/9, about 0.889, and the outer piece reaches 0 at t = 2.
    if (t < 1.0)
        return (7.0 * t * t * t - 12.0 * t * t + 5.333333333333333) * 0.16666666666666666;
    if (t < 2.0)
        return (-2.3333333333333335 * t * t * t + 12.0 * t * t - 20.0 * t +
                (2.6666666666666665 + 8.0)) *
               0.16666666666666666;
    return 0.0;
}

double FilterBell::Kernel(double x) const
{
    const double t = std::fabs(x);
    // Two quadratic pieces meet at t = 0.5, where both give 0.5, and the curve reaches 0 at 1.5.
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5) {
        const double u = t - 1.5;
        return 0.5 * u * u;
    }
    return 0.0;
}

double FilterHermite::Kernel(double x) const
{
    const double t = std::fabs(x);
    // A cubic from 1 at 0 down to 0 at 1, with zero slope at both ends.
    if (t < 1.0)
        return 2.0 * t * t * t - 3.0 * t * t + 1.0;
    return 0.0;
}

double FilterBilinear::Kernel(double x) const
{
    const double t = std::fabs(x);
    return t < 1.0 ? 1.0 - t : 0.0;
}

double FilterNearest::Kernel(double x) const
{
    // Half-open interval: x = -0.5 counts and x = 0.5 doesn't, so a sample exactly between two
    // pixels takes only one of them.
    return x >= -0.5 && x < 0.5 ? 1.0 : 0.0;
}

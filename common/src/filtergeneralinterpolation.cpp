#include "common/filtergeneralinterpolation.h"

#include <cmath>

#include "basalt/translate.h"
#include "common/methodtables.h"

void FilterGeneralInterpolation::InitSettingsAndPresets()
{
    InitKernelSettingsAndPresets(this);
}

float FilterGeneralInterpolation::GetProgress() const
{
    return 0.0f;
}

void FilterGeneralInterpolation::Resample(gfx::ImageAccessor*, const basalt::RectF&,
                                          gfx::ImageAccessor*, const basalt::Rect&, ResizeBase*,
                                          bool, int32_t)
{
    // The kernel resampler is not written yet: the destination stays as it is.
}

namespace {

double Sinc(double u)
{
    if (u < 0.0001)
        return 1.0;
    const double pu = M_PI * u;
    return std::sin(pu) / pu;
}

} // namespace

#define TX_KERNEL_IDENTITY(Class, code, name, key, taps)              \
    uint32_t Class::GetCode() const { return MethodCode(code); }      \
    wxString Class::GetDisplayName() const { return name; }           \
    wxString Class::GetKey() const { return key; }                    \
    int Class::GetTapCount() const { return taps; }

TX_KERNEL_IDENTITY(FilterLanczos, "lanc", "Lanczos", "lanczos", 6)
TX_KERNEL_IDENTITY(FilterBicubic, "bicu", basalt::Translate("Bicubic"), "bicubic", 4)
TX_KERNEL_IDENTITY(FilterBSpline, "bspl", "B-Spline", "bspline", 4)
TX_KERNEL_IDENTITY(FilterCatmullRom, "ctmr", "Catmull-Rom", "catmullrom", 4)
TX_KERNEL_IDENTITY(FilterMitchell, "mtch", "Mitchell", "mitchell", 4)
TX_KERNEL_IDENTITY(FilterBell, "bell", "Bell", "bell", 4)
TX_KERNEL_IDENTITY(FilterHermite, "hrmt", "Hermite", "hermite", 2)
TX_KERNEL_IDENTITY(FilterBilinear, "bili", basalt::Translate("Bilinear"), "bilinear", 2)
TX_KERNEL_IDENTITY(FilterNearest, "nn  ", basalt::Translate("Nearest Neighbour"), "nn", 2)

#undef TX_KERNEL_IDENTITY

double FilterLanczos::Kernel(double x) const
{
    const double t = std::fabs(x);
    if (t > 3.0)
        return 0.0;
    return Sinc(t) * Sinc(t / 3.0);
}

double FilterBicubic::Kernel(double x) const
{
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
    return x >= -0.5 && x < 0.5 ? 1.0 : 0.0;
}

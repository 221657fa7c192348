// The output size solver: from the job's size settings, the source's crop
// size and resolution to one consistent output.
#include <algorithm>
#include <cmath>

#include "basalt/translate.h"
#include "common/filterdoc.h"

namespace {

struct SolverInputs {
    double W, H, R, Wi, Hi;
};

// Only these two units express a pixel width or height, and pixelOut gives 0 for any other unit.
bool IsPixelUnit(SizeUnit u) { return u == SU_PERCENT || u == SU_PIXELS; }
// Relies on the print units lying in one range of the enum, from SU_PRINT_PERCENT to SU_POINT.
bool IsPrintUnit(SizeUnit u) { return u >= SU_PRINT_PERCENT && u <= SU_POINT; }

double PixelsOf(SizeUnit u, double v, double reference)
{
    // Percent is taken of the source side, and any other unit counts as pixels. For example, 50%
    // of an 800-pixel crop gives 400.
    return u == SU_PERCENT ? reference * v / 100 : v;
}

double InchesOf(SizeUnit u, double v, double referenceInches)
{
    // A missing or invalid unit is read as inches. A result of -1 marks a unit outside the print
    // range.
    if (!IsValidUnit(u) || u == SU_NONE)
        u = SU_INCH;
    if (u == SU_PRINT_PERCENT)
        return referenceInches * v / 100;
    if (u >= SU_INCH && u <= SU_POINT)
        return UnitToInches(u, v);
    return -1;
}

double PixelsPerInchOf(SizeUnit u, double v, double R)
{
    // For example, 118 dots per cm gives 118 × 2.54 = 299.72 pixels per inch. The
    // resolution-percent unit scales the source resolution R.
    if (u == SU_DPCM)
        return v * 2.54;
    if (u == SU_RES_PERCENT)
        return v * R / 100;
    return v;
}

SizeUnit OrDefault(SizeUnit u, SizeUnit fallback)
{
    return (!IsValidUnit(u) || u == SU_NONE) ? fallback : u;
}

// Beyond it a side no longer fits the formats that every encoder writes.
constexpr int kMaxOutputSide = 65500;

double ClampSide(double v)
{
    // Written as a negated test so that NaN, like any value below 1, becomes 1.
    if (!(v >= 1))
        return 1;
    return std::min(v, double(GetMaxPixelDimension()));
}

}  // namespace

int GetMaxOutputSide() { return kMaxOutputSide; }

wxString LargestOutputSizeMessage()
{
    return wxString::Format(basalt::Translate("The new size is larger than the largest output image (%d x %d "
                                              "pixels). The size was not changed."),
                            kMaxOutputSide, kMaxOutputSide);
}

wxString OutputOverLargestSizeMessage(unsigned width, unsigned height)
{
    return wxString::Format(basalt::Translate("The output size (%u x %u pixels) is larger than the largest output "
                                              "image (%d x %d pixels)."),
                            width, height, kMaxOutputSide, kMaxOutputSide);
}

double ConvertPixelSizeToUnit(bool valueIsPixels, SizeUnit unit, double value, double reference)
{
    // The input is either pixels or a percent of the reference. For example, 50 with reference 800
    // is 400 pixels, so SU_PIXELS returns 400. Units other than pixels and the two percent units
    // give -1.
    const double pixels = valueIsPixels ? value : value * reference / 100;
    if (unit == SU_PERCENT || unit == SU_PRINT_PERCENT)
        return 100 * pixels / reference;
    if (unit == SU_PIXELS)
        return pixels;
    return -1;
}

FilterDoc::SolvedSize FilterDoc::SolveSize()
{
    int cw = 0, ch = 0;
    txImage& image = GetImage();
    image.GetNominalCropSize(cw, ch);
    const double W = cw, H = ch;
    double R = image.GetInfo().GetXResolution();
    // A source without a resolution would make every print size infinite.
    if (!(R > 0))
        R = 72;
    const double Wi = W / R, Hi = H / R;
    const bool hasPw = IsGivenAt(SF_WIDTH), hasPh = IsGivenAt(SF_HEIGHT);
    const bool hasPrw = IsGivenAt(SF_PRINT_WIDTH), hasPrh = IsGivenAt(SF_PRINT_HEIGHT);
    double pw = hasPw ? PixelsOf(GetUnitAt(SF_WIDTH), GetValueAt(SF_WIDTH), W) : 0;
    double ph = hasPh ? PixelsOf(GetUnitAt(SF_HEIGHT), GetValueAt(SF_HEIGHT), H) : 0;
    const double prw = hasPrw ? InchesOf(GetUnitAt(SF_PRINT_WIDTH), GetValueAt(SF_PRINT_WIDTH), Wi) : 0;
    const double prh = hasPrh ? InchesOf(GetUnitAt(SF_PRINT_HEIGHT), GetValueAt(SF_PRINT_HEIGHT), Hi) : 0;

    // The resolution is chosen by priority: an explicit resolution, then pixel width over print
    // width, then pixel height over print height, and finally the source's own. For example, 1200
    // pixels over 4 inches gives 300 pixels per inch.
    double res;
    if (IsGivenAt(SF_RES_X))
        res = PixelsPerInchOf(GetUnitAt(SF_RES_X), GetValueAt(SF_RES_X), R);
    else if (hasPw && hasPrw)
        res = pw / prw;
    else if (hasPh && hasPrh)
        res = ph / prh;
    else
        res = R;

    // A side with neither size given scales with the resolution. For example, W = 800 and R = 72
    // at res = 300 gives 800 × 300 / 72 ≈ 3333 pixels. A given print size converts to pixels at
    // res and overrides a given pixel size.
    if (!hasPw && !hasPrw)
        pw = W * res / R;
    else if (hasPrw)
        pw = res * prw;
    if (!hasPh && !hasPrh)
        ph = H * res / R;
    else if (hasPrh)
        ph = res * prh;

    // In the leading modes the other side is recomputed from the crop's aspect, which discards any
    // value set for it.
    if (GetSizeMode() == SM_WIDTH_LEADS)
        ph = pw * H / W;
    else if (GetSizeMode() == SM_HEIGHT_LEADS)
        pw = ph * W / H;
    pw = ClampSide(pw);
    ph = ClampSide(ph);

    return {W, H, R, Wi, Hi, pw, ph, res};
}

void FilterDoc::ComputeOutputSize(double* pixelWidth, SizeUnit widthUnit, double* pixelHeight, SizeUnit heightUnit,
                                  double* printWidth, SizeUnit printWidthUnit, double* printHeight,
                                  SizeUnit printHeightUnit, double* resolution, SizeUnit resolutionUnit)
{
    const SolvedSize s = SolveSize();
    const double W = s.W, H = s.H, R = s.R, Wi = s.Wi, Hi = s.Hi, pw = s.pw, ph = s.ph, res = s.res;
    auto pixelOut = [&](int index, double* out, SizeUnit u, double value, double reference) {
        if (!out)
            return;
        u = OrDefault(u, SU_PIXELS);
        // A value stored in exactly the requested unit is returned as stored, so a round trip
        // through pixels does not change what was typed.
        if (IsGivenAt(index) && GetUnitAt(index) == u)
            *out = GetValueAt(index);
        else if (!IsPixelUnit(u))
            *out = 0;
        else
            *out = u == SU_PIXELS ? value : 100 * value / reference;
    };
    pixelOut(SF_WIDTH, pixelWidth, widthUnit, pw, W);
    pixelOut(SF_HEIGHT, pixelHeight, heightUnit, ph, H);
    auto printOut = [&](int index, double* out, SizeUnit u, double pixels, double referenceInches) {
        if (!out)
            return;
        u = OrDefault(u, SU_INCH);
        if (IsGivenAt(index) && GetUnitAt(index) == u)
            *out = GetValueAt(index);
        else if (!IsPrintUnit(u))
            *out = 0;
        else if (u == SU_PRINT_PERCENT)
            *out = 100 * (pixels / res) / referenceInches;
        else
            *out = ConvertPrintLength(SU_INCH, u, pixels / res);
    };
    printOut(SF_PRINT_WIDTH, printWidth, printWidthUnit, pw, Wi);
    printOut(SF_PRINT_HEIGHT, printHeight, printHeightUnit, ph, Hi);
    if (resolution) {
        const SizeUnit u = OrDefault(resolutionUnit, SU_DPI);
        *resolution = u == SU_DPCM ? res / 2.54 : u == SU_RES_PERCENT ? 100 * res / R : res;
    }
}

void FilterDoc::GetOutputPixelSize(double* width, SizeUnit widthUnit, double* height, SizeUnit heightUnit)
{
    ComputeOutputSize(width, widthUnit, height, heightUnit, nullptr, SU_NONE, nullptr, SU_NONE, nullptr, SU_NONE);
}

void FilterDoc::GetOutputPrintSize(double* width, SizeUnit widthUnit, double* height, SizeUnit heightUnit)
{
    ComputeOutputSize(nullptr, SU_NONE, nullptr, SU_NONE, width, widthUnit, height, heightUnit, nullptr, SU_NONE);
}

void FilterDoc::GetOutputResolution(double* resolution, SizeUnit unit)
{
    ComputeOutputSize(nullptr, SU_NONE, nullptr, SU_NONE, nullptr, SU_NONE, nullptr, SU_NONE, resolution, unit);
}

void FilterDoc::GetOutputPixelDimensions(unsigned& width, unsigned& height)
{
    const SolvedSize s = SolveSize();
    double pw = s.pw, ph = s.ph;
    // Fits the crop's aspect inside the box. For example, an 800 × 600 crop in a 400 × 400 box
    // gives fitted = 600 × 400 / 800 = 300, which is at most 400, so the result is 400 × 300.
    if (GetSizeMode() == SM_FIT_IN_BOX) {
        int cw = 0, ch = 0;
        GetImage().GetNominalCropSize(cw, ch);
        if (cw > 0 && ch > 0) {
            const double fitted = double(ch) * pw / cw;
            if (fitted > ph)
                pw = double(cw) * ph / ch;
            else
                ph = fitted;
        }
    }
    // The small offset keeps floating-point noise from rounding up. 300.0000001 gives 300 rather
    // than 301.
    width = unsigned(std::ceil(pw - 0.000001));
    height = unsigned(std::ceil(ph - 0.000001));
}

void FilterDoc::UpdateCropAspect()
{
    txImage& image = GetImage();
    unsigned w = 0, h = 0;
    if (GetSizeMode() == SM_CROP_TO_ASPECT)
        GetOutputPixelDimensions(w, h);
    // -1 means no aspect is set: the mode is not crop-to-aspect, or a side came out as 0.
    image.GetTransform().m_cropAspect = (w != 0 && h != 0) ? double(w) / double(h) : -1;
}

bool FilterDoc::ExceedsMaxOutputSize()
{
    unsigned w, h;
    GetOutputPixelDimensions(w, h);
    return w > unsigned(kMaxOutputSide) || h > unsigned(kMaxOutputSide);
}

bool FilterDoc::IsSizeComplete()
{
    // No method or no file means the size cannot be judged complete. With no size setting at all,
    // the source size is used, which counts as complete.
    if (!m_method || GetFilename().empty())
        return false;
    bool any = false;
    for (int i = 0; i < SF_COUNT; ++i)
        any = any || IsGivenAt(i);
    if (!any)
        return true;
    const bool pw = IsGivenAt(SF_WIDTH), ph = IsGivenAt(SF_HEIGHT);
    const bool prw = IsGivenAt(SF_PRINT_WIDTH), prh = IsGivenAt(SF_PRINT_HEIGHT);
    const bool res = IsGivenAt(SF_RES_X) || IsGivenAt(SF_RES_Y);
    // These combinations fix the same side twice, together with a resolution or both print sizes,
    // so the settings could conflict.
    if ((pw && ph && prw && prh) || (pw && prw && res) || (ph && prh && res))
        return false;
    const bool width = pw || prw, height = ph || prh;
    switch (GetSizeMode()) {
    case SM_WIDTH_LEADS:
        return !height && width;
    case SM_HEIGHT_LEADS:
        return !width && height;
    case SM_AS_GIVEN:
    case SM_CROP_TO_ASPECT:
    case SM_FIT_IN_BOX:
        return (width && height) || res;
    default:
        return true;
    }
}

void FilterDoc::KeepLeadingDimension()
{
    // An even m_leadingSide keeps the width fields and hands the lead to width; an odd one keeps
    // the height fields.
    if (m_leadingSide % 2 == 0) {
        ClearSizeValue(SF_HEIGHT);
        ClearSizeValue(SF_PRINT_HEIGHT);
        SetSizeMode(SM_WIDTH_LEADS);
    } else {
        ClearSizeValue(SF_WIDTH);
        ClearSizeValue(SF_PRINT_WIDTH);
        SetSizeMode(SM_HEIGHT_LEADS);
    }
}

void FilterDoc::SwapSides()
{
    // Fields come in width/height pairs at even and odd indices. When one side has no unit, both
    // take the other side's unit.
    for (int a = 0; a < SF_COUNT; a += 2) {
        const int b = a + 1;
        if (!IsGivenAt(a) && !IsGivenAt(b))
            continue;
        const double va = GetValueAt(a), vb = GetValueAt(b);
        const SizeUnit ua = GetUnitAt(a), ub = GetUnitAt(b);
        SetValueAt(a, SU_NONE, vb);
        SetUnitAt(a, ub != SU_NONE ? ub : ua);
        SetValueAt(b, SU_NONE, va);
        SetUnitAt(b, ua != SU_NONE ? ua : ub);
    }
    if (GetSizeMode() == SM_WIDTH_LEADS)
        SetSizeMode(SM_HEIGHT_LEADS);
    else if (GetSizeMode() == SM_HEIGHT_LEADS)
        SetSizeMode(SM_WIDTH_LEADS);
}

void FilterDoc::AdaptSizeUnits()
{
    const int mode = GetSizeUnitMode();
    // Only size-unit modes 0, 1 and 3 act. Mode 0 keeps the pixel fields, and modes 1 and 3 keep
    // the print fields.
    if (mode != 0 && mode != 1 && mode != 3)
        return;
    const bool keepPrint = mode != 0;
    // Relies on each height field directly following its width field.
    const int kw = keepPrint ? SF_PRINT_WIDTH : SF_WIDTH, kh = kw + 1;
    const int ow = keepPrint ? SF_WIDTH : SF_PRINT_WIDTH, oh = ow + 1;
    const bool owGiven = IsGivenAt(ow), ohGiven = IsGivenAt(oh);
    if (!owGiven && !ohGiven)
        return;
    // Converts the current output into the kept unit while the other fields are still set, so this
    // must run before setKept clears them.
    auto computeKept = [&](SizeUnit u, double* w, double* h, double* res) {
        if (keepPrint)
            ComputeOutputSize(nullptr, SU_NONE, nullptr, SU_NONE, w, u, h, u, res, SU_DPI);
        else
            ComputeOutputSize(w, u, h, u, nullptr, SU_NONE, nullptr, SU_NONE, res, SU_DPI);
    };
    auto setKept = [&](SizeUnit u, bool setW, double w, bool setH, double h) {
        ClearSizeValue(ow);
        ClearSizeValue(oh);
        if (setW)
            SetWidthInUnit(u, w);
        if (setH)
            SetHeightInUnit(u, h);
    };
    if (IsGivenAt(kw) || IsGivenAt(kh)) {
        const SizeUnit u = IsGivenAt(kw) ? GetUnitAt(kw) : GetUnitAt(kh);
        const bool noResolution = !IsGivenAt(SF_RES_X) && !IsGivenAt(SF_RES_Y);
        double w = 0, h = 0, res = 0;
        computeKept(u, owGiven ? &w : nullptr, ohGiven ? &h : nullptr, noResolution ? &res : nullptr);
        setKept(u, owGiven, w, ohGiven, h);
        // Without a given resolution, the solved one is stored in DPI so the converted sizes still
        // give the same output.
        if (noResolution)
            SetValueAt(SF_RES_X, SU_DPI, res);
        return;
    }
    const bool owPercent = owGiven && IsPercentUnit(GetUnitAt(ow));
    const bool ohPercent = ohGiven && IsPercentUnit(GetUnitAt(oh));
    if (owPercent || ohPercent) {
        const SizeUnit u = keepPrint ? SU_PRINT_PERCENT : SU_PERCENT;
        double w = 0, h = 0;
        computeKept(u, owPercent ? &w : nullptr, ohPercent ? &h : nullptr, nullptr);
        setKept(u, owPercent, w, ohPercent, h);
        return;
    }
    // Mode 3 converts only percent values; an absolute size on the other side is left unchanged.
    if (mode == 3)
        return;
    const SizeUnit u = keepPrint ? SU_INCH : SU_PIXELS;
    double w = 0, h = 0;
    computeKept(u, owGiven ? &w : nullptr, ohGiven ? &h : nullptr, nullptr);
    setKept(u, owGiven, w, ohGiven, h);
}

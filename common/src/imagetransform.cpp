/*
 * Keeps an image's crop, flip, quarter-turn rotation and optional aspect-fitted placement. From
 * these it derives pixel crop rectangles, rotated sizes, a command-line form and a checksum. The
 * crop is stored as fractions of the image and converted to pixels whenever the crop or the image
 * size is set. When a crop aspect is set, ComputeFit shrinks the crop to that aspect around the
 * placement's centre. Turn and SetFlipAndRotation snap rotation to multiples of 90 degrees, and
 * MapNormalizedRect applies flip then turns to normalized rectangles, or undoes them in reverse
 * order.
 */
#include "common/imagetransform.h"

#include <algorithm>
#include <cmath>
#include <wx/arrstr.h>
#include <wx/log.h>

#include "basalt/hash.h"
#include "common/dimensiontext.h"
#include "basalt/sizeunits.h"
#include "imagecodec/imageinfo.h"

using basalt::Rect;
using basalt::RectF;

namespace {

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

void LogCropError(const char* format, const wxString& text)
{
    if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        wxLogger(wxLOG_Error, __FILE__, __LINE__, "SetCropRectFromString", wxLOG_COMPONENT).Log(format, text);
}

// Fitted size (fw, fh) in fractions of the crop, and the placement's centre.
struct Fit {
    double fw, fh, cx, cy;
};

}  // namespace

uint32_t MixChecksum(uint32_t checksum, const void* bytes, size_t length)
{
    const uint32_t v = basalt::HashBytes(bytes, length) ^ checksum;
    // The hash of the bytes is xored with the running checksum, rotated left by 11 bits and
    // offset, so each result depends on every earlier call.
    return ((v << 11) | (v >> 21)) + 666u;
}

void txImageTransform::Reset()
{
    // A crop aspect that is not positive disables fitting, and the placement then covers the whole
    // crop.
    m_cropAspect = -1;
    m_placement = basalt::RectD(0, 0, 1, 1);
    m_crop = basalt::ImageRect();
    m_crop.InitEmptyRelative();
    // The crop starts as the whole image in relative units.
    static_cast<RectF&>(m_crop) = RectF(0, 0, 1, 1);
    m_pixelCrop = Rect(0, 0, 0, 0);
    m_flip = false;
    m_rotation = 0;
    m_imageWidth = 0;
    m_imageHeight = 0;
}

void txImageTransform::ResetFromImageSize(const codec::BasicImageInfo& info)
{
    Reset();
    m_imageWidth = unsigned(std::max(0, info.GetWidth()));
    m_imageHeight = unsigned(std::max(0, info.GetHeight()));
    m_pixelCrop = Rect(0, 0, int(m_imageWidth), int(m_imageHeight));
}

float txImageTransform::SnapRotation(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // Rounds to the nearest quarter turn and wraps around. For example, 100 degrees gives 90, 315
    // gives 0, and -90 gives 270 because -1 & 3 is 3.
    const double turns = std::floor(std::fmod(degrees, 360.0) / 90.0 + 0.5);
    return float((int64_t(turns) & 3) * 90);
}

int txImageTransform::GetQuarterTurns() const { return int(int64_t(std::floor(m_rotation / 90.0 + 0.5)) & 3); }

void txImageTransform::Turn(int quarterTurns, bool toggleFlip)
{
    if (toggleFlip)
        m_flip = !m_flip;
    // Only the low two bits of quarterTurns count, so -1 adds 270 degrees.
    m_rotation = SnapRotation(m_rotation + (quarterTurns & 3) * 90.0);
}

void txImageTransform::SetFlipAndRotation(bool flip, double degrees)
{
    m_flip = flip;
    m_rotation = SnapRotation(degrees);
}

bool txImageTransform::SetCrop(const RectF& rect)
{
    // A crop without area would leave nothing to resize (and divide by zero later).
    if (!(rect.width > 0) || !(rect.height > 0))
        return false;
    m_crop.x = rect.x;
    m_crop.y = rect.y;
    m_crop.width = rect.width;
    m_crop.height = rect.height;
    m_crop.set = true;
    // The pixel crop is recomputed right away, so it always matches the current image size.
    UpdatePixelCrop();
    return true;
}

void txImageTransform::UpdatePixelCrop()
{
    const double w = m_imageWidth, h = m_imageHeight;
    // For example, a 1000-pixel-wide image with crop x 0.25 and width 0.5 gives pixel x 250 and
    // width 500.
    m_pixelCrop = Rect(RoundHalfUp(w * m_crop.x), RoundHalfUp(h * m_crop.y), RoundHalfUp(w * m_crop.width),
                       RoundHalfUp(h * m_crop.height));
    // A crop thinner than half a pixel still keeps one pixel inside the image.
    if (m_imageWidth > 0 && m_pixelCrop.width < 1) {
        m_pixelCrop.width = 1;
        // For example, crop x 1.0 on a 1000-pixel image would give x 1000, which is clamped to
        // 999.
        m_pixelCrop.x = std::min(m_pixelCrop.x, int(m_imageWidth) - 1);
    }
    if (m_imageHeight > 0 && m_pixelCrop.height < 1) {
        m_pixelCrop.height = 1;
        m_pixelCrop.y = std::min(m_pixelCrop.y, int(m_imageHeight) - 1);
    }
}

namespace {

Fit ComputeFit(const txImageTransform& t)
{
    const basalt::RectD& p = t.m_placement;
    Fit fit;
    fit.cx = p.x + p.width / 2;
    fit.cy = p.y + p.height / 2;
    // The fitted box is sized from the larger side of the placement, and the target aspect is
    // compared with the image's own aspect.
    const double s = std::max(p.width, p.height);
    double a = t.m_cropAspect;
    // An odd number of quarter turns swaps width and height, so the aspect is inverted.
    if (t.GetQuarterTurns() & 1)
        a = 1 / a;
    const double q = t.m_imageHeight == 0 ? 1.0 : double(t.m_imageWidth) / double(t.m_imageHeight);
    // A square image (q = 1) with aspect 2 gives r = 2, so the fit is the full size s wide and s/2
    // high. A zero image height counts as q = 1.
    const double r = a / q;
    if (r > 1) {
        fit.fw = s;
        fit.fh = s / r;
    } else {
        fit.fw = r * s;
        fit.fh = s;
    }
    return fit;
}

template <class T>
T ClampLow(T v, T lo, T hi)
{
    // The lower bound wins when the range is empty.
    return std::max(lo, std::min(v, hi));
}

}  // namespace

Rect txImageTransform::GetCropPixelRect(bool fit) const
{
    const Rect& P = m_pixelCrop;
    // Without fitting or a crop aspect, the stored pixel crop is returned unchanged.
    if (!fit || m_cropAspect <= 0)
        return P;
    const Fit f = ComputeFit(*this);
    // The fitted box is given in crop fractions around the placement centre. It is scaled to the
    // pixel crop and offset by the crop's origin, each side keeps at least one pixel, and the box
    // is then pushed back inside the crop.
    Rect r(RoundHalfUp((f.cx - f.fw / 2) * P.width) + P.x, RoundHalfUp((f.cy - f.fh / 2) * P.height) + P.y,
           RoundHalfUp(f.fw * P.width), RoundHalfUp(f.fh * P.height));
    r.width = std::max(r.width, 1);
    r.height = std::max(r.height, 1);
    r.x = ClampLow(r.x, P.x, P.x + P.width - r.width);
    r.y = ClampLow(r.y, P.y, P.y + P.height - r.height);
    return r;
}

basalt::ImageRect txImageTransform::GetCropRect() const
{
    basalt::ImageRect r = m_crop;
    if (m_cropAspect <= 0)
        return r;
    const Fit f = ComputeFit(*this);
    const RectF& c = m_crop;
    // The same fit as GetCropPixelRect, but in relative units and scaled by the crop's size.
    r.width = float(f.fw * c.width);
    r.height = float(f.fh * c.height);
    r.x = ClampLow(float(c.x + (f.cx - f.fw / 2) * c.width), c.x, c.x + c.width - r.width);
    r.y = ClampLow(float(c.y + (f.cy - f.fh / 2) * c.height), c.y, c.y + c.height - r.height);
    return r;
}

namespace {

void TurnStep(RectF& r)
{
    // One quarter turn in normalized space: the new x is 1 minus the box's bottom edge, and width
    // and height swap. For example, (0.1, 0.2, 0.3, 0.4) becomes (0.4, 0.1, 0.4, 0.3).
    r = RectF(1 - (r.y + r.height), r.x, r.height, r.width);
}

}  // namespace

void txImageTransform::MapNormalizedRect(RectF& rect, bool inverse) const
{
    const int turns = GetQuarterTurns();
    // The forward mapping flips first and then turns. The inverse applies the turns left to
    // complete a full circle, (4 - turns) & 3, and flips last, which undoes the forward mapping.
    if (!inverse) {
        if (m_flip)
            rect.x = 1 - (rect.x + rect.width);
        for (int i = 0; i < turns; ++i)
            TurnStep(rect);
    } else {
        for (int i = 0; i < ((4 - turns) & 3); ++i)
            TurnStep(rect);
        if (m_flip)
            rect.x = 1 - (rect.x + rect.width);
    }
}

void txImageTransform::GetRotatedCropSize(bool fit, int& width, int& height) const
{
    const Rect r = GetCropPixelRect(fit);
    width = r.width;
    height = r.height;
    // An odd number of quarter turns swaps the output dimensions.
    if (GetQuarterTurns() & 1)
        std::swap(width, height);
}

void txImageTransform::SetCropRectFromString(const wxString& text)
{
    // Expects four ";"-separated values for x, y, width and height. Any other count, or a value
    // that fails to parse, logs an error and leaves the crop unchanged.
    const wxArrayString fields = wxSplit(text, ';', '\0');
    if (fields.size() != 4) {
        LogCropError("Invalid2 rectangle format (\"%s\")", text);
        return;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        SizeUnit unit = SU_PIXELS;
        if (ParseSizeValue(fields[i], v[i], unit, UC_PIXEL, DT_ACCEPT_ZERO) != 0) {
            LogCropError("Invalid rectangle format (\"%s\")", text);
            return;
        }
    }
    RectF rect{float(v[0]), float(v[1]), float(v[2]), float(v[3])};
    // The rectangle is clipped to the unit square. If nothing with area is left, SetCrop rejects
    // it and an error is logged.
    rect.Intersect(RectF(0, 0, 1, 1));
    if (!SetCrop(rect))
        LogCropError("Empty crop rectangle (\"%s\")", text);
}

wxString txImageTransform::ToCommandLine() const
{
    wxString out;
    // The crop is written only once it has been set, and rotation only when it is not a whole
    // number of full turns.
    if (m_crop.set)
        out += wxString::Format("--crop=\"%s;%s;%s;%s\" ", FormatNumberC(1, 0, 7, m_crop.x),
                                FormatNumberC(1, 0, 7, m_crop.y), FormatNumberC(1, 0, 7, m_crop.width),
                                FormatNumberC(1, 0, 7, m_crop.height));
    if (m_flip)
        out += "--fliphorz ";
    if (GetQuarterTurns() != 0)
        out += wxString::Format("--rotate=\"%s\" ", FormatNumberC(1, 2, 2, m_rotation));
    return out;
}

uint32_t txImageTransform::ComputeHash() const
{
    uint32_t checksum = 0;
    checksum = MixChecksum(checksum, &m_rotation, sizeof m_rotation);
    const uint8_t flip = m_flip ? 1 : 0;
    checksum = MixChecksum(checksum, &flip, 1);
    checksum = MixChecksum(checksum, &m_cropAspect, sizeof m_cropAspect);
    // The placement is hashed only when a crop aspect makes it matter.
    if (m_cropAspect > 0) {
        const double placement[4] = {m_placement.x, m_placement.y, m_placement.width, m_placement.height};
        checksum = MixChecksum(checksum, placement, sizeof placement);
    }
    return checksum;
}

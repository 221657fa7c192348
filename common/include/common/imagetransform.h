#pragma once
// How a job's source is cropped, mirrored and turned before it is resized.
// The crop is kept in fractions of the untouched source; the visible result
// is the crop (fitted to the crop aspect when one is set), mirrored when the
// flip flag is set, then turned clockwise by the quarter turns.
#include <cstdint>
#include <wx/string.h>
#include "basalt/geometry.h"
#include "basalt/imagerect.h"

namespace codec {
class BasicImageInfo;
}

class txImageTransform {
public:
    txImageTransform() { Reset(); }

    void Reset();
    void ResetFromImageSize(const codec::BasicImageInfo& info);
    int GetQuarterTurns() const;
    void Turn(int quarterTurns, bool toggleFlip);
    void SetFlipAndRotation(bool flip, double degrees);
    // false, and nothing changes, for a crop of zero (or negative) width or height.
    bool SetCrop(const basalt::RectF& rect);
    void UpdatePixelCrop();
    basalt::Rect GetCropPixelRect(bool fit) const;
    basalt::ImageRect GetCropRect() const;
    void MapNormalizedRect(basalt::RectF& rect, bool inverse) const;
    void GetRotatedCropSize(bool fit, int& width, int& height) const;
    // "x;y;w;h" in fractions of the source; a bad text is logged and changes nothing.
    void SetCropRectFromString(const wxString& text);
    wxString ToCommandLine() const;
    uint32_t ComputeHash() const;

    // Snapped to 0, 90, 180 or 270.
    static float SnapRotation(double degrees);

    double m_cropAspect;
    basalt::RectD m_placement;
    basalt::ImageRect m_crop;
    basalt::Rect m_pixelCrop;
    bool m_flip;
    float m_rotation;
    unsigned m_imageWidth;
    unsigned m_imageHeight;
};

// The mixing step of checksums: rotate-left(hash of the bytes XOR checksum, 11) + 666.
uint32_t MixChecksum(uint32_t checksum, const void* bytes, size_t length);

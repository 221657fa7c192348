#pragma once
// What the navigator knows of the photo it shows: its size, its pixel
// format and regions of it drawn into the navigator's work images. The base
// adapter wraps an in-memory image it does not own; the application wraps
// its job image the same way.

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelformat.h"

// The navigator's two work formats: plain photos and photos with alpha.
const basalt::PixelFormat& NavigatorFormatBgr24();
const basalt::PixelFormat& NavigatorFormatArgb32();

class qvNavSourceImage {
public:
    explicit qvNavSourceImage(basalt::IxaImage* image = nullptr) : m_image(image) {}
    virtual ~qvNavSourceImage() = default;

    virtual qvNavSourceImage* Clone() const;
    virtual bool HasImage() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // The format regions arrive in when drawn into an image of requested.
    virtual basalt::PixelFormat GetFormat(const basalt::PixelFormat& requested) const;
    virtual void DrawRegion(const basalt::Rect& source, basalt::IxaImage& target, int x, int y,
                            uint32_t flags) const;
    virtual void DrawScaledRegion(const basalt::RectF& source, basalt::IxaImage& target, int x, int y, int width,
                                  int height, uint32_t flags) const;
    // The whole source fitted into the target rectangle.
    virtual void DrawRegionInto(basalt::IxaImage& target, int x, int y, int width, int height,
                                uint32_t flags) const;
    virtual bool PrepareForDisplay();

    basalt::IxaImage* GetImage() const { return m_image; }

protected:
    basalt::IxaImage* m_image;
};

#pragma once
// The accessors through which a resize run connects a method to the job's
// source image and to the run's output. All of them hand out pixels with
// 16 bits per channel; conversion happens only at these two ends.

#include <cstdint>

#include "basalt/pixelformat.h"
#include "gfxlib/imageaccessor.h"

namespace basalt {
class IxaImage;
}
namespace codec {
class FormatEncoder;
}
class ResizeBase;
class txImage;

// Reads count pixels from x of a row of width pixels in format, replicating
// the edge pixels for columns outside the row, into buffer in wide (the
// same colour model with 16 bits per channel).
void ReadRowWithEdges(const uint8_t* row, const basalt::PixelFormat& format, int32_t width, int32_t x,
                      int32_t count, uint8_t* buffer, const basalt::PixelFormat& wide, bool copyAlpha);
// Narrows count pixels of wide into format; 8-bit channels keep the high byte.
void NarrowRow(const uint8_t* source, const basalt::PixelFormat& wide, uint8_t* row,
               const basalt::PixelFormat& format, int32_t count, bool copyAlpha);

class ImageAccessorBase : public gfx::ImageAccessor {
public:
    // format: the job's working format; the accessor works in its 16-bit form.
    ImageAccessorBase(ResizeBase* run, const basalt::PixelFormat& format);

    // Clamps y into the image, then FetchRow.
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter* filter) override;
    virtual void FetchRow(int32_t x, int32_t y, int32_t count, uint8_t* buffer) = 0;

protected:
    // BMP stores rows bottom-up: the method then sees the image upside
    // down, so the rows it writes in order arrive in the file's order.
    int32_t FileRow(int32_t y) const;

    ResizeBase* m_run;
    codec::FormatEncoder* m_encoder;
};

class ImageAccessorSourceImage : public ImageAccessorBase {
public:
    explicit ImageAccessorSourceImage(ResizeBase* run);
    // For a run without a job (and tests): reads that image.
    ImageAccessorSourceImage(ResizeBase* run, txImage* image);

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void WritePixels(int32_t, int32_t, int32_t, const void*, gfx::GfxFilter*) override {}
    void FetchRow(int32_t x, int32_t y, int32_t count, uint8_t* buffer) override;

private:
    txImage* m_image;
};

class ImageAccessorDestEncoder : public ImageAccessorBase {
public:
    ImageAccessorDestEncoder(ResizeBase* run, basalt::IxaImage* target);

    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter* filter) override;
    void FetchRow(int32_t x, int32_t y, int32_t count, uint8_t* buffer) override;

private:
    basalt::IxaImage* m_target;
};

// A target image that holds part of a larger output: the method addresses
// the whole output (its size is the accessor's), the target keeps the
// pixels from origin on and drops the rest.
class ImageAccessorDestRegion : public ImageAccessorDestEncoder {
public:
    ImageAccessorDestRegion(ResizeBase* run, basalt::IxaImage* target, basalt::Point origin,
                            const basalt::Rect& output);

    int32_t GetWidth() const override { return m_output.x + m_output.width; }
    int32_t GetHeight() const override { return m_output.y + m_output.height; }
    void ReadPixels(int32_t x, int32_t y, int32_t count, void* dst, gfx::GfxFilter* filter) override;
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter* filter) override;

private:
    basalt::IxaImage* m_regionTarget;
    basalt::Point m_origin;
    basalt::Rect m_output;
};

class ImageAccessorDestSave : public ImageAccessorDestEncoder {
public:
    explicit ImageAccessorDestSave(ResizeBase* run);
    void ReadPixels(int32_t, int32_t, int32_t, void*, gfx::GfxFilter*) override {}
};

#pragma once
// GfxFilter: the base of every image filter. A filter renders a destination
// rectangle row by row into a destination accessor, reading its inputs
// through the accessors its host hands out. Every run is Begin, Run, End
// over one rectangle (ProcessRegion); one instance may run many rectangles
// in sequence, always on one thread at a time.

#include <cstdint>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "basalt/pixelformat.h"

namespace gfx {

class FilterParams;
class GfxFilterHost;
class ImageAccessor;
class IxaImageAccessor;

class GfxFilter {
public:
    // threadIndex: -1 when the filter runs alone, else the worker index.
    GfxFilter(GfxFilterHost* host, int32_t threadIndex);
    virtual ~GfxFilter();
    GfxFilter(const GfxFilter&) = delete;
    GfxFilter& operator=(const GfxFilter&) = delete;

    // Called once by every factory right after construction.
    virtual void Init();
    // End of Begin: read parameters, size buffers.
    virtual void Prepare();
    // Called by End.
    virtual void Finish();
    // Renders width pixels of row y from column x into dest. The base clears
    // the continue flag and emulates rows through ProcessImage.
    virtual void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest);
    virtual void ProcessImage(ImageAccessor& dest);
    // Turns the destination rectangle into the rectangle needed from input.
    virtual void GetInputRect(basalt::Rect& rect, int32_t input);
    // Forwards to the host.
    virtual basalt::IxaImage* CreateImage(const void* data, int32_t width, int32_t height, int32_t size);

    // Stores the run's geometry, registers with every input accessor (unless
    // combined) and calls Prepare.
    void Begin(const basalt::Rect& rect, int32_t destWidth, int32_t destHeight, const basalt::PixelFormat& format);
    // The row loop; stops at once when the host reports abort.
    void Run(ImageAccessor& dest);
    void End();
    void ProcessRegion(ImageAccessor& dest, const basalt::Rect& rect);
    void ProcessWhole(ImageAccessor& dest);

    GfxFilterHost* GetHost() const { return m_host; }
    FilterParams& GetParams() const;
    int32_t GetThreadIndex() const { return m_threadIndex; }
    int32_t GetProgressIndex() const { return m_progressIndex; }
    void SetProgressIndex(int32_t index) { m_progressIndex = index; }
    bool IsCombined() const { return m_combined; }
    const basalt::Rect& GetDestRect() const { return m_destRect; }
    int32_t GetDestImageWidth() const { return m_destImageWidth; }
    int32_t GetDestImageHeight() const { return m_destImageHeight; }
    const basalt::PixelFormat& GetDestFormat() const { return m_destFormat; }
    bool GetLineDelivery() const { return m_lineDelivery; }

protected:
    basalt::Rect m_destRect{0, 0, 0, 0};
    int32_t m_destImageWidth = 0;
    int32_t m_destImageHeight = 0;
    basalt::PixelFormat m_destFormat;
    int32_t m_threadIndex = -1;
    int32_t m_progressIndex = 0;
    bool m_combined = false;
    bool m_continue = true;
    basalt::IxaImage* m_tempImage = nullptr;
    IxaImageAccessor* m_tempAccessor = nullptr;
    GfxFilterHost* m_host = nullptr;
    bool m_lineDelivery = true;

private:
    void ForEachInput(bool add);
    void FreeTempImage();
};

// A factory constructs a filter for the host and thread index, calls Init
// and returns it.
using GfxFilterFactory = GfxFilter* (*)(GfxFilterHost* host, int32_t threadIndex);

template <class F>
GfxFilter* CreateGfxFilter(GfxFilterHost* host, int32_t threadIndex)
{
    GfxFilter* filter = new F(host, threadIndex);
    filter->Init();
    return filter;
}

// Sets by name the doubles sourceX, sourceY, sourceWidth, sourceHeight and
// the integers destX, destY, destWidth, destHeight.
void SetScalerGeometry(FilterParams& params, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                       double sourceX, double sourceY, double sourceWidth, double sourceHeight);
// Widens dest to the integer rectangle enclosing it and moves the source
// rectangle along in proportion.
void SetScalerGeometryEnclosing(FilterParams& params, const basalt::RectD& source, const basalt::RectD& dest);

}  // namespace gfx

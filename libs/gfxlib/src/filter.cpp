// The filter base: a run's geometry, input registration and the row loop.

#include "gfxlib/filter.h"

#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

namespace gfx {

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Rect;

GfxFilter::GfxFilter(GfxFilterHost* host, int32_t threadIndex) : m_threadIndex(threadIndex), m_host(host) {}

// Frees a temporary image left over if End was not reached.
GfxFilter::~GfxFilter()
{
    FreeTempImage();
}

void GfxFilter::Init() {}
void GfxFilter::Prepare() {}
void GfxFilter::Finish() {}
void GfxFilter::ProcessImage(ImageAccessor&) {}
// By default each input is requested over the same rectangle as the destination.
void GfxFilter::GetInputRect(Rect&, int32_t) {}

IxaImage* GfxFilter::CreateImage(const void* data, int32_t width, int32_t height, int32_t size)
{
    return m_host->CreateImage(data, width, height, size);
}

FilterParams& GfxFilter::GetParams() const
{
    return m_host->GetParams();
}

// The accessor is deleted before the image it wraps; the reset pointers make a second call do
// nothing.
void GfxFilter::FreeTempImage()
{
    delete m_tempAccessor;
    m_tempAccessor = nullptr;
    delete m_tempImage;
    m_tempImage = nullptr;
}

// With add set, registers this filter as a user of every input the host supplies, each over the
// destination rectangle as adjusted by GetInputRect for that input; otherwise unregisters it.
// Inputs the host returns as null are skipped.
void GfxFilter::ForEachInput(bool add)
{
    const FilterDefinition* definition = m_host->GetDefinition();
    const int32_t inputs = definition ? definition->GetInputCount() : 0;
    for (int32_t i = 0; i < inputs; ++i) {
        ImageAccessor* input = m_host->GetInputAccessor(i, m_threadIndex);
        if (!input)
            continue;
        if (add) {
            Rect rect = m_destRect;
            GetInputRect(rect, i);
            input->AddUser(rect, this);
        } else {
            input->RemoveUser(this);
        }
    }
}

// The geometry is stored first because ForEachInput starts each input rectangle from m_destRect;
// Prepare then runs with the inputs already registered. A combined filter skips registration.
void GfxFilter::Begin(const Rect& rect, int32_t destWidth, int32_t destHeight, const PixelFormat& format)
{
    m_destRect = rect;
    m_destImageWidth = destWidth;
    m_destImageHeight = destHeight;
    m_destFormat = format;
    m_lineDelivery = m_host->GetLineDelivery();
    if (!m_combined)
        ForEachInput(true);
    Prepare();
}

// Calls ProcessLine for each destination row. The base ProcessLine clears m_continue; if it does
// so while the host delivers no lines, the loop stops after the first row and ProcessImage renders
// the whole destination instead. An abort returns without the final progress report.
void GfxFilter::Run(ImageAccessor& dest)
{
    m_continue = true;
    const int32_t height = m_destRect.height;
    bool wholeImage = false;
    for (int32_t i = 0; i < height; ++i) {
        if (m_host->IsAborted())
            return;
        // Progress is reported only while the previous row kept m_continue set, so a whole-image
        // filter reports only its start and end.
        if (!m_combined && m_continue)
            m_host->ReportProgress(m_progressIndex, i, static_cast<float>(i) / static_cast<float>(height));
        ProcessLine(m_destRect.x, m_destRect.y + i, m_destRect.width, dest);
        // With line delivery on, the base ProcessLine already copied the row from its temporary
        // image, so the loop goes on to the next row.
        if (!m_continue && !m_lineDelivery) {
            wholeImage = true;
            break;
        }
    }
    if (wholeImage)
        ProcessImage(dest);
    m_host->ReportProgress(m_progressIndex, height, 1.0f);
}

// Inputs are unregistered and the host told before Finish releases the filter's own state; the
// temporary image goes last.
void GfxFilter::End()
{
    if (!m_combined)
        ForEachInput(false);
    m_host->FilterFinished(m_progressIndex);
    Finish();
    FreeTempImage();
}

// Runs Begin, Run and End in that order for one rectangle of dest.
void GfxFilter::ProcessRegion(ImageAccessor& dest, const Rect& rect)
{
    Begin(rect, dest.GetWidth(), dest.GetHeight(), dest.GetPixelFormat());
    Run(dest);
    End();
}

void GfxFilter::ProcessWhole(ImageAccessor& dest)
{
    ProcessRegion(dest, Rect(0, 0, dest.GetWidth(), dest.GetHeight()));
}

// Rows of a filter that only renders whole images: the first row renders
// the destination rectangle into a temporary image, every row is then
// copied from there.
void GfxFilter::ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest)
{
    // Clearing m_continue tells Run that this filter does not render rows itself.
    m_continue = false;
    if (!m_lineDelivery)
        return;
    // Only the first row renders: the temporary image has the destination rectangle's size. While
    // ProcessImage runs, the window gets the rectangle's origin and the destination image's size;
    // afterwards it is reset to the temporary image's own bounds for the row reads.
    if (!m_tempImage) {
        m_tempImage = IxaImage::New(m_destRect.width, m_destRect.height, dest.GetPixelFormat());
        // A failed allocation leaves this row unwritten, and each later row tries again.
        if (!m_tempImage)
            return;
        m_tempAccessor = new IxaImageAccessor(m_tempImage, 0);
        m_tempAccessor->SetWindow(m_destRect.x, m_destRect.y, dest.GetWidth(), dest.GetHeight());
        ProcessImage(*m_tempAccessor);
        m_tempAccessor->SetWindow(0, 0, m_destRect.width, m_destRect.height);
    }
    uint8_t* buffer = dest.BeginWrite(x, y, width, this);
    if (!buffer)
        return;
    // The row is moved into temporary-image coordinates: with the rectangle at (10, 20), row y =
    // 25 is read from row 5.
    const Rect row(x - m_destRect.x, y - m_destRect.y, width, 1);
    // The filter is a user of the temporary image only for this one row while it is read.
    m_tempAccessor->AddUser(row, this);
    m_tempAccessor->ReadRow(row.x, row.y, width, buffer, this);
    m_tempAccessor->RemoveUser(this);
    dest.EndWrite(this);
}

// Stores the destination rectangle as integers and the source rectangle as doubles under the eight
// parameter names a scaler reads.
void SetScalerGeometry(FilterParams& params, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                       double sourceX, double sourceY, double sourceWidth, double sourceHeight)
{
    params.SetDoubleByName("sourceX", sourceX);
    params.SetDoubleByName("sourceY", sourceY);
    params.SetDoubleByName("sourceWidth", sourceWidth);
    params.SetDoubleByName("sourceHeight", sourceHeight);
    params.SetIntByName("destX", destX);
    params.SetIntByName("destY", destY);
    params.SetIntByName("destWidth", destWidth);
    params.SetIntByName("destHeight", destHeight);
}

// The integer rectangle e is built from dest, and the source is adjusted by the same scale: with
// source width 100 over dest width 50, kx = 2, so e.x = 10 against dest.x = 10.5 moves source x by
// (10 - 10.5) * 2 = -1.
void SetScalerGeometryEnclosing(FilterParams& params, const basalt::RectD& source, const basalt::RectD& dest)
{
    const Rect e(dest);
    const double kx = source.width / dest.width;
    const double ky = source.height / dest.height;
    SetScalerGeometry(params, e.x, e.y, e.width, e.height, source.x + (e.x - dest.x) * kx,
                      source.y + (e.y - dest.y) * ky, e.width * kx, e.height * ky);
}

}  // namespace gfx

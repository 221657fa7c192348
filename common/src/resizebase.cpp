#include "common/resizebase.h"

#include <wx/log.h>

#include "common/engineaccessors.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/resizeabort.h"
#include "common/tximage.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

namespace {
// The kernel methods live below this layer and reach the run's abort flag
// only through this query.
const bool g_abortQueryInstalled = [] {
    SetResizeAbortQuery([](ResizeBase* run) { return run->IsAborted(); });
    return true;
}();
}  // namespace

void Filter::Run(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                 const basalt::Rect& destRect, ResizeBase* run)
{
    const bool useCache = run && run->UsesPreviewCache() && run->GetJob();
    const int32_t key =
        useCache ? static_cast<int32_t>(run->GetJob()->ComputePreviewChecksum(sourceRect, destRect)) : 0;
    Resample(source, sourceRect, destination, destRect, run, useCache, key);
}

ResizeBase::ResizeBase()
{
    (void)g_abortQueryInstalled;
}

ResizeBase::~ResizeBase()
{
    Abort();
    delete m_method;
}

codec::ScanLine* ResizeBase::GetOutputScanLine(int32_t)
{
    return m_scanLine;
}

void ResizeBase::FailOutput()
{
    m_result.store(false);
    m_abort.store(true);
}

void ResizeBase::Start(FilterDoc* job, bool threaded)
{
    m_job = job;
    m_abort.store(false);
    m_finished.store(false);
    auto body = [this] {
        const bool ok = DoProcess();
        if (!ok)
            m_result.store(false);
        m_finished.store(true);
        OnFinished();
    };
    if (threaded)
        m_thread = std::thread(body);
    else
        body();
}

void ResizeBase::Wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ResizeBase::Abort()
{
    if (!m_abort.exchange(true))
        m_result.store(false);
    // The thread only polls the flag, so joining cannot wait on a lock we hold.
    Wait();
}

basalt::PixelFormat ResizeBase::GetOutputPixelFormat()
{
    return codec::ChooseClosestPixelFormat(m_encoder->GetPixelFormats(), m_encoder->GetPixelFormatCount(),
                                           m_job->GetPixelFormat());
}

bool ResizeBase::DoProcess()
{
    if (!Prepare())
        return false;
    if (!DoProcessInit()) {
        m_result.store(false);
        ReleaseOutput();
        return false;
    }
    m_method = m_job->GetMethod() ? m_job->GetMethod()->CloneWithSettings() : nullptr;
    if (m_method)
        m_method->Run(m_sourceAccessor, m_sourceRect, m_destAccessor, m_destRect, this);
    else
        m_result.store(false);
    if (m_abort.load())
        m_result.store(false);
    ReleaseOutput();
    return m_result.load();
}

bool ResizeBase::DoProcessInit()
{
    unsigned width = 0, height = 0;
    m_job->GetOutputPixelDimensions(width, height);
    double resolution = 72.0;
    m_job->GetOutputResolution(&resolution, SU_DPI);
    const wxString format = m_job->GetOutputFormat();
    m_encoder = codec::CreateEncoderForExtension(format.utf8_str());
    if (!m_encoder || width == 0 || height == 0)
        return false;
    const basalt::PixelFormat outputFormat = GetOutputPixelFormat();
    txImage& image = m_job->GetImage();
    if (!image.PrepareForDisplay(outputFormat, false))
        return false;
    codec::ImageInfo info;
    info.Set(int32_t(width), int32_t(height), outputFormat, resolution, resolution);
    info.CopyExtras(image.GetInfo());
    int croppedWidth = 0, croppedHeight = 0;
    image.GetCroppedSize(croppedWidth, croppedHeight);
    m_sourceRect = basalt::RectF(0, 0, float(croppedWidth), float(croppedHeight));
    m_destRect = basalt::Rect{0, 0, int32_t(width), int32_t(height)};
    codec::FormatCodec* codec = codec::FindCodecByExtension(format.utf8_str());
    if (!codec) {
        wxLogError("Unable to find a suitable codec for format '%s'", format);
        return false;
    }
    basalt::IxaFile* file = CreateOutputFile(codec->GetTypeCode());
    if (!file)
        return false;
    if (!m_encoder->Open(file, info))
        return false;
    m_scanLine = new codec::ScanLine(int32_t(width), m_encoder->GetImageInfo()->GetPixelFormat());
    m_sourceAccessor = new ImageAccessorSourceImage(this);
    m_destAccessor = new ImageAccessorDestSave(this);
    return true;
}

void ResizeBase::ReleaseOutput()
{
    if (m_encoder) {
        // Close reports whether every row reached a complete file.
        if (!m_encoder->Close())
            m_result.store(false);
        codec::DeleteEncoder(&m_encoder);
    }
    delete m_scanLine;
    m_scanLine = nullptr;
    DoProcessCleanUp();
    delete m_sourceAccessor;
    m_sourceAccessor = nullptr;
    delete m_destAccessor;
    m_destAccessor = nullptr;
}

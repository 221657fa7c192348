#include "previewresizer.h"

#include <algorithm>

#include "basalt/image.h"
#include "guicontrols/imgnav.h"
#include "imagecodec/scanline.h"
#include "previewprogress.h"

namespace {
constexpr float kRowsPerUpdate = 24.0f;
constexpr uint64_t kMaxSkippedReports = 2;
}  // namespace

PreviewResizer::PreviewResizer(IxaImageNavigator* navigator, PreviewProgress* progress)
    : ResizeBase(false, true), m_navigator(navigator), m_progress(progress)
{
    BeginRun();
}

void PreviewResizer::SetRegion(basalt::IxaImage* destination, const basalt::RectF& source, uint32_t rows)
{
    m_targetImage = destination;
    m_sourceRect = source;
    m_rows = rows;
    m_destRect = basalt::Rect{0, 0, destination ? destination->GetWidth() : 0, int(rows)};
    m_finishedRows.store(0);
}

void PreviewResizer::RenderRegion(FilterDoc* job, basalt::IxaImage& target, basalt::Point origin)
{
    const basalt::RectF output(float(origin.x), float(origin.y), float(target.GetWidth()), float(target.GetHeight()));
    SetRegion(&target, m_navigator->ConvertRect(output, kNavOutput, kNavSource), uint32_t(target.GetHeight()));
    Start(job, static_cast<void*>(nullptr));
}

codec::ScanLine* PreviewResizer::GetOutputScanLine(int32_t row)
{
    if (row >= 0 && uint32_t(row) > m_finishedRows.load())
        m_finishedRows.store(uint32_t(row));
    codec::ScanLine* line = ResizeBase::GetOutputScanLine(row);
    if (line && m_targetImage && row >= 0 && row < m_targetImage->GetHeight())
        line->AttachData(m_targetImage->GetRow(row));
    return line;
}

bool PreviewResizer::TestDestroy()
{
    return m_navigator->IsAbortRequested();
}

basalt::PixelFormat PreviewResizer::GetOutputPixelFormat()
{
    return m_navigator->GetDisplayFormat();
}

void PreviewResizer::OnStart()
{
    if (m_progress)
        m_progress->ShowProgress();
}

void PreviewResizer::OnStop()
{
    if (m_progress)
        m_progress->HideProgress();
    m_progress = nullptr;
}

void PreviewResizer::DoProcessCleanUp()
{
    // Every row handed out was written once the output is closed.
    if (!m_abort.load() && m_result.load())
        m_finishedRows.store(m_rows);
}

bool PreviewResizer::IsUpdateDue(float delta) const
{
    return m_lastProgress == 0.0f || delta > kRowsPerUpdate / float(std::max<uint32_t>(m_rows, 1));
}

bool PreviewResizer::OnProgress(float progress, float completedPart)
{
    if (m_navigator->IsAbortRequested())
        return true;
    if (!IsUpdateDue(progress - m_lastProgress) && ++m_skippedReports < kMaxSkippedReports)
        return false;
    m_skippedReports = 0;
    if (IsUpdateDue(completedPart - m_lastPresented)) {
        // Only rows the method has finished and handed over are shown.
        const uint32_t rows = std::min(uint32_t(float(m_rows) * completedPart), m_finishedRows.load());
        m_navigator->PresentRenderedRows(int(rows));
        m_lastPresented = completedPart;
    }
    if (m_progress)
        m_progress->SetProgress(progress);
    m_lastProgress = progress;
    return false;
}

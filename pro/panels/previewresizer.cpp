/*
 * Runs a preview region resize for the navigator: it polls the navigator's abort flag, renders in
 * the navigator's display format, and thins out progress reports so that finished rows are
 * presented and the gauge moved only now and then.
 */
#include "previewresizer.h"

#include <algorithm>

#include "guicontrols/imgnav.h"
#include "previewprogress.h"

namespace {
constexpr float kRowsPerUpdate = 24.0f;
constexpr uint64_t kMaxSkippedReports = 2;
}  // namespace

PreviewResizer::PreviewResizer(IxaImageNavigator* navigator, PreviewProgress* progress)
    : RegionResizer(true), m_navigator(navigator), m_progress(progress)
{
    BeginRun();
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

bool PreviewResizer::IsUpdateDue(float delta) const
{
    // Example: a 480-row region gives a threshold of 0.05; a zero-row region counts as one row, so
    // only the first report is due.
    return m_lastProgress == 0.0f || delta > kRowsPerUpdate / float(std::max<uint32_t>(GetRegionRows(), 1));
}

bool PreviewResizer::OnProgress(float progress, float completedPart)
{
    if (m_navigator->IsAbortRequested())
        return true;
    // A report that is not due is dropped unless the one before it was dropped too, so at least
    // every second report gets through.
    if (!IsUpdateDue(progress - m_lastProgress) && ++m_skippedReports < kMaxSkippedReports)
        return false;
    m_skippedReports = 0;
    if (IsUpdateDue(completedPart - m_lastPresented)) {
        // Only rows the method has finished and handed over are shown.
        const uint32_t rows = std::min(uint32_t(float(GetRegionRows()) * completedPart), GetFinishedRows());
        m_navigator->PresentRenderedRows(int(rows));
        m_lastPresented = completedPart;
    }
    if (m_progress)
        m_progress->SetProgress(progress);
    m_lastProgress = progress;
    return false;
}

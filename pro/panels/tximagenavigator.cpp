/*
 * Connects the preview navigator to the single selected job. OnUpdateView reacts to document hints
 * by stopping rendering, replacing or resizing the navigator's source, and starting a new render.
 * Edit commands and selection changes are forwarded to that job. Rendering goes through a
 * PreviewResizer created for the job current at that moment, and RenderRegion draws only while
 * both exist. A running render is stopped before the source or the progress display changes and on
 * destruction.
 */
#include "tximagenavigator.h"

#include <algorithm>
#include <cmath>

#include "basalt/translate.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "previewresizer.h"
#include "txnavsourceimage.h"

namespace {

// The margin rendered around the visible part: the unsharp mask's reach in
// output pixels, and the methods' reach in source pixels, which grows with
// the enlargement.
constexpr int kMarginOutputPixels = 16;
constexpr double kMarginSourcePixels = 40.0;

int HintFlags(wxObject* hint)
{
    // Hints of any other type carry no flags.
    auto* viewHint = dynamic_cast<txUpdateViewHint*>(hint);
    return viewHint ? viewHint->m_flags : 0;
}

}  // namespace

txImageNavigator::txImageNavigator(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent)
    : wxImageNavigator(parent, navWidth, navHeight, navParent, kWithNavigationWindow | kWithZoomChoice,
                       basalt::Translate("Preview zooming:"))
{
    m_drawSourceFirst = 0;
    SetNavigationToolTip(basalt::Translate("Use the navigation box to preview different parts of the image"));
    SetZoomToolTip(basalt::Translate("Sets preview zooming level"));
}

txImageNavigator::~txImageNavigator()
{
    StopRendering();
}

txImageNavigator* txImageNavigator::Create(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent)
{
    return new txImageNavigator(parent, navWidth, navHeight, navParent);
}

void txImageNavigator::SetProgressDisplay(std::unique_ptr<PreviewProgress> progress)
{
    StopRendering();
    m_progress = std::move(progress);
}

FilterDoc* txImageNavigator::GetJob() const
{
    auto* selection = dynamic_cast<txFilterDocSelection*>(GetDocument());
    return selection ? selection->GetSingleSelectedDoc() : nullptr;
}

void txImageNavigator::StopRendering()
{
    // The stopping flag is raised only when a render thread exists, and it is lowered after the
    // base class has stopped that thread.
    const bool stopping = GetRenderThread() != nullptr;
    if (stopping)
        SetNavigatorStopping(true);
    wxImageNavigator::StopRendering();
    if (stopping)
        SetNavigatorStopping(false);
}

int txImageNavigator::GetRenderThreadPriority() const
{
    // The priority comes from the program-wide function of the same name.
    return ::GetRenderThreadPriority();
}

void txImageNavigator::OnUpdateView(wxView*, wxObject* hint)
{
    const int flags = HintFlags(hint);
    // A job about to change needs only its rendering stopped.
    if (flags & HINT_JOB_CHANGING) {
        StopRendering();
        return;
    }
    FilterDoc* job = GetJob();
    // Enable is called only when the state differs.
    if (GetPanel()->IsEnabled() != (job != nullptr))
        GetPanel()->Enable(job != nullptr);
    if (!job) {
        // Without a job, the selection is cleared and an empty image is shown.
        SetSelection(basalt::ImageRect());
        StopSelectionAnimation();
        ShowEmptyImage();
        return;
    }
    StopRendering();
    if (!job->GetImage().IsOk()) {
        ShowEmptyImage();
        return;
    }
    const bool sourceUpdated = UpdateSource(job, flags);
    // For a changed job, only automatic preview renders again.
    if (flags & HINT_JOB_CHANGED) {
        if (m_autoPreview) {
            StopRendering();
            RequestRender();
        }
    } else if (!sourceUpdated) {
        if (m_autoPreview)
            RequestRender();
        else
            UpdatePreviewImage(GetVisibleRectF(kNavSource), RoundRect(GetVisibleRect(kNavPreview)), true);
    }
    // A new source cleared the selection, so the job's stored selection is put back.
    if (sourceUpdated)
        SetSelection(job->GetSelection());
    wxImageNavigator::OnSelectionChanged();
}

void txImageNavigator::UpdateRenderMargin()
{
    const basalt::Point source = GetSourceSize(), output = GetOutputSize();
    if (source.x <= 0 || source.y <= 0)
        return;
    // The larger axis ratio decides. For example, a 1000x500 source shown at 3000x1000 gives scale
    // 3 and a margin of 16 + 120 = 136 pixels.
    const double scale = std::max(double(output.x) / source.x, double(output.y) / source.y);
    SetRenderMargin(kMarginOutputPixels + int(std::ceil(kMarginSourcePixels * scale)));
}

bool txImageNavigator::UpdateSource(FilterDoc* job, int flags)
{
    txImage& image = job->GetImage();
    const txNavSourceImage source(&image);
    const auto* current = dynamic_cast<const txNavSourceImage*>(GetSourceAdapter());
    // The source is replaced only for a different image or on an image hint.
    const bool same = current && current->GetJobImage() == &image;
    unsigned width = 0, height = 0;
    if (!same || (flags & HINT_IMAGE)) {
        SetSelection(basalt::ImageRect());
        job->GetOutputPixelDimensions(width, height);
        SetRenderFormat(image.GetDisplayFormat(NavigatorFormatBgr24()));
        SetSource(&source, int(width), int(height), false, true);
        UpdateRenderMargin();
        return true;
    }
    // A size hint keeps the source and changes only the output size.
    if (flags & HINT_SIZE) {
        SetSelection(basalt::ImageRect());
        job->GetOutputPixelDimensions(width, height);
        SetOutputSize(width, height);
        UpdateRenderMargin();
        return true;
    }
    // false means neither the source nor the size changed.
    return false;
}

void txImageNavigator::OnSelectionChanged()
{
    if (FilterDoc* job = GetJob())
        job->SetSelection(GetSelection());
    wxImageNavigator::OnSelectionChanged();
}

void txImageNavigator::CropToSelection(bool crop)
{
    FilterDoc* job = GetJob();
    const basalt::Point size = GetSourceSize();
    if (!job || size.x <= 0 || size.y <= 0)
        return;
    const basalt::ImageRect selection = job->GetSelection();
    // Only a rectangle the user drew: a cleared one may still hold
    // coordinates outside the image.
    if (!selection.set || !(selection.width > 0 && selection.height > 0))
        return;
    basalt::ImageRect relative;
    relative.InitRelative(selection.x / size.x, selection.y / size.y, selection.width / size.x,
                          selection.height / size.y);
    job->Crop(relative, crop);
    // All views of the document are refreshed after the crop.
    if (wxDocument* batch = GetDocument())
        batch->UpdateAllViews();
}

void txImageNavigator::FlipHorizontal()
{
    if (FilterDoc* job = GetJob())
        job->FlipHorizontal(this);
}

void txImageNavigator::FlipVertical()
{
    if (FilterDoc* job = GetJob())
        job->FlipVertical(this);
}

void txImageNavigator::RotateLeft()
{
    if (FilterDoc* job = GetJob())
        job->RotateLeft(this);
}

void txImageNavigator::RotateRight()
{
    if (FilterDoc* job = GetJob())
        job->RotateRight(this);
}

void txImageNavigator::ResetImage()
{
    if (FilterDoc* job = GetJob())
        job->ResetImage();
}

void txImageNavigator::ShowEmptyImage()
{
    // One static empty image serves every empty display.
    static txImage empty;
    const txNavSourceImage source(&empty);
    SetSource(&source, 0, 0, true, true);
}

void txImageNavigator::CreatePreviewResizer()
{
    DestroyPreviewResizer();
    // The job is captured at creation, so rendering keeps using it even if the selection changes
    // later.
    m_renderJob = GetJob();
    m_resizer = new PreviewResizer(this, m_progress.get());
}

void txImageNavigator::DestroyPreviewResizer()
{
    // The pointers are cleared in any case, so RenderRegion draws nothing afterwards.
    if (m_resizer)
        m_resizer->Destroy();
    m_resizer = nullptr;
    m_renderJob = nullptr;
}

void txImageNavigator::RenderRegion(qvNavSourceImage&, basalt::IxaImage& target, basalt::Point origin)
{
    // The source argument is not used; the region is rendered from the job captured when the
    // resizer was created.
    if (m_renderJob && m_resizer)
        m_resizer->RenderRegion(m_renderJob, target, origin);
}

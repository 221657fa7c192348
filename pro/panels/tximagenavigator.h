#pragma once
// The navigator as the application uses it: a view of the batch document
// that shows the selected job's photo, renders its resized preview with the
// job's method, keeps the user's selection in the job and carries out the
// crop, flip, rotate and reset commands on it.

#include <memory>

#include "guicontrols/imagenavigator.h"
#include "previewprogress.h"

class FilterDoc;
class PreviewResizer;

class txImageNavigator : public wxImageNavigator {
public:
    txImageNavigator(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent);
    ~txImageNavigator() override;

    // With the overview, the zoom choice, their tool tips; the preview
    // shows the scaled photo until its rendered rows replace it.
    static txImageNavigator* Create(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent);

    // Where renders report their progress (null for none).
    void SetProgressDisplay(std::unique_ptr<PreviewProgress> progress);
    // The batch document's single selected job, or null.
    FilterDoc* GetJob() const;

    void OnSelectionChanged() override;
    void CropToSelection(bool crop) override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void RotateLeft() override;
    void RotateRight() override;
    void ResetImage() override;
    void ShowEmptyImage() override;
    void ShowNoImage() override { ShowEmptyImage(); }
    void OnUpdateView(wxView* sender, wxObject* hint) override;
    void CreatePreviewResizer() override;
    void DestroyPreviewResizer() override;
    int GetRenderThreadPriority() const override;
    void RenderRegion(qvNavSourceImage& source, basalt::IxaImage& target, basalt::Point origin) override;
    void StopRendering() override;

private:
    // Shows the job's photo and size when they changed; true when it did.
    bool UpdateSource(FilterDoc* job, int flags);
    void UpdateRenderMargin();

    PreviewResizer* m_resizer = nullptr;
    std::unique_ptr<PreviewProgress> m_progress;
    // The job the running render reads; taken on the main thread.
    FilterDoc* m_renderJob = nullptr;
};

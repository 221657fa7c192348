#pragma once
// The interactive area of the crop dialog: the image centred over a grey
// checkerboard, everything outside the selection dimmed, the selection with
// a dashed frame and eight handles that move or resize it.

#include <memory>

#include <wx/window.h>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "guicontrols/selectionrect.h"

class CropImageProvider;

class CropControl : public wxWindow {
public:
    explicit CropControl(wxWindow* parent);
    ~CropControl() override;

    // The provider must outlive the control.
    void SetImageProvider(CropImageProvider* provider);
    // Set the provider first. A selection without a positive width and
    // height becomes the whole image.
    void SetSelection(const basalt::RectD& selection);
    basalt::RectD GetSelection() const { return m_selection->GetSelection(); }
    void Maximize();

    const SelectionRect& GetSelectionRect() const { return *m_selection; }
    basalt::Rect GetImageRect() const { return m_imageRect; }
    // Composes the client area into the canvas (also used for painting).
    void ComposeCanvas();
    const basalt::IxaImage& GetCanvas() const { return *m_canvas; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}

    void UpdateLayout();
    void DrawSelectionFrame(int left, int top, int width, int height, int cx, int cy);
    void DrawHandle(int px, int py);
    void StopDragging();

    std::unique_ptr<SelectionRect> m_selection;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    std::unique_ptr<basalt::IxaImage> m_bright;
    std::unique_ptr<basalt::IxaImage> m_dimmed;
    basalt::Rect m_imageRect;
    double m_pixelAspect = -1;
    std::unique_ptr<basalt::IxaImage> m_canvas;
    CropImageProvider* m_provider = nullptr;
    bool m_dragging = false;

    wxDECLARE_CLASS(CropControl);
    wxDECLARE_EVENT_TABLE();
};

// The size of an image of w x h shown in an area of areaW x areaH: shrunk
// to touch two sides when larger, else magnified by 4, 3 or 2 when that
// still leaves room on both sides.
void FitCropImage(int& w, int& h, int areaW, int areaH);

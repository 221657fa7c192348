/*
 * Shows an image fitted into the control with the crop selection over it, and lets the mouse drag
 * the selection. The size and pixels come from a CropImageProvider, and SelectionRect keeps the
 * selection geometry. Each paint rebuilds the canvas: a bright copy of the image shows inside the
 * selection and a dimmed copy outside it. The bright and dimmed copies are rebuilt only when the
 * provider or the client size changes. Call SetImageProvider before SetSelection, because the
 * selection's pixel aspect is worked out from the image size.
 */
#include "guicontrols/cropcontrol.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

#include "guicontrols/cropimageprovider.h"
#include "guicontrols/imagetodc.h"
#include "guicontrols/imgnav.h"

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Rect;
using basalt::RectD;

wxIMPLEMENT_CLASS(CropControl, wxWindow);

wxBEGIN_EVENT_TABLE(CropControl, wxWindow)
    EVT_PAINT(CropControl::OnPaint)
    EVT_SIZE(CropControl::OnSize)
    EVT_MOTION(CropControl::OnMouseMove)
    EVT_LEFT_DOWN(CropControl::OnLeftDown)
    EVT_LEFT_UP(CropControl::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(CropControl::OnCaptureLost)
    EVT_ERASE_BACKGROUND(CropControl::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

// UpdateLayout's pixel arithmetic counts 3 bytes per pixel, so it depends on this 24-bit format.
const PixelFormat kCanvasFormat(basalt::PixelFormatBgr24);
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Unknown kinds, kCursorArrow among them, give the plain arrow.
wxStockCursor CursorFor(int kind)
{
    switch (kind) {
    case kCursorSizeWE: return wxCURSOR_SIZEWE;
    case kCursorSizeNS: return wxCURSOR_SIZENS;
    case kCursorSizeNESW: return wxCURSOR_SIZENESW;
    case kCursorSizeNWSE: return wxCURSOR_SIZENWSE;
    case kCursorSizing: return wxCURSOR_SIZING;
    default: return wxCURSOR_ARROW;
    }
}

} // namespace

// Worked example: a 100 x 50 image in a 400 x 300 area needs no shrinking. A factor of 4 would
// give exactly 400, which is not below the area, so 3 is used and the result is 300 x 150.
void FitCropImage(int& w, int& h, int areaW, int areaH)
{
    if (w <= 0 || h <= 0 || areaW <= 0 || areaH <= 0) {
        w = h = 0;
        return;
    }
    // Shrinks to fit and keeps the ratio, rounding the derived side. Example: 800 x 600 in 400 x
    // 400 gives f = 300, which is not above 400, so the result is 400 x 300.
    if (w > areaW || h > areaH) {
        const int f = int(std::floor(double(areaW) * h / w + 0.5));
        if (f > areaH) {
            w = int(std::floor(double(areaH) * w / h + 0.5));
            h = areaH;
        } else {
            w = areaW;
            h = f;
        }
    }
    // Only a picture that stays strictly inside the area on both sides is enlarged, by the largest
    // whole factor that keeps it so. The 64-bit products guard against overflow.
    if (w < areaW && h < areaH) {
        for (int n : {4, 3, 2}) {
            if (int64_t(n) * w < areaW && int64_t(n) * h < areaH) {
                w *= n;
                h *= n;
                break;
            }
        }
    }
}

CropControl::CropControl(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN, "panel"),
      m_selection(std::make_unique<SelectionRect>()),
      m_canvas(std::make_unique<IxaImage>(kCanvasFormat))
{
    // OnPaint covers every pixel from the canvas, so the toolkit need not erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CropControl::~CropControl()
{
    if (HasCapture())
        ReleaseMouse();
}

void CropControl::SetImageProvider(CropImageProvider* provider)
{
    m_provider = provider;
    m_imageWidth = m_imageHeight = 0;
    if (provider)
        provider->GetImageSize(m_imageWidth, m_imageHeight);
    // Dropping the copies makes the next paint rebuild the layout for the new image.
    m_bright.reset();
    m_dimmed.reset();
}

void CropControl::SetSelection(const RectD& selection)
{
    RectD s = selection;
    // A selection with no positive area falls back to the whole image.
    if (!(s.width > 0 && s.height > 0))
        s = RectD(0, 0, 1, 1);
    m_selection->SetSelection(s);
    const double relative = (std::fabs(s.width) > 1e-9 && std::fabs(s.height) > 1e-9) ? s.width / s.height : -1;
    const double image = (m_imageWidth > 0 && m_imageHeight > 0) ? double(m_imageWidth) / m_imageHeight : -1;
    // The selection's ratio is in image fractions, so it is multiplied by the image's own ratio.
    // Example: 0.5 x 0.25 of a 400 x 300 image gives 2 x 4/3 = 2.67, which is 200 / 75 pixels.
    m_pixelAspect = (relative > 0 && image > 0) ? relative * image : -1;
    // Before the first paint there is no layout yet; ComposeCanvas applies the layout once it has
    // built one.
    if (m_bright)
        m_selection->SetLayout(m_imageRect, m_imageWidth, m_imageHeight, m_pixelAspect);
}

void CropControl::Maximize()
{
    const RectD s = m_selection->GetSelection();
    m_selection->MaximizeAround(s.x + s.width / 2, s.y + s.height / 2);
    Refresh();
}

void CropControl::UpdateLayout()
{
    const int W = m_canvas->GetWidth(), H = m_canvas->GetHeight();
    m_bright->Create(W, H);
    m_dimmed->Create(W, H);
    IxaImageNavigator::FillCheckerboard(*m_bright, Rect(0, 0, W, H));
    m_dimmed->CopyFrom(*m_bright);

    int w = m_imageWidth, h = m_imageHeight;
    FitCropImage(w, h, W, H);
    m_imageRect = Rect((W - w) / 2, (H - h) / 2, w, h);
    // The checkerboard stays even when there is nothing to draw, and m_imageRect is still set for
    // SetLayout.
    if (w <= 0 || h <= 0 || !m_bright->HasPixels())
        return;
    m_provider->DrawImage(*m_bright, m_imageRect.x, m_imageRect.y, w, h);
    // Each dimmed byte is the average of the checkerboard and the image, so the picture shows at
    // half strength outside the selection.
    const size_t bytes = size_t(w) * 3;
    for (int y = m_imageRect.y; y < m_imageRect.y + h; ++y) {
        const uint8_t* b = m_bright->GetRow(y) + size_t(m_imageRect.x) * 3;
        uint8_t* d = m_dimmed->GetRow(y) + size_t(m_imageRect.x) * 3;
        for (size_t i = 0; i < bytes; ++i)
            d[i] = uint8_t((d[i] + b[i]) >> 1);
    }
}

void CropControl::ComposeCanvas()
{
    if (!m_provider)
        return;
    const wxSize client = GetClientSize();
    m_canvas->Create(std::max(0, client.x), std::max(0, client.y));
    const int W = m_canvas->GetWidth(), H = m_canvas->GetHeight();
    // The copies are made lazily at the first paint after construction or after SetImageProvider.
    const bool made = !m_bright;
    if (made) {
        m_bright = std::make_unique<IxaImage>(kCanvasFormat);
        m_dimmed = std::make_unique<IxaImage>(kCanvasFormat);
    }
    if (made || m_bright->GetWidth() != W || m_bright->GetHeight() != H) {
        UpdateLayout();
        m_selection->SetLayout(m_imageRect, m_imageWidth, m_imageHeight, m_pixelAspect);
    }
    if (!m_canvas->HasPixels())
        return;

    const RectD r = m_selection->GetPixelRect();
    // Pixel edges are rounded once, so the dimmed strips and the bright inside meet without gaps
    // or overlaps.
    const int left = int(std::floor(r.x + 0.5)), top = int(std::floor(r.y + 0.5));
    const int right = int(std::floor(r.x + r.width + 0.5)), bottom = int(std::floor(r.y + r.height + 0.5));
    // The top and bottom strips span the full width. The left and right strips only fill the rows
    // between them.
    if (top > 0)
        m_dimmed->BlitTo(Rect(0, 0, W, top), *m_canvas, 0, 0);
    if (left > 0)
        m_dimmed->BlitTo(Rect(0, top, left, bottom - top), *m_canvas, 0, top);
    if (W - right > 0)
        m_dimmed->BlitTo(Rect(right, top, W - right, bottom - top), *m_canvas, right, top);
    if (H - bottom > 0)
        m_dimmed->BlitTo(Rect(0, bottom, W, H - bottom), *m_canvas, 0, bottom);
    m_bright->BlitTo(Rect(left, top, right - left, bottom - top), *m_canvas, left, top);
    DrawSelectionFrame(left, top, right - left, bottom - top, int(std::floor(r.x + r.width / 2 + 0.5)),
                       int(std::floor(r.y + r.height / 2 + 0.5)));
}

void CropControl::DrawSelectionFrame(int left, int top, int width, int height, int cx, int cy)
{
    m_canvas->FillRect(left, top, width, height, kWhite);
    const int right = left + width - 1, bottom = top + height - 1;
    // Black dashes 5 pixels long repeat every 10 pixels, starting 2 pixels in. Each dash is
    // clipped at the far edge.
    for (int x = left + 2; x <= right; x += 10) {
        m_canvas->DrawHLine(x, std::min(right, x + 4), top, kBlack);
        m_canvas->DrawHLine(x, std::min(right, x + 4), bottom, kBlack);
    }
    for (int y = top + 2; y <= bottom; y += 10) {
        m_canvas->DrawVLine(left, y, std::min(bottom, y + 4), kBlack);
        m_canvas->DrawVLine(right, y, std::min(bottom, y + 4), kBlack);
    }
    // There are eight handle points: the four corners and the middles of the four edges.
    const int points[8][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom},
                              {cx, top},   {cx, bottom}, {left, cy},     {right, cy}};
    for (const auto& p : points)
        DrawHandle(p[0], p[1]);
}

void CropControl::DrawHandle(int px, int py)
{
    m_canvas->FillRect(px - 3, py - 3, 7, 7, kWhite);
    m_canvas->FillRect(px - 4, py - 4, 9, 9, kBlack);
}

void CropControl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The paint context is made even when nothing is drawn, so the toolkit sees the paint event as
    // handled.
    if (!m_provider)
        return;
    ComposeCanvas();
    DrawImageToDC(*m_canvas, dc);
}

// Drawing outside a paint event is unreliable on some toolkits: a new size
// asks for a complete repaint instead.
void CropControl::OnSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

void CropControl::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (m_dragging)
        m_selection->DragTo(p.x, p.y);
    // The cursor follows the hover position even when no drag is under way.
    SetCursor(wxCursor(CursorFor(m_selection->GetCursorKind(p.x, p.y))));
    // Update repaints at once, so the frame keeps up with the pointer. A press that grabbed
    // nothing (drag code 0) does not repaint.
    if (m_dragging && m_selection->GetDragCode() > 0) {
        Refresh();
        Update();
    }
}

void CropControl::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    m_selection->BeginDrag(p.x, p.y);
    m_dragging = true;
    // With the capture held, the drag keeps getting motion and the release outside the control.
    if (!HasCapture())
        CaptureMouse();
}

// The toolkit hands motion over once a frame, so on a busy machine the
// release can come before the last motion: the drag ends where the button
// was let go.
void CropControl::OnLeftUp(wxMouseEvent& event)
{
    if (m_dragging) {
        const wxPoint p = event.GetPosition();
        m_selection->DragTo(p.x, p.y);
        Refresh();
    }
    m_selection->EndDrag();
    StopDragging();
}

void CropControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so StopDragging's release is not used; only the drag state
    // is cleared.
    m_selection->EndDrag();
    m_dragging = false;
}

void CropControl::StopDragging()
{
    // A release without a drag of our own, for example after capture was lost, has nothing to
    // undo.
    if (!m_dragging)
        return;
    if (HasCapture())
        ReleaseMouse();
    m_dragging = false;
}

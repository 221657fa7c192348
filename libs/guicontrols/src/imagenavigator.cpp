/*
 * Builds the image preview panel with an optional overview window, zoom choice and two scrollbars,
 * and ties their input to a wxImageNavigator that acts as a document view. The child controls call
 * back through a raw navigator pointer. The overview drives the Begin, Drag and End
 * navigation-drag calls, the scrollbars pass a 0 to 1 centre to SetViewCentre with -1 for the
 * other axis, and the zoom choice calls ChooseZoomLevel. UpdateScrollBars maps the visible
 * rectangle and the zoom back onto the bars and the choice. The render thread and the preview
 * resizer are created and destroyed together, and the destructor stops rendering and leaves the
 * document before releasing windows.
 */
#include "guicontrols/imagenavigator.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/fileconf.h>
#include <wx/settings.h>

#include "basalt/appservices.h"
#include "basalt/settings.h"
#include "basalt/translate.h"
#include "guicontrols/imagetodc.h"
#include "guicontrols/pmessagebox.h"
#include "guicontrols/previewwindow.h"

using basalt::IxaImage;

// Zoom factors in ascending order. The choice lists them in this order and SyncZoomChoice matches
// m_zoom by exact equality, so a zoom not in the table leaves no entry selected.
const double wxImageNavigator::kZoomLevels[kZoomLevelCount] = {0.25, 0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0};

namespace {
// This flag is shared by all navigators, so the zoom note appears at most once until
// ForgetZoomNoteShown clears it.
bool g_zoomNoteShown = false;
constexpr int kLabelGap = 4;
}  // namespace

// The overview with its navigation box; pressing and dragging moves the view.
class wxImageNavigator::NavigationWindow : public wxControl {
public:
    NavigationWindow(wxImageNavigator* navigator, wxWindow* parent, const wxSize& size)
        : wxControl(parent, wxID_ANY, wxDefaultPosition, size,
                    wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, wxDefaultValidator, "control"),
          m_navigator(navigator)
    {
        SetMinSize(size);
        SetCursor(wxCursor(wxCURSOR_SIZING));
        // A paint-only background and an empty erase handler let OnPaint draw the control alone,
        // without a background erase first.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &NavigationWindow::OnPaint, this);
        Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
        // Every mouse event goes to OnMouse, which swallows them all while no image is set.
        for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
                                wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_ENTER_WINDOW,
                                wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
            Bind(type, &NavigationWindow::OnMouse, this);
        // Losing the capture ends the drag, so the navigator never stays in drag state after the
        // button-up went elsewhere.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_navigator->EndNavigationDrag(); });
    }
    void SetImage(const IxaImage* image) { m_image = image; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        if (m_image)
            DrawImageToDC(*m_image, dc);
    }
    void OnMouse(wxMouseEvent& event)
    {
        if (!m_image) {
            return;  // consumed
        }
        if (event.LeftDown()) {
            if (!HasCapture())
                CaptureMouse();
            m_navigator->BeginNavigationDrag(event.GetX(), event.GetY(), false);
        } else if (event.LeftUp()) {
            if (HasCapture())
                ReleaseMouse();
            m_navigator->EndNavigationDragAt(event.GetX(), event.GetY());
        } else if (event.Dragging()) {
            // Motion without capture is ignored, so a drag that started outside this window moves
            // nothing.
            if (!HasCapture())
                return;
            m_navigator->DragNavigation(event.GetX(), event.GetY());
        }
        // Handled events are still skipped so that the default mouse processing goes on.
        event.Skip();
    }

    wxImageNavigator* m_navigator;
    const IxaImage* m_image = nullptr;
};

class wxImageNavigator::ComboBoxPreviewZoom : public wxChoice {
public:
    ComboBoxPreviewZoom(wxImageNavigator* navigator, wxWindow* parent)
        : wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "choice"),
          m_navigator(navigator)
    {
        // Preselects the first level whose integer part is 1; with this table that is index 2
        // (1.0), as 1.25, 1.5 and 1.75 come after it.
        int hundred = wxNOT_FOUND;
        for (int i = 0; i < kZoomLevelCount; ++i) {
            // Each label is the factor times 100 with no decimals, so 1.25 shows as "125%".
            Append(wxString::Format("%s%%", wxString::Format("%.0f", kZoomLevels[i] * 100)));
            if (hundred == wxNOT_FOUND && int(kZoomLevels[i]) == 1)
                hundred = i;
        }
        SetSelection(hundred);
        // The selection index equals the index into kZoomLevels, because the entries were appended
        // in table order.
        Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { m_navigator->ChooseZoomLevel(event.GetSelection()); });
    }

private:
    wxImageNavigator* m_navigator;
};

class wxImageNavigator::ScrollBar : public wxScrollBar {
public:
    ScrollBar(wxImageNavigator* navigator, wxWindow* parent, bool vertical, const wxSize& size)
        : wxScrollBar(parent, wxID_ANY, wxDefaultPosition, size, vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL,
                      wxDefaultValidator, "scrollBar"),
          m_navigator(navigator)
    {
        for (const auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            Bind(type, &ScrollBar::OnScroll, this);
        Bind(wxEVT_SET_FOCUS, [](wxFocusEvent&) {});
    }

private:
    void OnScroll(wxScrollEvent& event)
    {
        const int range = GetRange();
        // A range of zero means there is nothing to scroll, and it would also divide by zero
        // below.
        if (range <= 0)
            return;
        // The thumb centre as a fraction of the range: position 100, thumb 200 and range 1000 give
        // (100 + 100) / 1000 = 0.2. The thumb is halved in integers before the division.
        const double centre = (event.GetPosition() + GetThumbSize() / 2) / double(range);
        if (IsVertical())
            m_navigator->SetViewCentre(-1, centre);
        else
            m_navigator->SetViewCentre(centre, -1);
    }

    wxImageNavigator* m_navigator;
};

wxImageNavigator::wxImageNavigator(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent, int style,
                                   const wxString& label)
    : m_parent(parent)
{
    // The overview can go into a separate parent, navParent, and its client size becomes the
    // navigation size once the panel is built.
    if (style & kWithNavigationWindow)
        m_navigationWindow = new NavigationWindow(this, navParent ? navParent : parent, wxSize(navWidth, navHeight));
    BuildPreviewPanel(parent, style, label);
    if (m_navigationWindow) {
        const wxSize size = m_navigationWindow->GetClientSize();
        // Negative client sizes are clamped to 0 before the conversion to unsigned.
        SetNavigationWindowSize(uint32_t(std::max(size.x, 0)), uint32_t(std::max(size.y, 0)));
    }
    // The navigator starts with the navigation tool, so selection in the preview is off.
    SetToolMode(kNavigationTool);
}

void wxImageNavigator::BuildPreviewPanel(wxWindow* parent, int style, const wxString& label)
{
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL,
                          "panel");
    m_previewWindow = new PreviewWindow(this, m_panel);
    if (style & kWithZoomChoice) {
        m_zoomLabel = new wxStaticText(m_panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
        m_zoomChoice = new ComboBoxPreviewZoom(this, m_panel);
    }
    // The bar thickness comes from the system metrics; a non-positive metric falls back to -1,
    // wx's default size.
    const int hHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_panel);
    const int vWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_panel);
    m_hScroll = new ScrollBar(this, m_panel, false, wxSize(-1, hHeight > 0 ? hHeight : -1));
    m_vScroll = new ScrollBar(this, m_panel, true, wxSize(vWidth > 0 ? vWidth : -1, -1));

    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_previewWindow, 1, wxEXPAND);
    top->Add(m_vScroll, 0, wxEXPAND);
    column->Add(top, 1, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    if (m_zoomLabel) {
        bottom->Add(m_zoomLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kLabelGap);
        m_zoomChoice->SetSize(m_zoomChoice->GetBestSize());
        bottom->Add(m_zoomChoice, 0, wxRIGHT, kLabelGap);
    }
    bottom->Add(m_hScroll, 1, wxALIGN_CENTER_VERTICAL);
    // A spacer as wide as the vertical bar stops the horizontal bar from running under it, leaving
    // an empty corner.
    bottom->AddSpacer(m_vScroll->GetSize().x);
    column->Add(bottom, 0, wxEXPAND);
    m_panel->SetSizer(column);
    // The outer sizer wraps the panel and, later, the tool window; DetachPanel deletes it and
    // hands out the panel alone.
    m_outerSizer = new wxBoxSizer(wxVERTICAL);
    m_outerSizer->Add(m_panel, 1, wxEXPAND);
}

wxImageNavigator::~wxImageNavigator()
{
    // Rendering stops first, so the render thread no longer touches the windows released below.
    StopRendering();
    if (GetDocument())
        GetDocument()->RemoveView(this);
    SetDocument(nullptr);
    if (m_navigationWindow)
        m_navigationWindow->SetImage(nullptr);
    if (m_previewWindow) {
        // The image is cleared before Destroy, so a paint during teardown finds no image.
        m_previewWindow->SetImage(nullptr);
        StopSelectionAnimation();
        m_previewWindow->Destroy();
        m_previewWindow = nullptr;
    }
    // Its buttons would call a navigator that is gone.
    if (m_toolWindow)
        m_toolWindow->Destroy();
}

void wxImageNavigator::OnUpdate(wxView* sender, wxObject* hint)
{
    OnUpdateView(sender, hint);
    // The tool buttons are refreshed on each document update, since the selection and the geometry
    // may have changed.
    UpdateToolWindowButtons();
}

void wxImageNavigator::UpdateToolWindowButtons()
{
    if (!m_toolWindow)
        return;
    m_toolWindow->EnableCropButton(HasSelection());
    m_toolWindow->EnableImageButtons(HasImageGeometry());
}

void wxImageNavigator::OnSelectionChanged()
{
    if (m_toolWindow)
        m_toolWindow->EnableCropButton(HasSelection());
}

void wxImageNavigator::ShowToolWindow(bool show)
{
    // Passing false does nothing: a tool window that exists stays, and a second call never creates
    // another.
    if (!show || m_toolWindow)
        return;
    m_toolWindow = new qvToolWindow(m_parent, this);
    if (m_outerSizer)
        m_outerSizer->Add(m_toolWindow, 0, wxTOP | wxBOTTOM, 4);
    m_toolWindow->SetTool(m_toolMode);
    UpdateToolWindowButtons();
}

wxPanel* wxImageNavigator::DetachPanel()
{
    if (m_outerSizer) {
        // After this the caller places the panel itself, and ShowToolWindow no longer adds the
        // tool window to any sizer.
        m_outerSizer->Detach(m_panel);
        delete m_outerSizer;
        m_outerSizer = nullptr;
    }
    return m_panel;
}

wxControl* wxImageNavigator::GetNavigationWindow() const
{
    return m_navigationWindow;
}

wxChoice* wxImageNavigator::GetZoomChoice() const
{
    return m_zoomChoice;
}

wxScrollBar* wxImageNavigator::GetScrollBar(bool vertical) const
{
    return vertical ? static_cast<wxScrollBar*>(m_vScroll) : m_hScroll;
}

void wxImageNavigator::SetNavigationToolTip(const wxString& text)
{
    if (m_navigationWindow)
        m_navigationWindow->SetToolTip(text);
}

void wxImageNavigator::SetZoomToolTip(const wxString& text)
{
    if (m_zoomChoice)
        m_zoomChoice->SetToolTip(text);
}

void wxImageNavigator::UpdateScrollBars()
{
    // The scrollbars work in zoomed output pixels: output width 2000, zoom 0.5 and visible x of
    // 0.25 give a range of 1000 and a position of 250, with thumb and page equal to the preview
    // width.
    const basalt::RectD v = GetVisibleRect(kNavFraction);
    const float z = float(m_zoom);
    const int pw = int(m_previewWidth), ph = int(m_previewHeight);
    const double ow = m_outputWidth, oh = m_outputHeight;
    if (m_hScroll) {
        m_hScroll->SetScrollbar(int(ow * v.x * z), pw, int(z * ow), pw);
        m_hScroll->Refresh();
    }
    if (m_vScroll) {
        m_vScroll->SetScrollbar(int(oh * v.y * z), ph, int(z * oh), ph);
        m_vScroll->Refresh();
    }
    SyncZoomChoice();
}

void wxImageNavigator::SyncZoomChoice()
{
    if (!m_zoomChoice)
        return;
    int index = wxNOT_FOUND;
    // The loop keeps the last match; no match leaves wxNOT_FOUND, which clears the choice.
    for (int i = 0; i < kZoomLevelCount; ++i)
        if (kZoomLevels[i] == m_zoom)
            index = i;
    // wxChoice::SetSelection sends no event, so syncing here cannot loop back into
    // ChooseZoomLevel.
    if (m_zoomChoice->GetSelection() != index)
        m_zoomChoice->SetSelection(index);
}

void wxImageNavigator::ForgetZoomNoteShown()
{
    g_zoomNoteShown = false;
}

void wxImageNavigator::ChooseZoomLevel(int index)
{
    if (index < 0 || index >= kZoomLevelCount)
        return;
    const double level = kZoomLevels[index];
    // The note is never shown for 100%, and the flag is set before the box opens, so it cannot
    // appear twice.
    if (!g_zoomNoteShown && level != 1.0) {
        g_zoomNoteShown = true;
        wxPMessageOptions options;
        options.checkText = basalt::Translate("Don't display this message again");
        options.selection = -1;
        basalt::AppServices* services = basalt::GetAppServices();
        // Falls back to the application's top window when no app services are available.
        wxWindow* parent = services ? services->GetMainWindow() : wxTheApp->GetTopWindow();
        wxPMessageBox("PreviewZoomWarning",
                      basalt::Translate("Note that this option doesn't actually resize the image. It merely "
                                        "magnifies the preview temporarily."),
                      wxTheApp->GetAppDisplayName(), wxOK | wxICON_WARNING, parent, basalt::GetCommonConfig(),
                      &options);
        // Releases the common config fetched for the message box just above.
        basalt::ReleaseCommonConfig();
    }
    // The zoom is applied whether or not the note was shown.
    SetZoom(level);
}

void wxImageNavigator::SetNavigationImage(IxaImage* image)
{
    if (!m_navigationWindow)
        return;
    m_navigationWindow->SetImage(image);
    // Refresh(false) skips the erase, and Update repaints at once instead of waiting for the next
    // paint cycle.
    m_navigationWindow->Refresh(false);
    m_navigationWindow->Update();
}

void wxImageNavigator::SetPreviewImage(IxaImage* image)
{
    m_previewWindow->SetImage(image);
    // Clearing the image also stops the selection animation.
    if (!image)
        StopSelectionAnimation();
    m_previewWindow->Refresh(false);
    m_previewWindow->Update();
}

uint32_t wxImageNavigator::GetTimeMs()
{
    return MonotonicMs();
}

void wxImageNavigator::Sleep(int milliseconds)
{
    // Negative durations become 0 before the conversion to unsigned.
    basalt::IxaThread::Sleep(uint32_t(std::max(milliseconds, 0)));
}

basalt::IxaThread* wxImageNavigator::CreateRenderThread()
{
    auto* thread = new NavigatorRenderThread(this, m_drawSourceFirst != 0);
    // The resizer is created before the thread starts and destroyed with it, either here when
    // Start returns non-zero or in DeleteRenderThread, so the two share one lifetime.
    CreatePreviewResizer();
    if (thread->Start(GetRenderThreadPriority()) != 0) {
        basalt::DeleteThread(thread);
        DestroyPreviewResizer();
        return nullptr;
    }
    return thread;
}

bool wxImageNavigator::IsRenderThreadRunning(basalt::IxaThread* thread)
{
    return thread && thread->IsRunning();
}

void wxImageNavigator::DeleteRenderThread(basalt::IxaThread* thread)
{
    if (!thread)
        return;
    // A null thread is ignored; otherwise the thread is deleted before its resizer.
    basalt::DeleteThread(thread);
    DestroyPreviewResizer();
}

bool wxImageNavigator::HasSelection() const
{
    return m_previewWindow && m_previewWindow->HasSelection();
}

void wxImageNavigator::SetSelection(const basalt::ImageRect& rect)
{
    if (!m_previewWindow)
        return;
    // An unset rectangle is only passed on when a selection view already exists, so clearing
    // without a view does nothing.
    if (m_previewWindow->FindSelectionView() || rect.set)
        m_previewWindow->GetSelectionView()->SetRectSourceCoords(rect);
}

basalt::ImageRect wxImageNavigator::GetSelection() const
{
    qvSelectionRectView* view = m_previewWindow ? m_previewWindow->FindSelectionView() : nullptr;
    // Without a preview window or a selection view, a default ImageRect is returned.
    return view ? view->GetRect() : basalt::ImageRect();
}

void wxImageNavigator::ClearSelection()
{
    SetSelection(basalt::ImageRect());
    // Notifying after the clear lets the tool window's crop button follow the now empty selection.
    OnSelectionChanged();
}

void wxImageNavigator::StopSelectionAnimation()
{
    if (m_previewWindow && m_previewWindow->FindSelectionView())
        m_previewWindow->FindSelectionView()->StopAnimation();
}

void wxImageNavigator::SetToolMode(int mode)
{
    m_toolMode = mode;
    // Selection is allowed in every tool except navigation, which shows the open hand instead.
    m_previewWindow->SetSelectionAllowed(mode != kNavigationTool);
    if (mode == kNavigationTool)
        m_previewWindow->ShowOpenHand();
    if (m_toolWindow)
        m_toolWindow->SetTool(mode);
}

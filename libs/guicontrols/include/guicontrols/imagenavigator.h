#pragma once
// The navigator on screen: a document view whose second base is the
// navigator core. It builds the preview panel (preview window, scroll bars,
// zoom choice), the optional overview window, runs the render thread and
// shows the core's images.

#include <wx/choice.h>
#include <wx/control.h>
#include <wx/docview.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "basalt/imagerect.h"
#include "guicontrols/imgnav.h"
#include "guicontrols/toolwindow.h"

class PreviewWindow;

class wxImageNavigator : public wxView, public IxaImageNavigator {
public:
    enum Style { kWithNavigationWindow = 1, kWithZoomChoice = 2 };
    enum ToolMode { kNavigationTool = 0, kSelectionTool = 1 };
    static constexpr int kZoomLevelCount = 9;
    static const double kZoomLevels[kZoomLevelCount];

    class NavigationWindow;
    class ComboBoxPreviewZoom;
    class ScrollBar;

    wxImageNavigator(wxWindow* parent, int navWidth, int navHeight, wxWindow* navParent = nullptr, int style = 0,
                     const wxString& label = wxString());
    ~wxImageNavigator() override;

    // Document view.
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnClosingDocument() override {}

    // Enables the palette's crop button while a selection exists.
    virtual void OnSelectionChanged();
    virtual void CropToSelection(bool) {}
    virtual void FlipHorizontal() {}
    virtual void FlipVertical() {}
    virtual void RotateLeft() {}
    virtual void RotateRight() {}
    virtual void ResetImage() {}
    virtual void ShowEmptyImage() {}
    virtual void ShowNoImage() {}
    virtual void OnUpdateView(wxView*, wxObject*) {}
    virtual void CreatePreviewResizer() {}
    virtual void DestroyPreviewResizer() {}
    virtual void UpdateScrollBars();
    virtual void SetNavigationImage(basalt::IxaImage* image);
    virtual void SetPreviewImage(basalt::IxaImage* image);
    // The level the render thread starts with (0 ... 5).
    virtual int GetRenderThreadPriority() const { return 3; }

    // The core's operations.
    void OnViewChanged() override { UpdateScrollBars(); }
    void PresentNavigationImage(basalt::IxaImage* image) override { SetNavigationImage(image); }
    void PresentPreviewImage(basalt::IxaImage* image) override { SetPreviewImage(image); }
    uint32_t GetTimeMs() override;
    void Sleep(int milliseconds) override;
    basalt::IxaThread* CreateRenderThread() override;
    bool IsRenderThreadRunning(basalt::IxaThread* thread) override;
    void DeleteRenderThread(basalt::IxaThread* thread) override;

    wxSizer* GetOuterSizer() const { return m_outerSizer; }
    // For owners that lay the panel out themselves: the outer sizer goes.
    wxPanel* DetachPanel();
    wxPanel* GetPanel() const { return m_panel; }
    PreviewWindow* GetPreviewWindow() const { return m_previewWindow; }
    wxControl* GetNavigationWindow() const;
    wxChoice* GetZoomChoice() const;
    wxScrollBar* GetScrollBar(bool vertical) const;
    void SetNavigationToolTip(const wxString& text);
    void SetZoomToolTip(const wxString& text);
    // Makes the tool palette (once) in the navigator's parent and adds it
    // under the preview when the outer sizer is still there; owners that
    // lay the panel out themselves place GetToolWindow() where they like.
    void ShowToolWindow(bool show);
    qvToolWindow* GetToolWindow() const { return m_toolWindow.get(); }

    // Selection, in source pixels.
    bool HasSelection() const;
    void ClearSelection();
    void SetSelection(const basalt::ImageRect& rect);
    basalt::ImageRect GetSelection() const;
    void StopSelectionAnimation();

    void SetToolMode(int mode);
    int GetToolMode() const { return m_toolMode; }
    void SelectTool(bool second) { SetToolMode(second ? 2 : 1); }
    void SelectNavigationTool() { SetToolMode(kNavigationTool); }

    // Chooses a zoom level of the table as the zoom choice does.
    void ChooseZoomLevel(int index);
    // The zoom note is shown once per run; tests start a new "run".
    static void ForgetZoomNoteShown();

protected:
    int m_drawSourceFirst = 1;

private:
    void BuildPreviewPanel(wxWindow* parent, int style, const wxString& label);
    void SyncZoomChoice();
    void UpdateToolWindowButtons();

    // Owned by the parent window; the navigator takes it down with itself.
    wxWeakRef<qvToolWindow> m_toolWindow;
    wxSizer* m_outerSizer = nullptr;
    wxWindow* m_parent;
    NavigationWindow* m_navigationWindow = nullptr;
    wxPanel* m_panel = nullptr;
    PreviewWindow* m_previewWindow = nullptr;
    ScrollBar* m_hScroll = nullptr;
    ScrollBar* m_vScroll = nullptr;
    wxStaticText* m_zoomLabel = nullptr;
    ComboBoxPreviewZoom* m_zoomChoice = nullptr;
    int m_toolMode = kNavigationTool;
};

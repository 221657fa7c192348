#pragma once
// A foldable section of the side column: a title row with a disclosure
// triangle and the label above a content panel. The state the user leaves
// it in is remembered per section under "WindowSettings/Collapse<name>".

#include <wx/collheaderctrl.h>
#include <wx/collpane.h>
#include <wx/containr.h>
#include <wx/panel.h>
#include <wx/sizer.h>

class txCollapsiblePane : public wxNavigationEnabled<wxCollapsiblePaneBase> {
public:
    txCollapsiblePane();
    txCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label,
                      const wxString& settingsName);
    ~txCollapsiblePane() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label);

    // Sends no event and stores nothing: only the user's toggles are kept.
    void Collapse(bool fold = true) override;
    bool IsCollapsed() const override;
    wxWindow* GetPane() const override { return m_pane; }
    wxString GetLabel() const override { return m_label; }
    void SetLabel(const wxString& label) override;
    bool Layout() override;

    // Places a small control at the right end of the title row.
    void AddToTitleRow(wxWindow* window);

    wxCollapsibleHeaderCtrl* GetTriangle() const { return m_triangle; }
    wxString GetSettingsKey() const;
    // Whether the settings hold this section as folded.
    bool IsStoredFolded() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnTriangle(wxCommandEvent& event);
    void OnPaneChanged(wxCollapsiblePaneEvent& event);
    void OnSize(wxSizeEvent& event);
    void StoreFolded(bool folded) const;
    int TitleHeight() const;

    wxCollapsibleHeaderCtrl* m_triangle = nullptr;
    wxPanel* m_pane = nullptr;
    wxBoxSizer* m_titleSizer = nullptr;
    wxString m_label;
    wxString m_settingsName;

    wxDECLARE_DYNAMIC_CLASS(txCollapsiblePane);
};

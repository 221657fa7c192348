#pragma once
// The tool palette under the image navigator: the navigation and selection
// tools, crop to the selection, and the flips and quarter turns.
#include <wx/bmpbuttn.h>
#include <wx/panel.h>

class qvToggleButton;
class wxImageNavigator;

class qvToolWindow : public wxPanel {
public:
    enum Tool { kNavigation = 0, kSelection = 1 };

    qvToolWindow(wxWindow* parent, wxImageNavigator* navigator);
    ~qvToolWindow() override;

    // Shows which tool is chosen; any other value shows neither.
    void SetTool(int tool);
    int GetTool() const { return m_tool; }
    void EnableCropButton(bool enable);
    // The flips and quarter turns, which need a complete image geometry.
    void EnableImageButtons(bool enable);

    qvToggleButton* m_navigationButton = nullptr;
    qvToggleButton* m_selectionButton = nullptr;
    wxBitmapButton* m_cropButton = nullptr;
    wxBitmapButton* m_flipHorizontalButton = nullptr;
    wxBitmapButton* m_flipVerticalButton = nullptr;
    wxBitmapButton* m_rotateLeftButton = nullptr;
    wxBitmapButton* m_rotateRightButton = nullptr;

    // The toggle last pressed by a click on any palette; a palette that
    // goes forgets its own.
    static qvToggleButton* s_lastPressedToggle;

private:
    qvToggleButton* AddToggle(wxSizer* row, const unsigned char* picture, const wxString& tip, int gap);
    wxBitmapButton* AddButton(wxSizer* row, const unsigned char* picture, const wxString& tip, int gap);
    void AddSeparator(wxSizer* row);
    void OnToolButton(wxCommandEvent& event);
    void OnToggle(qvToggleButton* toggle);

    wxImageNavigator* m_navigator;
    int m_tool = kNavigation;
};

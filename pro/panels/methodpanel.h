#pragma once
// The method panel: the foldable "Resize method" section with the method
// book, the preset-menu button in its title row, and the "Resize
// Profiles..." button below it.

#include <unordered_map>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>

class Filter;
class txChoicebook;
class txCollapsiblePane;
class txMethodView;
class txResizeMethodPanel;

// Fixed ids of the panel's controls.
enum : int { kMethodBookId = 14191, kPresetChooserId = 14192 };

class FullPanel : public wxPanel {
public:
    FullPanel(txMethodView* view, wxWindow* parent);

    txChoicebook* GetBook() const { return m_book; }
    txResizeMethodPanel* GetPage(int index) const;
    txCollapsiblePane* GetPane() const { return m_pane; }
    // Their actions belong to the preset menu and the resize profiles.
    wxButton* GetPresetMenuButton() const { return m_presetMenuButton; }
    wxButton* GetProfilesButton() const { return m_profilesButton; }
    void Relayout();

    // The preset menu of the "..." button: built anew on every opening
    // (the caller owns it); its items give every selected job a method and
    // one of its presets.
    wxMenu* BuildPresetMenu();
    void AppendPresetItems(const Filter* method, wxMenu* menu, bool checkable);
    void OnPresetMenu(wxCommandEvent& event);

    // Preset-menu item id -> method code, and -> preset index.
    std::unordered_map<int, uint32_t> m_menuMethods;
    std::unordered_map<int, int> m_menuPresets;

private:
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnPresetMenuButton(wxCommandEvent& event);

    wxWindow* m_parent;
    txChoicebook* m_book = nullptr;
    txMethodView* m_view;
    txCollapsiblePane* m_pane = nullptr;
    wxButton* m_presetMenuButton = nullptr;
    wxButton* m_profilesButton = nullptr;
    // Page changes while the pages are added are the book's own.
    bool m_constructed = false;
};

#pragma once
// The base of an image application's main window: its place on the screen is
// kept in the settings between runs, and it carries the "Recent Images"
// submenu with the last nine images opened.
#include <wx/frame.h>

class wxConfigBase;
class wxFileHistory;
class wxMenu;

class qvImageFrame : public wxFrame {
public:
    qvImageFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style);
    ~qvImageFrame() override;

    // Stores the window's place as fractions of the display's work area.
    void SaveGeometry(const wxString& windowName);
    // Puts the window where it was stored (first time: 5 % in, 90 % of the
    // work area, maximised); a place off every display comes back onto the
    // work area, maximised.
    void RestoreGeometry(bool show, const wxString& windowName);

    // Inserts the "Recent Images" submenu after the menu's second separator
    // from the bottom; nothing when it has fewer.
    void AddRecentImagesMenu(wxMenu* menu);
    void AddRecentImage(const wxString& path);
    void SaveRecentImages();
    wxFileHistory* GetRecentImages() const;

    // No title-bar file icon on this desktop.
    void SetRepresentedFilename(const wxString&) {}

private:
    void OnRecentImage(wxCommandEvent& event);
    void OnClearRecentImages(wxCommandEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
};

// Writes a file history under a group of the product's settings (a fresh
// store when none is given): the group is deleted first and written again
// only when the history is not empty.
void SaveFileHistory(wxConfigBase* store, wxFileHistory& history, const wxString& group);
// Reads a file history from a group of the product's settings.
void LoadFileHistory(wxFileHistory& history, const wxString& group);
// Removes every entry (the first, as often as there are entries).
void ClearFileHistory(wxFileHistory& history);

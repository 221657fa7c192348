/*
 * Base main window that remembers its place on screen and carries a "Recent Images" submenu.
 * Geometry is written through basalt's product settings on SaveGeometry or, failing that, in the
 * destructor, and read back by RestoreGeometry. The recent images live in one process-wide
 * ShownFileHistory created by AddRecentImagesMenu; AddRecentImage, the menu handlers and
 * SaveRecentImages all work on that object, and each does nothing until the submenu exists.
 * SaveFileHistory, LoadFileHistory and ClearFileHistory are the free helpers that move a history
 * to and from a settings group.
 */
#include "mainframe/qvimageframe.h"

#include <memory>

#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>
#include <wx/menu.h>

#include "app/txappservices.h"
#include "basalt/settings.h"
#include "basalt/translate.h"
#include "mainframe/framegeometry.h"
#include "mainframe/shownfilehistory.h"

namespace {

// One main window per process.
wxFileHistory* g_recentImages = nullptr;
// Id of the submenu's "Clear Menu" item; -1 while there is no submenu.
int g_clearMenuId = -1;
// Cleared when a frame is built and set by SaveGeometry, so the destructor saves the place only
// when nothing saved it earlier.
bool g_geometrySaved = false;

// Also sets the width of the bound id range, wxID_FILE1 through wxID_FILE1 + 8.
constexpr int kRecentImageCount = 9;
const char* const kRecentImagesGroup = "/Recent Images";

bool IsOnSomeDisplay(const wxPoint& point)
{
    return wxDisplay::GetFromPoint(point) != wxNOT_FOUND;
}

} // namespace

qvImageFrame::qvImageFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, "frame")
{
    g_geometrySaved = false;
}

// Releases the shared history and marks the submenu as gone, so handlers and AddRecentImage that
// run later do nothing.
qvImageFrame::~qvImageFrame()
{
    delete g_recentImages;
    g_recentImages = nullptr;
    g_clearMenuId = -1;
    if (!g_geometrySaved)
        SaveGeometry(wxString());
}

void qvImageFrame::SaveGeometry(const wxString& windowName)
{
    // Set even when FormatGeometry yields no text, so the destructor does not try a second time.
    g_geometrySaved = true;
    const wxString text = FormatGeometry(GetRect(), wxGetClientDisplayRect(), IsMaximized());
    if (!text.empty())
        basalt::WriteProductString(GeometryKey(windowName).utf8_str(), text.utf8_str());
}

void qvImageFrame::RestoreGeometry(bool show, const wxString& windowName)
{
    basalt::string stored;
    basalt::ReadProductString(GeometryKey(windowName).utf8_str(), stored, "");
    StoredGeometry geometry = ParseGeometry(wxString::FromUTF8(stored.c_str()));
    const wxRect area = wxGetClientDisplayRect();
    wxRect place = PlaceGeometry(geometry, area);
    // Only when both top corners are off every display is the stored place dropped; a window that
    // is partly on screen keeps its place.
    if (!IsOnSomeDisplay(place.GetTopLeft()) && !IsOnSomeDisplay(place.GetTopRight())) {
        // Without a window manager maximising does nothing, so the window
        // is first brought back onto the work area.
        place = PlaceGeometry(StoredGeometry(), area);
        geometry.maximize = true;
    }
    Move(place.GetTopLeft());
    SetSize(place.GetSize());
    if (geometry.maximize)
        Maximize();
    if (show)
        Show();
}

void qvImageFrame::AddRecentImagesMenu(wxMenu* menu)
{
    int separators = 0;
    size_t position = menu->GetMenuItemCount();
    // Walks up from the last item counting separators and stops on the second one. For Open, Save,
    // sep, Print, sep, Quit it stops at position 2, and the submenu goes in at position 3, just
    // above Print.
    while (position > 0) {
        --position;
        if (menu->FindItemByPosition(position)->IsSeparator() && ++separators == 2)
            break;
    }
    if (separators < 2)
        return;
    auto* submenu = new wxMenu;
    menu->Insert(position + 1, wxID_ANY, basalt::Translate("Recent Images"), submenu);

    // Calling this a second time replaces the earlier history instead of adding to it.
    delete g_recentImages;
    g_recentImages = new ShownFileHistory(kRecentImageCount, wxID_FILE1);
    LoadFileHistory(*g_recentImages, kRecentImagesGroup);
    // The Clear item is appended before UseMenu and AddFilesToMenu, so the file entries are placed
    // in relation to it by the history.
    g_clearMenuId = submenu->Append(wxID_ANY, basalt::Translate("Clear Menu"))->GetId();
    g_recentImages->UseMenu(submenu);
    g_recentImages->AddFilesToMenu(submenu);

    Bind(wxEVT_MENU, &qvImageFrame::OnClearRecentImages, this, g_clearMenuId);
    // A single binding covers all nine entry ids.
    Bind(wxEVT_MENU, &qvImageFrame::OnRecentImage, this, wxID_FILE1, wxID_FILE1 + kRecentImageCount - 1);
    Bind(wxEVT_MENU_OPEN, &qvImageFrame::OnMenuOpen, this);
}

void qvImageFrame::AddRecentImage(const wxString& path)
{
    if (!g_recentImages)
        return;
    g_recentImages->AddFileToHistory(path);
    SaveRecentImages();
}

void qvImageFrame::SaveRecentImages()
{
    if (g_recentImages)
        SaveFileHistory(nullptr, *g_recentImages, kRecentImagesGroup);
}

wxFileHistory* qvImageFrame::GetRecentImages() const { return g_recentImages; }

void qvImageFrame::OnRecentImage(wxCommandEvent& event)
{
    if (!g_recentImages)
        return;
    // The history can hold fewer than nine files, so an id beyond the current count is ignored.
    const size_t index = size_t(event.GetId() - wxID_FILE1);
    if (index < g_recentImages->GetCount())
        GetTxAppServices().OpenImage(g_recentImages->GetHistoryFile(index), ImageKind::Photo);
}

void qvImageFrame::OnClearRecentImages(wxCommandEvent&)
{
    if (!g_recentImages || g_recentImages->GetCount() == 0)
        return;
    ClearFileHistory(*g_recentImages);
    SaveRecentImages();
}

void qvImageFrame::OnMenuOpen(wxMenuEvent& event)
{
    // Skipped first so other menu-open handlers still run; Clear is enabled only while the history
    // has entries.
    event.Skip();
    if (GetMenuBar() && g_clearMenuId != -1 && g_recentImages)
        GetMenuBar()->Enable(g_clearMenuId, g_recentImages->GetCount() > 0);
}

void SaveFileHistory(wxConfigBase* store, wxFileHistory& history, const wxString& group)
{
    // Owns a store only when the caller passed none, and frees it on return.
    std::unique_ptr<wxConfigBase> own;
    if (!store) {
        own.reset(basalt::CreateProductConfig());
        store = own.get();
    }
    if (!store)
        return;
    // The group is removed before writing so that entries beyond the new count do not linger; an
    // empty history leaves no group behind.
    if (store->HasGroup(group))
        store->DeleteGroup(group);
    if (history.GetCount() == 0)
        return;
    store->SetPath(group);
    history.Save(*store);
    // Returns the path to the root so a store the caller passed in is left as it was found.
    store->SetPath("/");
}

void LoadFileHistory(wxFileHistory& history, const wxString& group)
{
    if (std::unique_ptr<wxFileConfig> store{basalt::CreateProductConfig()}) {
        store->SetPath(group);
        history.Load(*store);
    }
}

void ClearFileHistory(wxFileHistory& history)
{
    while (history.GetCount() > 0)
        history.RemoveFileFromHistory(0);
}

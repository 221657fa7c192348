/*
 * Builds and answers the pop-up menu of the profiles button. BuildResizeProfileMenu reloads the
 * stored profiles, appends one item per profile plus the add and manage items, and records their
 * generated ids in file-level state. OnResizeProfileMenu later maps a chosen id back to an action
 * through that state. Applying hands a profile's method and size to the selected jobs as one
 * command, and adding copies the first selected job into a new or overwritten stored profile. The
 * recorded ids describe only the most recently built menu.
 */
#include "panels/profilemenu.h"

#include <limits>
#include <unordered_map>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "basalt/msgbox.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "panels/manageprofiles.h"
#include "panels/methodcommand.h"
#include "panels/methodview.h"
#include "panels/presetnames.h"
#include "panels/profiles.h"

namespace {

wxButton* g_profilesButton = nullptr;
// Item id -> position in the profile list, for the menu built last.
std::unordered_map<int, size_t> g_menuProfiles;
// Ids of the two fixed items of the last menu; they are wxID_NONE until a menu is built.
int g_addItemId = wxID_NONE;
int g_manageItemId = wxID_NONE;

txFilterDocSelection* Selection()
{
    txMethodView* view = GetMethodView();
    return view ? view->GetSelection() : nullptr;
}

// The position of the profile with exactly this name; -1 when none.
int FindProfileNamed(const wxString& name)
{
    const ResizeProfileList& profiles = GetResizeProfiles();
    for (size_t i = 0; i < profiles.size(); ++i)
        if (profiles[i]->m_name == name)
            return static_cast<int>(i);
    return -1;
}

// Asks for a name until it is free or may be overwritten; the position of
// the profile to overwrite, -1 for a new one, or false when cancelled.
bool AskProfileName(wxString& name, int& overwrite)
{
    // The loop repeats only when the user answers No to overwriting, and it asks again with the
    // refused name as the default.
    for (;;) {
        name = AskForName(basalt::Translate("Specify a resize profile name:"), name);
        // An empty name is treated as cancelling.
        if (name.empty())
            return false;
        overwrite = FindProfileNamed(name);
        if (overwrite < 0)
            return true;
        wxString question = basalt::Translate("Resize profile '%s' already exists.") + "\n" +
                            basalt::Translate("Do you want to overwrite it?");
        // Only the first "%s" is replaced, and the name is inserted as plain text.
        question.Replace("%s", name, false);
        const int answer = wxMessageBox(question, basalt::GetAppDisplayName(),
                                        wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (answer == wxYES)
            return true;
        // Any answer other than Yes or No, such as Cancel, ends the add.
        if (answer != wxNO)
            return false;
    }
}

} // namespace

void SetResizeProfilesButton(wxButton* button)
{
    g_profilesButton = button;
}

wxMenu* BuildResizeProfileMenu()
{
    LoadResizeProfiles();
    // Ids from an earlier menu are dropped so they cannot select a profile by a stale position.
    g_menuProfiles.clear();
    auto* menu = new wxMenu;
    const ResizeProfileList& profiles = GetResizeProfiles();
    for (size_t i = 0; i < profiles.size(); ++i) {
        wxMenuItem* item = menu->Append(wxID_ANY, NameAsMenuLabel(profiles[i]->m_name), wxString());
        // wxID_ANY lets wxWidgets pick the id, and the map turns it back into a list position; the
        // third profile's item, for example, maps to 2.
        g_menuProfiles[item->GetId()] = i;
    }
    if (!profiles.empty())
        menu->AppendSeparator();
    g_addItemId = menu->Append(wxID_ANY, basalt::Translate("Add Resize Profile..."))->GetId();
    wxMenuItem* manage = menu->Append(wxID_ANY, basalt::Translate("Manage Resize Profiles..."));
    g_manageItemId = manage->GetId();
    // Manage is greyed out when there are no profiles.
    manage->Enable(!profiles.empty());
    // Binding on the menu itself routes its own choices to OnResizeProfileMenu.
    menu->Bind(wxEVT_MENU, OnResizeProfileMenu);
    return menu;
}

void OnResizeProfilesButton(wxCommandEvent& event)
{
    // Clicks from any other object are skipped so they keep propagating to their own handlers.
    if (!g_profilesButton || event.GetEventObject() != g_profilesButton) {
        event.Skip();
        return;
    }
    wxMenu* menu = BuildResizeProfileMenu();
    // The menu is owned here and freed once PopupMenu returns.
    g_profilesButton->PopupMenu(menu);
    delete menu;
}

void OnResizeProfileMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == g_addItemId) {
        AddResizeProfile();
    } else if (id == g_manageItemId) {
        ShowManageResizeProfiles();
    } else if (auto found = g_menuProfiles.find(id); found != g_menuProfiles.end()) {
        // The stored position indexes the list loaded when this menu was built.
        ApplyResizeProfile(static_cast<int>(found->second));
    } else {
        event.Skip();
    }
}

void AddResizeProfile()
{
    txFilterDocSelection* selection = Selection();
    FilterDoc* job = selection ? selection->GetFirstSelectedDoc() : nullptr;
    if (!job || !job->GetMethod())
        return;
    wxString name = job->FormatSizeText() + " " + job->DescribeMethod();
    uint32_t number = 0;
    // The free number is looked up against the currently loaded list. It is used only when the
    // name turns out to be new.
    const bool numberFree = NextResizeProfileNumber(number);
    int overwrite = -1;
    if (!AskProfileName(name, overwrite))
        return;
    ResizeProfile profile;
    // Overwriting keeps the old profile's number and settings group. Save then replaces that group
    // in place, and the profile keeps its place in the order.
    if (overwrite >= 0) {
        const ResizeProfile& old = *GetResizeProfiles()[static_cast<size_t>(overwrite)];
        profile.m_number = old.m_number;
        profile.m_group = old.m_group;
    } else if (!numberFree) {
        // One more would wrap around to the first profile's number.
        wxMessageBox(basalt::Translate("No more resize profiles can be added."),
                     basalt::GetAppDisplayName(), wxOK | wxICON_ERROR);
        return;
    } else {
        profile.m_number = number;
    }
    profile.m_name = name;
    job->CopyTo(&profile.m_size);
    // The profile owns this clone and deletes it in its destructor.
    profile.m_method = job->GetMethod()->CloneWithSettings();
    // Only the store is written; the in-memory list stays as it is until the next load.
    profile.Save();
}

void ApplyResizeProfile(int position)
{
    const ResizeProfileList& profiles = GetResizeProfiles();
    txFilterDocSelection* selection = Selection();
    // Nothing happens without a selection or for a position outside the loaded list.
    if (!selection || position < 0 || static_cast<size_t>(position) >= profiles.size())
        return;
    const ResizeProfile& profile = *profiles[static_cast<size_t>(position)];
    if (!profile.m_method || selection->GetSelectedCount() == 0)
        return;
    // One command gives the selected jobs the method and size. The document is then marked
    // modified, and its views are told that a profile was applied.
    txSetMethodCommand::Submit(selection, *profile.m_method, &profile.m_size);
    selection->Modify(true);
    txUpdateViewHint hint(HINT_PROFILE_APPLIED, nullptr);
    selection->UpdateAllViews(nullptr, &hint);
}

void ShowManageResizeProfiles()
{
    txManageResizeProfilesDialog dialog;
    dialog.CentreOnScreen();
    dialog.ShowModal();
}

/*
 * Works directly on the shared list that GetResizeProfiles returns, so a dialog position and a
 * profile position are the same. Each hook changes both the stored profile and the list in memory,
 * which keeps the two in step.
 */
#include "panels/manageprofiles.h"

#include "basalt/translate.h"
#include "panels/profiles.h"

wxString txManageResizeProfilesDialog::GetDialogTitle() const
{
    return basalt::Translate("Manage Resize Profiles");
}

void txManageResizeProfilesDialog::GetItemNames(wxArrayString& names)
{
    for (const auto& profile : GetResizeProfiles())
        names.Add(profile->m_name);
}

bool txManageResizeProfilesDialog::RenameItem(const wxString& name)
{
    const ResizeProfileList& profiles = GetResizeProfiles();
    const size_t position = static_cast<size_t>(GetSelectedPosition());
    if (position >= profiles.size())
        return false;
    // The loaded profile takes the name too: a later move writes it back.
    profiles[position]->m_name = name;
    profiles[position]->SaveName();
    return true;
}

void txManageResizeProfilesDialog::MoveItem(bool up)
{
    const int moved = GetSelectedPosition();
    // The selection already sits at the moved item's new place, so its old place is one below for
    // up and one above for down. Example: moving the item at 2 up gives moved 1 and old 2.
    const int old = up ? moved + 1 : moved - 1;
    if (moved < 0 || old < 0)
        return;
    SwapResizeProfiles(static_cast<size_t>(moved), static_cast<size_t>(old));
}

void txManageResizeProfilesDialog::DeleteItem(int removedPosition)
{
    ResizeProfileList& profiles = GetResizeProfiles();
    if (removedPosition < 0 || static_cast<size_t>(removedPosition) >= profiles.size())
        return;
    // Both the stored profile and its entry in memory are removed, so later positions still match
    // the dialog's list.
    profiles[static_cast<size_t>(removedPosition)]->DeleteStored();
    profiles.erase(profiles.begin() + removedPosition);
}

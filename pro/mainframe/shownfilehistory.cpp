/*
 * Redraws a file history's menu labels after each change the toolkit makes, through ShowLabels.
 * For each menu the history uses, entries numbered from the base id that cannot be shown as text
 * are relabelled with basalt::DisplayPath; labels already displayable are left alone, and the
 * stored paths are unchanged.
 */
#include "mainframe/shownfilehistory.h"

#include <wx/menu.h>

#include "basalt/systempath.h"

void ShownFileHistory::AddFileToHistory(const wxString& file)
{
    wxFileHistory::AddFileToHistory(file);
    ShowLabels();
}

void ShownFileHistory::RemoveFileFromHistory(size_t i)
{
    wxFileHistory::RemoveFileFromHistory(i);
    ShowLabels();
}

void ShownFileHistory::AddFilesToMenu()
{
    wxFileHistory::AddFilesToMenu();
    ShowLabels();
}

void ShownFileHistory::AddFilesToMenu(wxMenu* menu)
{
    wxFileHistory::AddFilesToMenu(menu);
    ShowLabels();
}

void ShownFileHistory::ShowLabels()
{
    for (wxObject* object : GetMenus()) {
        auto* menu = static_cast<wxMenu*>(object);
        for (size_t i = 0; i < GetCount(); ++i) {
            // An entry that is missing from a menu is skipped.
            wxMenuItem* item = menu->FindItem(GetBaseId() + int(i));
            if (item && !basalt::IsDisplayable(item->GetItemLabel()))
                item->SetItemLabel(basalt::DisplayPath(item->GetItemLabel()));
        }
    }
}

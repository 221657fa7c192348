#include "basalt/chooserpaths.h"

#include <cstring>
#include <string>
#include <vector>

#include <wx/filedlg.h>

#include "basalt/gtkcalls.h"
#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"

namespace basalt {

namespace {

// A name as the chooser shows it: GTK's own form of a name's bytes.
wxString ShownName(const std::string& bytes)
{
    char* shown = gtk::Get().filenameDisplayName ? gtk::Get().filenameDisplayName(bytes.c_str()) : nullptr;
    const wxString text = shown ? wxString::FromUTF8(shown) : wxString();
    if (shown && gtk::Get().free)
        gtk::Get().free(shown);
    return text;
}

void TellUnusable(wxDialog& chooser, const wxString& shownName)
{
    basalt::ShowWarningMessage(
        wxString::Format(basalt::Translate("'%s' cannot be used: it has no file name on this computer that the "
                                           "program can read."),
                         shownName),
        chooser.GetParent());
}

// A rule of a filter: whether the filter's own rules match the file's name
// as the chooser shows it, when that name is no valid text (GTK matches
// the patterns against the name with a note of its bad encoding added).
int MatchesNameAsShown(const gtk::FileFilterInfo* info, void* filter)
{
    // The filter's rules are asked below, this one among them: that call
    // is no file of the chooser's.
    static bool asking = false;
    if (asking || !info || !(info->contains & gtk::kFilterFileName) || !info->filename)
        return 0;
    const char* slash = std::strrchr(info->filename, '/');
    const wxString name = basalt::PathFromSystem(slash ? slash + 1 : info->filename);
    // A name of valid text the patterns saw as it is.
    if (name.empty() || basalt::IsDisplayable(name))
        return 0;
    const std::string shown = basalt::DisplayPath(name).utf8_string();
    const gtk::FileFilterInfo asShown{gtk::kFilterDisplayName, nullptr, nullptr, shown.c_str(), nullptr};
    asking = true;
    const int matches = gtk::Get().filterFilter(filter, &asShown);
    asking = false;
    return matches;
}

} // namespace

wxArrayString AcceptedPaths(wxDialog& chooser)
{
    wxArrayString paths;
    const std::vector<std::string> names = gtk::ChooserFileNames(chooser.GetHandle());
    if (names.empty()) {
        // Accepted with something that is no file here (a place GTK holds
        // only by its address).
        const std::string address = gtk::ChooserText(chooser.GetHandle(), gtk::Get().chooserUri);
        if (!address.empty())
            TellUnusable(chooser, basalt::DisplayPath(wxString::FromUTF8(address)));
        return paths;
    }
    for (const std::string& bytes : names) {
        const wxString path = basalt::PathFromSystem(bytes.data(), bytes.size());
        if (path.empty())
            TellUnusable(chooser, ShownName(bytes));
        else
            paths.push_back(path);
    }
    return paths;
}

wxString AcceptedPath(wxDialog& chooser)
{
    const wxArrayString paths = AcceptedPaths(chooser);
    return paths.empty() ? wxString() : paths[0];
}

void ListNamesThatAreNoText(wxFileDialog& dialog)
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.chooserListFilters || !calls.filterAddCustom || !calls.filterFilter || !calls.slistFree)
        return;
    gtk::SListNode* filters = calls.chooserListFilters(dialog.GetHandle());
    // The rule belongs to its filter and asks only it: no data to free.
    for (gtk::SListNode* node = filters; node; node = node->next)
        calls.filterAddCustom(node->data, gtk::kFilterFileName, &MatchesNameAsShown, node->data, nullptr);
    calls.slistFree(filters);
}

} // namespace basalt

#pragma once
// GTK's name completion in the desktop's choosers, driven from outside (see
// outsidedriver.h): a name typed in a chooser's name or location field that
// two names of its folder begin with, until the pop-up listing both is on
// the screen under the field. Header only (see realframe.h).
#include <string>

#include <wx/filename.h>
#include <wx/uiaction.h>

#include "support/outsidedriver.h"
#include "support/programsteps.h"
#include "support/xfocus.h"

namespace outside {

// Two folders whose names part after their common start, made in the
// folder; the path that ends in that start. Folders, as every chooser lists
// them (a folder chooser lists nothing else) and they are no file of the
// folder's.
inline std::string TwoCompletionsIn(const std::string& folder)
{
    wxFileName::Mkdir(folder + "/popup-left");
    wxFileName::Mkdir(folder + "/popup-right");
    return folder + "/pop";
}

// Taller than a tooltip: the pop-up lists two names.
constexpr int kCompletionMinHeight = 40;

// The completion pop-up: an untitled window of the program's over the
// chooser.
inline bool IsCompletionShown(const wxRect& chooser)
{
    return IsPopupShown(
        [&chooser](const wxRect& popup) { return popup.height >= kCompletionMinHeight && chooser.Intersects(popup); });
}

// What a typed name's pop-up may take to come: its folder is read first.
constexpr int kCompletionWaitMs = 5000;

// The path typed into the chooser titled title (in Save, its name field; in
// the others "/" opens the location field) until the completion pop-up is
// up. The chooser holds the focus as a window manager would give it, so the
// pop-up's grab leaves it there. A retry's click closes a pop-up that came
// late, and its Ctrl+A has the text typed over.
inline Reach ThenCompletion(Reach chooser, std::string title, std::string typed)
{
    return [chooser, title, typed] {
        if (!chooser())
            return false;
        const WindowFound window = FindWindow({title});
        return RepeatUntil(
            "type " + typed + " in " + title + " until its completion pop-up is up",
            [&] {
                FocusWindow(window.rect);
                GiveInputFocus(window.id);
                Press('A', wxMOD_CONTROL);
                wxUIActionSimulator().Text(typed.c_str());
            },
            [&] { return IsCompletionShown(window.rect); }, 90000, kCompletionWaitMs);
    };
}

} // namespace outside

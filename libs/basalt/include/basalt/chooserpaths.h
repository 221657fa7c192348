#pragma once
// What the desktop's file and folder choosers answer. GTK gives a chosen
// file's name as its bytes (its file names are in the file system's
// encoding), but the toolkit reads them as UTF-8 text and gives an empty
// path for a name that is not. The answers are read here as the bytes GTK
// gives and turned into a path's text by the file-name conversion. The
// choosers' filters match their patterns against the name as shown,
// which for such a name carries a note and so matches none: every filter
// gets a rule that matches the name itself as the chooser shows it.
#include <wx/arrstr.h>
#include <wx/string.h>

class wxDialog;
class wxFileDialog;

namespace basalt {

// Every file (or the folder) the chooser was accepted with, in its order.
// One that GTK gives no name of this computer for, or whose name the
// conversion cannot read, is left out, and the user is told so, naming it
// as the chooser shows it.
wxArrayString AcceptedPaths(wxDialog& chooser);

// The same for a chooser of one file or folder; empty when there is none.
wxString AcceptedPath(wxDialog& chooser);

// Lets each filter of the file dialog list a file whose name is no valid
// text by that name as the chooser shows it (its stray bytes as U+FFFD).
void ListNamesThatAreNoText(wxFileDialog& dialog);

} // namespace basalt

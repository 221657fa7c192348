#pragma once
// Where the desktop's folder chooser opens.
#include <wx/string.h>

// The folder, or the nearest of its parents that exists; without one, the
// working folder, where the file choosers open. The chooser always gets a
// folder: given none, the desktop's chooser opens on its list of recent
// places, and the first key typed into it (a "/" or Ctrl+L for the
// location field) turns it to browsing while the key's field is not yet
// ready for keys: the keys typed then are lost, with a critical warning
// for each.
wxString FolderChooserStart(const wxString& folder);

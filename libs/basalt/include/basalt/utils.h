#pragma once
// Small dialog and interface helpers. Main thread only.

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDialog;
class wxImage;
class wxSizer;
class wxWindow;

namespace basalt {

// Gives the dialog's buttons, check boxes and static boxes (not OK and
// Cancel) keyboard mnemonics: first letters of words first, then second
// letters and so on, no letter twice and none of the reserved letters.
// Returns the reserved letters (in capitals, with the mnemonics the labels
// already had) followed by the new ones. In complex-script languages
// nothing is assigned and reserved comes back unchanged.
wxString AssignDialogMnemonics(wxWindow* dialog, const wxString& reserved);

// The letter assignment itself, on a list of labels.
wxString AssignLabelMnemonics(wxArrayString& labels, const wxString& reserved);

// The path shortened to fit width pixels (0: the window's width) in the
// window's font, leading folders replaced by "..."; put into the format's
// "%s" when a format is given, whose own width counts too.
wxString EllipsizePathToWidth(const wxString& path, wxWindow* window, const wxString& format,
                              int width);

// The content with the standard OK/Cancel row below it, laid out with the
// dialog spacing.
wxSizer* CreateOkCancelSizer(wxDialog* dialog, wxSizer* content, bool bottomSpace);

int GetDialogMargin();
int GetDialogSpacing();

// Reads an image of the given type from a built-in blob: a little-endian
// u32 byte count followed by that many bytes.
bool LoadImageFromBlob(wxImage& image, const unsigned char* blob, wxBitmapType type);

const wxString& GetEmptyString();
bool Is64BitBuild();

} // namespace basalt

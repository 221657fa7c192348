#pragma once
// The choice of output file format: the writable, visible codecs by their
// display names, in registration order. Settings and job command lines name
// a format by its file extension (without dot), the screen by its name.
#include <wx/string.h>

class wxChoice;
class wxWindow;

wxChoice* CreateFormatChoice(wxWindow* parent);
// Selects the first listed format that has the extension among its own
// (case ignored); the first entry when none has it.
void SelectFormatInChoice(wxChoice* choice, const wxString& extension);
// The main extension of the selected format; empty without a selection.
wxString GetChoiceFormat(const wxChoice* choice);

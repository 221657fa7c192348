#pragma once
// How the interface tells the user's presets from the built-in ones, finds
// a preset by a typed name, and gives a user's preset a new name.

#include <wx/string.h>

class Filter;
class txMethodPreset;
class wxWindow;

// A preset the user made and may rename, overwrite or delete. "Custom-made"
// carries the user-made flag too, but its name is the program's.
bool IsCustomPreset(const txMethodPreset* preset);

// The method's first preset whose stored name, else whose display name,
// equals name regardless of letter case; nullptr when none.
txMethodPreset* FindPresetIgnoringCase(const Filter* method, const wxString& name);

// The position of the preset in the method's full list; -1 when absent.
int FindPresetPosition(const Filter* method, const txMethodPreset* preset);

// Gives a user's preset a new stored name: its old settings group is
// removed first, so that the old name cannot come back beside the new one
// at the next start. The method's default-preset name follows. The caller
// writes the preset under the new name. False when the old group could
// not be removed (then nothing changed).
bool RenameCustomPreset(Filter* method, txMethodPreset* preset, const wxString& name);

// A user's name as a menu item's text: shown as typed, never taken for a
// mnemonic ("&") or an accelerator (after a tab), on one line.
wxString NameAsMenuLabel(const wxString& name);

// Asks for a name in a text entry centred on the screen; empty on Cancel.
wxString AskForName(const wxString& prompt, const wxString& proposal);

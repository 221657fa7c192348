#pragma once
// The dialogs open while the program runs, for an end the system asked for:
// the questions are cancelled, and none is shown any more, so that the main
// window never goes while a dialog's own event loop runs under it.
#include <wx/modalhook.h>

// Ends the innermost of the modal dialogs that are open (the toolkit's own,
// the desktop's message boxes and file and folder choosers) as its Cancel
// does, and cancels a progress that can be cancelled; true when any was
// open. Called again until it returns false, it ends them all.
bool EndOpenDialogs();

// Whether one of the desktop's dialogs is on the screen: its loop runs
// until it is answered.
bool IsNativeDialogShown();

// While registered, every dialog that is about to be shown is refused as
// though cancelled.
class DialogRefusal : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

#pragma once
// The dialogs open while the program runs, for an end the system asked for:
// the questions are cancelled, and none is shown any more, so that the main
// window never goes while a dialog's own event loop runs under it.
#include <wx/modalhook.h>

// Ends every modal dialog that is open, the toolkit's own and the desktop's
// message boxes, as their Cancel does; true when any was open.
bool EndOpenDialogs();

// Whether one of the desktop's message boxes is on the screen: its loop
// runs until it is answered.
bool IsMessageBoxShown();

// While registered, every dialog that is about to be shown is refused as
// though cancelled.
class DialogRefusal : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

#pragma once
// The loops that run nested in the main one, for an end the system asked
// for: the main window goes only once none runs, so that no code that is
// still on the stack under such a loop comes back to a window or document
// that is gone. Each is ended as its user would end it, so that its own
// cancel code runs; no new dialog is shown meanwhile.
#include <wx/modalhook.h>

class wxEventLoopBase;

// Whether the caller runs inside a loop nested in the main one: a modal
// dialog (the toolkit's or the desktop's), a pop-up menu, a yield, or any
// other. Asked of the loops themselves: GLib's dispatch depth, which counts
// every kind, and the toolkit's own loops. topLoop: the toolkit's loop the
// program's top level runs in besides the main loop (none in the program).
bool IsInNestedLoop(const wxEventLoopBase* topLoop);

// Ends the innermost nested loop that can be ended from outside: pop-up
// menus are cancelled, and another pop-up of GTK's that holds the grab over
// a dialog is closed by its own call (a popover's pop-down, a combo box's
// pop-down, a completion list's pop-down, the toolkit's dismissal of its
// own pop-ups); a pop-up without such a call, or one that keeps the grab a
// moment after it, is left, and the dialog it belongs to is ended instead.
// Else the modal window that holds the grab (the one shown last) gets its
// Cancel: the desktop's dialogs GTK's Cancel answer (the toolkit's
// assertion box its own Continue), the toolkit's dialogs what their close
// box does, but never their yes, so a dialog whose work is running stops
// it at its next report; one that keeps refusing returns its own Escape
// answer, or Cancel; and a progress that can be cancelled is cancelled as
// its button does. A yield that is none of these ends by itself; the
// caller asks again until no nested loop runs.
void EndInnermostLoop();

// While registered, every dialog that is about to be shown is refused as
// though cancelled.
class DialogRefusal : public wxModalDialogHook {
protected:
    int Enter(wxDialog*) override { return wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

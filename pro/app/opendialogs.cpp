#include "app/opendialogs.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

#include "basalt/gtkcalls.h"

namespace gtk = basalt::gtk;

namespace {

// How many times a toolkit dialog's own cancel may refuse to end it while
// nothing runs under its loop (a question it asks is refused during an
// end, which may keep it open) before its loop is ended directly.
constexpr int kCloseRefusalsBeforeEnd = 20;

// Cancels every pop-up menu on the screen, as Escape does: each is a GTK
// window of its own that holds the menu. How many there were.
int CancelPopupMenus()
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.listToplevels || !calls.listFree || !calls.binChild || !calls.widgetVisible || !calls.menuShellCancel)
        return 0;
    int count = 0;
    gtk::ListNode* windows = calls.listToplevels();
    for (gtk::ListNode* node = windows; node; node = node->next) {
        if (!calls.widgetVisible(node->data))
            continue;
        void* child = calls.binChild(node->data);
        if (gtk::IsA(child, calls.menuType) && calls.widgetVisible(child)) {
            calls.menuShellCancel(child);
            ++count;
        }
    }
    calls.listFree(windows);
    return count;
}

wxDialog* ToolkitDialogOf(void* widget)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->GetHandle() == widget)
            return dialog;
    }
    return nullptr;
}

// Sends the close box's event. A dialog that keeps refusing while its own
// loop is idle (no work of its own yields under it) has its loop ended.
void CloseAsItsCloseBox(wxDialog& dialog)
{
    static wxDialog* refusing = nullptr;
    static int refusals = 0;
    refusals = &dialog == refusing ? refusals + 1 : 0;
    refusing = &dialog;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (refusals >= kCloseRefusalsBeforeEnd && dialog.IsModal() && loop && !loop->IsYielding()) {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    dialog.Close(false);
}

// The modal window shown last holds GTK's grab: it is the one whose loop
// runs innermost among the dialogs.
void CancelGrabbingDialog()
{
    void* grab = gtk::Get().grabCurrent ? gtk::Get().grabCurrent() : nullptr;
    // The toolkit makes its own dialogs of plain GTK windows; a GTK dialog
    // is the desktop's: a message box, a chooser, the assertion box.
    if (gtk::IsA(grab, gtk::Get().dialogType) && gtk::Get().dialogResponse)
        gtk::Get().dialogResponse(grab, gtk::kCancel);
    else if (wxDialog* dialog = grab ? ToolkitDialogOf(grab) : nullptr)
        CloseAsItsCloseBox(*dialog);
}

// A progress that can be cancelled is cancelled as its button does: the
// work that reports to it stops at its next report.
void CancelProgress()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* progress = dynamic_cast<wxGenericProgressDialog*>(window);
        wxWindow* button = progress ? progress->FindWindow(wxID_CANCEL) : nullptr;
        if (button && button->IsShown() && button->IsEnabled()) {
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
        }
    }
}

} // namespace

bool IsInNestedLoop(const wxEventLoopBase* topLoop)
{
    // GLib's depth is one inside a callback of the main loop, more inside
    // any loop nested in one, whoever runs it. A loop the toolkit entered
    // outside any callback (where a test dispatches events itself) is the
    // toolkit's own to tell: a yield, or an active loop other than the top.
    const gtk::Calls& calls = gtk::Get();
    if (calls.mainDepth && calls.mainDepth() > 1)
        return true;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && (loop->IsYielding() || (!loop->IsMain() && loop != topLoop));
}

void EndInnermostLoop()
{
    // A pop-up menu runs over everything else; the grab then names the
    // innermost dialog. Ending an outer dialog's loop while an inner one
    // runs would end the inner loop in its place, so only the innermost is
    // asked; the next call takes the one under it.
    if (CancelPopupMenus() > 0)
        return;
    CancelProgress();
    CancelGrabbingDialog();
}

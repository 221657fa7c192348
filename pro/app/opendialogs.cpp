#include "app/opendialogs.h"

#include <chrono>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/popupwin.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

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

// Pops an entry's completion list down through GTK's own pop-down, which
// unsetting the completion's model runs: the list lets go of the pointer
// and of its grab, and forgets it held them, as after Escape. The model is
// then set back, so the field completes as before. Whether the pop-up was
// such a list.
bool PopDownCompletion(void* popup)
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.windowAttachedTo || !calls.entryCompletion || !calls.completionModel || !calls.completionSetModel ||
        !calls.objectRef || !calls.objectUnref)
        return false;
    void* entry = calls.windowAttachedTo(popup);
    void* completion = gtk::IsA(entry, calls.entryType) ? calls.entryCompletion(entry) : nullptr;
    if (!completion)
        return false;
    void* model = calls.completionModel(completion);
    if (model)
        calls.objectRef(model);
    calls.completionSetModel(completion, nullptr);
    if (model) {
        calls.completionSetModel(completion, model);
        calls.objectUnref(model);
    }
    return true;
}

// The toolkit's own pop-up window whose widget is the one given, among the
// windows of every top-level window.
wxPopupTransientWindow* ToolkitPopupOf(wxWindow* window, void* widget)
{
    if (auto* popup = dynamic_cast<wxPopupTransientWindow*>(window); popup && popup->GetHandle() == widget)
        return popup;
    for (wxWindow* child : window->GetChildren())
        if (wxPopupTransientWindow* popup = ToolkitPopupOf(child, widget))
            return popup;
    return nullptr;
}

// A pop-up holds the grab over its dialog while it is up: a popover (the
// chooser's menus, its new folder's name, the emoji chooser), or a pop-up
// window (a completion list, a combo box's list, a pop-up of the
// toolkit's, or one the program knows nothing of).
bool IsPopUp(void* widget)
{
    return gtk::IsA(widget, gtk::Get().popoverType) || gtk::IsPopupWindow(widget);
}

// The combo box inside the window whose list is up, or null.
void* ComboBoxShowingItsList(void* window)
{
    const gtk::Calls& calls = gtk::Get();
    return gtk::FindWidget(window, [&calls](void* widget) {
        int shown = 0;
        if (gtk::IsA(widget, calls.comboBoxType))
            calls.objectGet(widget, "popup-shown", &shown, nullptr);
        return shown != 0;
    });
}

// A combo box's list is a pop-up window of its own that names the window of
// the combo box, not the box: the box is the one of that window whose list
// is up.
void* ComboBoxOfList(void* popUp)
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.objectGet || !calls.windowTransientFor)
        return nullptr;
    void* owner = calls.windowAttachedTo ? calls.windowAttachedTo(popUp) : nullptr;
    if (gtk::IsA(owner, calls.comboBoxType))
        return owner;
    void* window = calls.windowTransientFor(popUp);
    return window ? ComboBoxShowingItsList(window) : nullptr;
}

// Closes the pop-up by its owner's own call, never behind its back: the
// grab then returns to the dialog. Whether it is of a kind that has one.
bool CloseByItsOwnCall(void* popUp)
{
    const gtk::Calls& calls = gtk::Get();
    if (gtk::IsA(popUp, calls.popoverType) && calls.popoverPopdown) {
        calls.popoverPopdown(popUp);
        return true;
    }
    for (wxWindow* window : wxTopLevelWindows) {
        if (wxPopupTransientWindow* popup = ToolkitPopupOf(window, popUp)) {
            popup->Dismiss();
            return true;
        }
    }
    if (PopDownCompletion(popUp))
        return true;
    void* comboBox = calls.comboBoxPopdown ? ComboBoxOfList(popUp) : nullptr;
    if (comboBox)
        calls.comboBoxPopdown(comboBox);
    return comboBox != nullptr;
}

// How long a pop-up closed by its own call may keep the grab (a popover
// pops down through a transition) before the end stops waiting on it.
constexpr auto kPopUpCloseBound = std::chrono::milliseconds(1000);
// The end asks again every few tens of milliseconds: a longer pause means
// the pop-up came up anew since (GTK shows the same pop-up again).
constexpr auto kNewAttemptAfter = std::chrono::seconds(5);

// Closes the pop-up that holds the grab by its own call, again while it
// pops down, within the bound. Whether the end should wait for it: false
// when none is up, when it has no such call, or when it outlived the bound.
bool PopUpClosing(void* grab)
{
    static void* closing = nullptr;
    static std::chrono::steady_clock::time_point since, lastAsked;
    const auto now = std::chrono::steady_clock::now();
    const bool again = grab == closing && now - lastAsked < kNewAttemptAfter;
    lastAsked = now;
    if (!IsPopUp(grab)) {
        closing = nullptr;
        return false;
    }
    if (!again) {
        closing = grab;
        since = now;
    }
    return now - since < kPopUpCloseBound && CloseByItsOwnCall(grab);
}

// The modal window shown last, for a pop-up that names no window of its
// own: GTK lists its windows from the first made, and the dialogs nested
// over another are made after it.
void* LastModalWindow()
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.listToplevels || !calls.listFree || !calls.widgetVisible || !calls.windowModal)
        return nullptr;
    void* last = nullptr;
    gtk::ListNode* windows = calls.listToplevels();
    for (gtk::ListNode* node = windows; node; node = node->next)
        if (calls.widgetVisible(node->data) && calls.windowModal(node->data))
            last = node->data;
    calls.listFree(windows);
    return last;
}

// The window a pop-up belongs to: the top-level window of the widget it
// is attached to (a popover lives in its window), or the window it stands
// over; through pop-ups that belong to pop-ups. What holds the grab and is
// no pop-up (a slider being dragged) belongs to its own top-level window.
void* WindowOf(void* grab)
{
    const gtk::Calls& calls = gtk::Get();
    if (!calls.widgetToplevel)
        return nullptr;
    void* widget = grab;
    // A few levels of pop-ups at the most; a cycle ends here too.
    for (int level = 0; widget && level < 8; ++level) {
        if (!gtk::IsPopupWindow(widget)) {
            void* top = calls.widgetToplevel(widget);
            if (!gtk::IsPopupWindow(top))
                return gtk::IsA(top, calls.windowType) ? top : nullptr;
            widget = top;
            continue;
        }
        void* attached = calls.windowAttachedTo ? calls.windowAttachedTo(widget) : nullptr;
        widget = attached ? attached : calls.windowTransientFor ? calls.windowTransientFor(widget) : nullptr;
    }
    return widget ? nullptr : LastModalWindow();
}

wxDialog* ToolkitDialogOf(void* widget)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->GetHandle() == widget)
            return dialog;
    }
    return nullptr;
}

bool IsYesId(const wxDialog& dialog, int id)
{
    return id == dialog.GetAffirmativeId() || id == wxID_OK || id == wxID_YES;
}

// What a toolkit dialog answers for itself when nobody answered it: its
// Escape answer, or Cancel where it has none of its own or where that would
// be its yes.
int OwnCancelId(const wxDialog& dialog)
{
    const int escape = dialog.GetEscapeId();
    if (escape == wxID_ANY || escape == wxID_NONE || IsYesId(dialog, escape))
        return wxID_CANCEL;
    return escape;
}

bool HasUsableButton(wxDialog& dialog, int id)
{
    const wxWindow* button = dialog.FindWindow(id);
    return button && button->IsShown() && button->IsEnabled();
}

// The toolkit's close box presses the Escape button, or without one
// (Escape left to the toolkit) Cancel, and without Cancel the dialog's yes:
// the OK of a box that has nothing else. The end answers no dialog yes:
// while it closes one, Escape names the Cancel it has or lacks, which a
// dialog without that button takes as a plain Cancel.
class CloseWithoutYes {
public:
    explicit CloseWithoutYes(wxDialog& dialog) : m_dialog(dialog), m_escape(dialog.GetEscapeId())
    {
        const bool pressesYes = m_escape == wxID_ANY ? !HasUsableButton(dialog, wxID_CANCEL) : IsYesId(dialog, m_escape);
        if (pressesYes)
            dialog.SetEscapeId(wxID_CANCEL);
    }
    ~CloseWithoutYes() { m_dialog.SetEscapeId(m_escape); }
    CloseWithoutYes(const CloseWithoutYes&) = delete;
    CloseWithoutYes& operator=(const CloseWithoutYes&) = delete;

private:
    wxDialog& m_dialog;
    int m_escape;
};

// Sends the close box's event. A dialog that keeps refusing while its own
// loop is idle (no work of its own yields under it) has its loop ended,
// with its own Cancel.
void CloseAsItsCloseBox(wxDialog& dialog)
{
    // Weak: a later dialog made where a gone one was starts its count anew.
    static wxWeakRef<wxDialog> refusing;
    static int refusals = 0;
    refusals = &dialog == refusing.get() ? refusals + 1 : 0;
    refusing = &dialog;
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (refusals >= kCloseRefusalsBeforeEnd && dialog.IsModal() && loop && !loop->IsYielding()) {
        dialog.EndModal(OwnCancelId(dialog));
        return;
    }
    CloseWithoutYes noYes(dialog);
    dialog.Close(false);
}

// The toolkit's assertion box, a desktop dialog of the toolkit's own, whose
// handler knows only its own answers: Stop traps, and any other than these
// is a failed check inside the handler. Continue goes on as its button does.
constexpr int kAssertionContinue = 1;

bool IsAssertionBox(void* widget) { return gtk::IsA(widget, "GtkAssertDialog"); }

// Cancels the dialog that holds GTK's grab, or that the pop-up holding it
// belongs to: the modal window shown last holds it, the one whose loop
// runs innermost among the dialogs.
void CancelGrabbingDialog()
{
    const gtk::Calls& calls = gtk::Get();
    void* grab = gtk::GrabHolder();
    void* window = grab ? WindowOf(grab) : nullptr;
    // The toolkit makes its own dialogs of plain GTK windows; a GTK dialog
    // is the desktop's: a message box, a chooser, the assertion box.
    if (gtk::IsA(window, calls.dialogType) && calls.dialogResponse)
        calls.dialogResponse(window, IsAssertionBox(window) ? kAssertionContinue : gtk::kCancel);
    else if (wxDialog* dialog = window ? ToolkitDialogOf(window) : nullptr)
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
    // A pop-up runs over everything else; the grab then names the innermost
    // dialog. Ending an outer dialog's loop while an inner one runs would
    // end the inner loop in its place, so only the innermost is asked; the
    // next call takes the one under it.
    if (CancelPopupMenus() > 0 || PopUpClosing(gtk::GrabHolder()))
        return;
    CancelProgress();
    CancelGrabbingDialog();
}

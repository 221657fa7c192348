#include "app/opendialogs.h"

#include <dlfcn.h>

#include <wx/dialog.h>
#include <wx/progdlg.h>
#include <wx/toplevel.h>

namespace {

// The toolkit's message boxes, file and folder choosers are the desktop's
// native dialogs, which the toolkit does not list among its windows, and
// the message boxes run a loop of their own that the toolkit cannot end.
// GTK's own calls are found at run time: the library comes with the
// toolkit, its headers are not needed.
struct GtkCalls {
    struct ListNode {
        void* data;
        ListNode* next;
        ListNode* prev;
    };
    ListNode* (*listToplevels)() = nullptr;
    void (*listFree)(ListNode*) = nullptr;
    unsigned long (*messageDialogType)() = nullptr;
    unsigned long (*fileChooserDialogType)() = nullptr;
    int (*isInstanceOf)(void*, unsigned long) = nullptr;
    int (*isVisible)(void*) = nullptr;
    void (*respond)(void*, int) = nullptr;

    GtkCalls()
    {
        Load(listToplevels, "gtk_window_list_toplevels");
        Load(listFree, "g_list_free");
        Load(messageDialogType, "gtk_message_dialog_get_type");
        Load(fileChooserDialogType, "gtk_file_chooser_dialog_get_type");
        Load(isInstanceOf, "g_type_check_instance_is_a");
        Load(isVisible, "gtk_widget_get_visible");
        Load(respond, "gtk_dialog_response");
    }
    template <class F>
    static void Load(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    bool Complete() const
    {
        return listToplevels && listFree && messageDialogType && fileChooserDialogType && isInstanceOf && isVisible &&
               respond;
    }
};

const GtkCalls& Gtk()
{
    static const GtkCalls calls;
    return calls;
}

// GTK's answer of a Cancel button.
constexpr int kGtkCancel = -6;

bool IsNativeDialog(const GtkCalls& gtk, void* window)
{
    return gtk.isInstanceOf(window, gtk.messageDialogType()) || gtk.isInstanceOf(window, gtk.fileChooserDialogType());
}

// Calls visit for every native dialog on the screen; how many there were.
template <class Visit>
int ForEachNativeDialog(Visit visit)
{
    const GtkCalls& gtk = Gtk();
    if (!gtk.Complete())
        return 0;
    int count = 0;
    GtkCalls::ListNode* windows = gtk.listToplevels();
    for (GtkCalls::ListNode* node = windows; node; node = node->next) {
        if (IsNativeDialog(gtk, node->data) && gtk.isVisible(node->data)) {
            visit(node->data);
            ++count;
        }
    }
    gtk.listFree(windows);
    return count;
}

// The toolkit's modal dialog shown last: the one whose loop runs
// innermost, over the others.
wxDialog* InnermostModalDialog()
{
    wxDialog* innermost = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            innermost = dialog;
    }
    return innermost;
}

// A progress that can be cancelled is cancelled as its button does: the
// work that reports to it stops at its next report.
bool CancelProgress()
{
    bool cancelled = false;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* progress = dynamic_cast<wxGenericProgressDialog*>(window);
        wxWindow* button = progress ? progress->FindWindow(wxID_CANCEL) : nullptr;
        if (button && button->IsShown() && button->IsEnabled()) {
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(click);
            cancelled = true;
        }
    }
    return cancelled;
}

} // namespace

bool EndOpenDialogs()
{
    // Dialogs over dialogs end from the innermost out, one per call: ending
    // an outer dialog's loop while an inner one runs would end the inner
    // loop in its place. The desktop's dialogs are always the innermost.
    const GtkCalls& gtk = Gtk();
    if (ForEachNativeDialog([&gtk](void* dialog) { gtk.respond(dialog, kGtkCancel); }) > 0)
        return true;
    const bool cancelled = CancelProgress();
    if (wxDialog* dialog = InnermostModalDialog()) {
        dialog->EndModal(wxID_CANCEL);
        return true;
    }
    return cancelled;
}

bool IsNativeDialogShown()
{
    return ForEachNativeDialog([](void*) {}) > 0;
}

#include "app/opendialogs.h"

#include <dlfcn.h>

#include <wx/dialog.h>
#include <wx/toplevel.h>

namespace {

// The toolkit's message boxes are the desktop's native dialogs, which run a
// loop of their own that the toolkit cannot end. GTK's own calls are found at
// run time: the library comes with the toolkit, its headers are not needed.
struct GtkCalls {
    struct ListNode {
        void* data;
        ListNode* next;
        ListNode* prev;
    };
    ListNode* (*listToplevels)() = nullptr;
    void (*listFree)(ListNode*) = nullptr;
    unsigned long (*messageDialogType)() = nullptr;
    int (*isInstanceOf)(void*, unsigned long) = nullptr;
    int (*isVisible)(void*) = nullptr;
    void (*respond)(void*, int) = nullptr;

    GtkCalls()
    {
        Load(listToplevels, "gtk_window_list_toplevels");
        Load(listFree, "g_list_free");
        Load(messageDialogType, "gtk_message_dialog_get_type");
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
        return listToplevels && listFree && messageDialogType && isInstanceOf && isVisible && respond;
    }
};

const GtkCalls& Gtk()
{
    static const GtkCalls calls;
    return calls;
}

// GTK's answer of a Cancel button.
constexpr int kGtkCancel = -6;

// Calls visit for every message box on the screen; how many there were.
template <class Visit>
int ForEachMessageBox(Visit visit)
{
    const GtkCalls& gtk = Gtk();
    if (!gtk.Complete())
        return 0;
    int count = 0;
    GtkCalls::ListNode* windows = gtk.listToplevels();
    for (GtkCalls::ListNode* node = windows; node; node = node->next) {
        if (gtk.isInstanceOf(node->data, gtk.messageDialogType()) && gtk.isVisible(node->data)) {
            visit(node->data);
            ++count;
        }
    }
    gtk.listFree(windows);
    return count;
}

} // namespace

bool EndOpenDialogs()
{
    bool ended = false;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
            ended = true;
        }
    }
    const GtkCalls& gtk = Gtk();
    return ForEachMessageBox([&gtk](void* box) { gtk.respond(box, kGtkCancel); }) > 0 || ended;
}

bool IsMessageBoxShown()
{
    return ForEachMessageBox([](void*) {}) > 0;
}

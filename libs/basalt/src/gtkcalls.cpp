/*
 * Resolves GTK and GLib functions by name at run time from libraries already loaded, so nothing
 * links against GTK. The table of function pointers is filled once, on the first Get. Every helper
 * checks the pointers it needs and answers null, false or empty when one is missing. The helpers
 * test widget types, find the current grab holder and popup windows, and search a widget tree
 * depth-first. They also copy file-chooser strings into std::string before freeing the GTK-owned
 * memory.
 */
#include "basalt/gtkcalls.h"

#include <dlfcn.h>

namespace basalt::gtk {

// RTLD_DEFAULT searches the process's global symbol scope; an absent symbol yields null.
void* Symbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

namespace {

Calls LookUp()
{
    Calls calls;
    Load(calls.mainDepth, "g_main_depth");
    Load(calls.free, "g_free");
    Load(calls.listFree, "g_list_free");
    Load(calls.slistFree, "g_slist_free");
    Load(calls.isInstanceOf, "g_type_check_instance_is_a");
    Load(calls.typeFromName, "g_type_from_name");
    Load(calls.objectRef, "g_object_ref");
    Load(calls.objectUnref, "g_object_unref");
    Load(calls.objectGet, "g_object_get");
    Load(calls.dialogType, "gtk_dialog_get_type");
    Load(calls.menuType, "gtk_menu_get_type");
    Load(calls.windowType, "gtk_window_get_type");
    Load(calls.entryType, "gtk_entry_get_type");
    Load(calls.popoverType, "gtk_popover_get_type");
    Load(calls.comboBoxType, "gtk_combo_box_get_type");
    Load(calls.containerType, "gtk_container_get_type");
    Load(calls.listToplevels, "gtk_window_list_toplevels");
    Load(calls.grabCurrent, "gtk_grab_get_current");
    Load(calls.windowKind, "gtk_window_get_window_type");
    Load(calls.windowAttachedTo, "gtk_window_get_attached_to");
    Load(calls.windowTransientFor, "gtk_window_get_transient_for");
    Load(calls.windowModal, "gtk_window_get_modal");
    Load(calls.widgetToplevel, "gtk_widget_get_toplevel");
    Load(calls.binChild, "gtk_bin_get_child");
    Load(calls.containerForall, "gtk_container_forall");
    Load(calls.widgetVisible, "gtk_widget_get_visible");
    Load(calls.widgetMapped, "gtk_widget_get_mapped");
    Load(calls.widgetWindow, "gtk_widget_get_window");
    Load(calls.dialogResponse, "gtk_dialog_response");
    Load(calls.menuShellCancel, "gtk_menu_shell_cancel");
    Load(calls.windowOrigin, "gdk_window_get_origin");
    Load(calls.windowWidth, "gdk_window_get_width");
    Load(calls.windowHeight, "gdk_window_get_height");
    Load(calls.popoverPopdown, "gtk_popover_popdown");
    Load(calls.comboBoxPopdown, "gtk_combo_box_popdown");
    Load(calls.entryCompletion, "gtk_entry_get_completion");
    Load(calls.completionModel, "gtk_entry_completion_get_model");
    Load(calls.completionSetModel, "gtk_entry_completion_set_model");
    Load(calls.chooserFolder, "gtk_file_chooser_get_current_folder");
    Load(calls.chooserFileName, "gtk_file_chooser_get_filename");
    Load(calls.chooserUri, "gtk_file_chooser_get_uri");
    Load(calls.chooserFileNames, "gtk_file_chooser_get_filenames");
    Load(calls.chooserListFilters, "gtk_file_chooser_list_filters");
    Load(calls.filterAddCustom, "gtk_file_filter_add_custom");
    Load(calls.filterFilter, "gtk_file_filter_filter");
    Load(calls.filenameDisplayName, "g_filename_display_name");
    return calls;
}

} // namespace

const Calls& Get()
{
    // Function-local static: the lookup runs once, on first use, and C++ makes that initialization
    // thread-safe.
    static const Calls calls = LookUp();
    return calls;
}

namespace {

bool IsInstanceOf(void* object, unsigned long type)
{
    const Calls& gtk = Get();
    // A type of 0 counts as no type and matches nothing.
    return object && type && gtk.isInstanceOf && gtk.isInstanceOf(object, type);
}

} // namespace

bool IsA(void* object, unsigned long (*type)())
{
    // The getter is called only when present, so a symbol that failed to load gives false.
    return object && type && IsInstanceOf(object, type());
}

bool IsA(void* object, const char* typeName)
{
    const Calls& gtk = Get();
    // An unregistered name gives type 0 from the name lookup, which IsInstanceOf rejects.
    return object && gtk.typeFromName && IsInstanceOf(object, gtk.typeFromName(typeName));
}

bool IsPopupWindow(void* widget)
{
    const Calls& gtk = Get();
    // The window kind is read only after the object is known to be a window.
    return IsA(widget, gtk.windowType) && gtk.windowKind && gtk.windowKind(widget) == kPopupWindow;
}

void* GrabHolder()
{
    const Calls& gtk = Get();
    return gtk.grabCurrent ? gtk.grabCurrent() : nullptr;
}

void* FindWidget(void* root, const std::function<bool(void*)>& wanted)
{
    struct Search {
        const std::function<bool(void*)>& wanted;
        void* found = nullptr;
        // Pre-order, depth-first: a widget is tested before its children. Forall cannot be
        // stopped, so after a match the remaining visits return at once.
        static void Visit(void* widget, void* data)
        {
            auto* search = static_cast<Search*>(data);
            if (search->found)
                return;
            if (search->wanted(widget))
                search->found = widget;
            else if (IsA(widget, Get().containerType))
                Get().containerForall(widget, &Visit, data);
        }
    } search{wanted};
    // The root itself is never tested, so only its descendants can be found. Nested calls in Visit
    // rely on containerForall being checked here.
    if (IsA(root, Get().containerType) && Get().containerForall)
        Get().containerForall(root, &Search::Visit, &search);
    return search.found;
}

std::string ChooserText(void* chooser, char* (*getter)(void*))
{
    char* text = chooser && getter ? getter(chooser) : nullptr;
    const std::string result = text ? text : "";
    // The text is copied into result before being freed with g_free.
    if (text && Get().free)
        Get().free(text);
    return result;
}

std::vector<std::string> ChooserFileNames(void* chooser)
{
    const Calls& gtk = Get();
    std::vector<std::string> names;
    // All three calls are required up front, so the list is never fetched without the means to
    // free it.
    if (!chooser || !gtk.chooserFileNames || !gtk.slistFree || !gtk.free)
        return names;
    SListNode* list = gtk.chooserFileNames(chooser);
    for (SListNode* node = list; node; node = node->next) {
        if (node->data)
            names.emplace_back(static_cast<const char*>(node->data));
        // Null entries are skipped, but g_free accepts null, so every node is passed to it.
        gtk.free(node->data);
    }
    // Node strings were freed above; this frees the list nodes themselves.
    gtk.slistFree(list);
    return names;
}

} // namespace basalt::gtk

#pragma once
// GTK's and GLib's own calls, found at run time in the process: the toolkit
// loads the libraries, their headers are not needed. They reach what the
// toolkit does not show: how deep the main loop runs, the desktop's dialogs
// and pop-ups, which GTK runs itself, and what a desktop chooser holds.
// Every call is null where the process has no such function.
#include <functional>
#include <string>
#include <vector>

namespace basalt::gtk {

struct ListNode {
    void* data;
    ListNode* next;
    ListNode* prev;
};

// GLib's singly linked list, as the file choosers give their files and
// filters.
struct SListNode {
    void* data;
    SListNode* next;
};

// What GTK tells a file filter's rule of the file it asks about: each
// field is there when its flag is in contains.
struct FileFilterInfo {
    int contains;
    const char* filename;     // the name's bytes, with its folder
    const char* uri;
    const char* displayName;  // the name as the chooser shows it
    const char* mimeType;
};

// The flags of FileFilterInfo's fields.
enum FileFilterFlags { kFilterFileName = 1, kFilterUri = 2, kFilterDisplayName = 4, kFilterMimeType = 8 };

struct Calls {
    // GLib.
    int (*mainDepth)() = nullptr;
    void (*free)(void*) = nullptr;
    void (*listFree)(ListNode*) = nullptr;
    void (*slistFree)(SListNode*) = nullptr;
    int (*isInstanceOf)(void*, unsigned long) = nullptr;
    void* (*objectRef)(void*) = nullptr;
    // A property's value, through the pointer after its name (null ends).
    void (*objectGet)(void*, const char*, ...) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    // 0 until a type of that name was made (a widget of it first made).
    unsigned long (*typeFromName)(const char*) = nullptr;
    // Types.
    unsigned long (*dialogType)() = nullptr;
    unsigned long (*menuType)() = nullptr;
    unsigned long (*windowType)() = nullptr;
    unsigned long (*entryType)() = nullptr;
    unsigned long (*popoverType)() = nullptr;
    unsigned long (*comboBoxType)() = nullptr;
    unsigned long (*containerType)() = nullptr;
    // Windows.
    ListNode* (*listToplevels)() = nullptr;
    void* (*grabCurrent)() = nullptr;
    int (*windowKind)(void*) = nullptr;
    // The widget a pop-up window belongs to.
    void* (*windowAttachedTo)(void*) = nullptr;
    void* (*windowTransientFor)(void*) = nullptr;
    int (*windowModal)(void*) = nullptr;
    void* (*widgetToplevel)(void*) = nullptr;
    void* (*binChild)(void*) = nullptr;
    // Every child of a container, GTK's own inner ones included.
    void (*containerForall)(void*, void (*)(void*, void*), void*) = nullptr;
    int (*widgetVisible)(void*) = nullptr;
    int (*widgetMapped)(void*) = nullptr;
    void* (*widgetWindow)(void*) = nullptr;
    void (*dialogResponse)(void*, int) = nullptr;
    void (*menuShellCancel)(void*) = nullptr;
    int (*windowOrigin)(void*, int*, int*) = nullptr;
    int (*windowWidth)(void*) = nullptr;
    int (*windowHeight)(void*) = nullptr;
    // The pop-downs of a popover (the emoji chooser is one) and of a combo
    // box's list or menu.
    void (*popoverPopdown)(void*) = nullptr;
    void (*comboBoxPopdown)(void*) = nullptr;
    // An entry's name completion, and the list it completes from.
    void* (*entryCompletion)(void*) = nullptr;
    void* (*completionModel)(void*) = nullptr;
    void (*completionSetModel)(void*, void*) = nullptr;
    // The desktop's file and folder choosers (texts to free).
    char* (*chooserFolder)(void*) = nullptr;
    char* (*chooserFileName)(void*) = nullptr;
    char* (*chooserUri)(void*) = nullptr;
    // Every file chosen, as texts to free in a list to free.
    SListNode* (*chooserFileNames)(void*) = nullptr;
    // A chooser's filters (a list to free; the filters are the chooser's).
    SListNode* (*chooserListFilters)(void*) = nullptr;
    // A rule of a file filter that the function decides (data its own,
    // with the notify that frees it), and the filter's answer for a file.
    void (*filterAddCustom)(void*, int, int (*)(const FileFilterInfo*, void*), void*, void (*)(void*)) = nullptr;
    int (*filterFilter)(void*, const FileFilterInfo*) = nullptr;
    // How GLib shows a file name's bytes (a text to free).
    char* (*filenameDisplayName)(const char*) = nullptr;
};

// Looked up once.
const Calls& Get();

// A function of GTK's (or of GLib's, GDK's) by its name, from what the
// process has loaded; null when it has none.
void* Symbol(const char* name);
template <class F>
void Load(F& function, const char* name)
{
    function = reinterpret_cast<F>(Symbol(name));
}

// What windowKind tells of a pop-up of GTK's own, which no window manager
// handles: a menu's window, a tooltip, an entry's completion list, a combo
// box's list.
constexpr int kPopupWindow = 1;

// Whether the widget is such a pop-up window.
bool IsPopupWindow(void* widget);

// The widget that holds GTK's grab (the modal window shown last, or a
// pop-up over it); null when none does.
void* GrabHolder();

// GTK's answers of a dialog's buttons.
enum Response {
    kAccept = -3,
    kOk = -5,
    kCancel = -6,
    kYes = -8,
    kNo = -9,
    kHelp = -11,
};

// Whether the object is of the type (both known).
bool IsA(void* object, unsigned long (*type)());
// The same for a type known only by its name, which exists once the first
// object of it was made.
bool IsA(void* object, const char* typeName);

// The first widget inside root (root itself left out, GTK's own inner
// children of its widgets included) that wanted picks, depth first; null
// when none does.
void* FindWidget(void* root, const std::function<bool(void*)>& wanted);

// A text a chooser gives (its getter's own, freed here); empty when the
// call is missing or gives none.
std::string ChooserText(void* chooser, char* (*getter)(void*));

// The files a chooser was left with, as their bytes; empty when the call
// is missing or none is chosen.
std::vector<std::string> ChooserFileNames(void* chooser);

} // namespace basalt::gtk

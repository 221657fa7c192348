// The program's end meeting dialogs of every kind, driven in-process: what
// each dialog it ends returns, what a caller then stores, the toolkit's own
// assertion box, and the pop-ups of GTK's over a dialog: the completion list
// over a desktop chooser, popovers, a list drop-down, and a pop-up the
// program knows nothing of.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/memconf.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "basalt/gtkcalls.h"
#include "dialogs/batchsettings.h"
#include "guicontrols/pmessagebox.h"
#include "guitest/guitest.h"
#include "support/guijobs.h"
#include "support/programend.h"
#include "support/xfocus.h"
#include "testhome/tempfolder.h"

namespace {

using protest::ProgramEnd;

// A question of the toolkit's kind with the buttons and Escape answer
// given; one that refuses its close box vetoes every close it may veto.
class Question : public wxDialog {
public:
    Question(long buttons, int escapeId, bool refusesClose)
        : wxDialog(nullptr, wxID_ANY, "question", wxPoint(80, 80), wxDefaultSize)
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY, "Something to answer."), 0, wxALL, 20);
        column->Add(CreateStdDialogButtonSizer(buttons), 0, wxEXPAND | wxALL, 10);
        SetSizerAndFit(column);
        if (escapeId != wxID_ANY)
            SetEscapeId(escapeId);
        if (refusesClose)
            Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
                if (event.CanVeto())
                    event.Veto();
                else
                    event.Skip();
            });
    }
};

// The script of a dialog the end comes to once it is up.
std::vector<guitest::DialogStep> EndComesOnceShown(std::unique_ptr<ProgramEnd>& end)
{
    return {guitest::WaitShown(),
            guitest::Do("the program starts ending", [&end](wxDialog&) { end = std::make_unique<ProgramEnd>(); }),
            protest::WaitUntilEnded("wait for the end to end it")};
}

// Whatever way the end takes (the close box, or ending the loop of a dialog
// that refused it), the dialog returns its own Escape answer, or Cancel
// where that would be its affirmative answer or none: never an answer its
// caller takes for the person's yes.
TEST(ForcedEnd, ADialogTheEndEndsReturnsItsOwnEscapeOrCancel)
{
    const struct {
        const char* how;
        long buttons;
        int escapeId;
        bool refusesClose;
        int expected;
    } cases[] = {
        {"OK alone, closing as its close box does", wxOK, wxID_ANY, false, wxID_CANCEL},
        {"OK and Cancel, Escape set to OK, closing", wxOK | wxCANCEL, wxID_OK, false, wxID_CANCEL},
        {"Yes and No, Escape set to No, refusing", wxYES_NO, wxID_NO, true, wxID_NO},
        {"OK and Cancel, refusing", wxOK | wxCANCEL, wxID_ANY, true, wxID_CANCEL},
        {"OK alone, Escape set to OK, refusing", wxOK, wxID_OK, true, wxID_CANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto* question = new Question(c.buttons, c.escapeId, c.refusesClose);
        std::unique_ptr<ProgramEnd> end;
        int answer = wxID_NONE;
        {
            guitest::DialogDriver driver(EndComesOnceShown(end));
            answer = question->ShowModal();
            end.reset();
            EXPECT_TRUE(driver.Finished());
        }
        EXPECT_EQ(answer, c.expected);
        EXPECT_NE(answer, question->GetAffirmativeId());
        EXPECT_NE(answer, wxID_OK);
        EXPECT_NE(answer, wxID_YES);
        question->Destroy();
        guitest::Pump(20);
    }
}

// A box the person can silence, with only an OK button: closed by the end
// it was answered by nobody, and its ticked box is not remembered.
TEST(ForcedEnd, AnOkOnlyBoxTheEndClosedRemembersNothing)
{
    wxMemoryConfig config;
    wxPMessageOptions options;
    options.checkText = "Don't display this message again";
    options.selection = 0;
    std::unique_ptr<ProgramEnd> end;
    int answer = 0;
    {
        guitest::DialogDriver driver(EndComesOnceShown(end));
        answer = wxPMessageBox("PreviewZoomWarning", "Something to note.", "Tarvex", wxOK | wxICON_WARNING, nullptr,
                               &config, &options);
        end.reset();
        EXPECT_TRUE(driver.Finished());
    }
    EXPECT_EQ(answer, wxCANCEL);
    EXPECT_FALSE(config.HasEntry("/HiddenDialogs/PreviewZoomWarning"));
}

// The toolkit's assertion box is a desktop dialog whose handler knows only
// its own answers (Stop traps; any other is itself a failed check there):
// the end gives it Continue, and the handler goes on as after that button.
TEST(ForcedEnd, TheToolkitsAssertionBoxIsAnsweredWithItsOwnContinue)
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    ASSERT_TRUE(gtk.grabCurrent && gtk.dialogResponse);
    constexpr int kContinue = 1;
    std::unique_ptr<ProgramEnd> end;
    std::chrono::steady_clock::time_point started;
    bool leftUp = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* box = gtk.grabCurrent();
        if (!box)
            return;
        if (!end) {
            started = std::chrono::steady_clock::now();
            end = std::make_unique<ProgramEnd>();
        } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
            // Bounded: the test answers what the end left up.
            leftUp = true;
            gtk.dialogResponse(box, kContinue);
        }
    });
    watch.Start(20);
    const bool silenced = wxTheApp->GetTraits()->ShowAssertDialog("A check failed while the program ended.");
    watch.Stop();
    end.reset();
    EXPECT_FALSE(leftUp) << "the end left the assertion box up";
    EXPECT_FALSE(silenced) << "Continue asks again at the next failed check";
}

// GTK's completion list under a chooser's field while it holds the grab;
// null when none does.
void* GrabbingCompletionList()
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    void* grab = basalt::gtk::GrabHolder();
    if (!basalt::gtk::IsPopupWindow(grab) || !gtk.widgetVisible(grab))
        return nullptr;
    void* entry = gtk.windowAttachedTo(grab);
    return basalt::gtk::IsA(entry, gtk.entryType) && gtk.entryCompletion(entry) ? grab : nullptr;
}

// Gives the dialog the keyboard as a window manager gives it to the window
// it activates: on bare Xvfb a pop-up's hold on the pointer would take the
// keys away, and GTK would close the pop-up at once.
void FocusDialog(wxDialog& dialog)
{
    using XidOf = unsigned long (*)(void*);
    static const auto xidOf = reinterpret_cast<XidOf>(basalt::gtk::Symbol("gdk_x11_window_get_xid"));
    void* window = basalt::gtk::Get().widgetWindow(dialog.GetHandle());
    if (xidOf && window)
        outside::GiveInputFocus(xidOf(window));
}

// Types the text over what the chooser's field holds ("/" opens the field
// of a folder chooser), the chooser holding the keyboard as a window
// manager gives it: on bare Xvfb the list's hold on the pointer would take
// the keys away, and GTK would close the list at once.
void TypeInto(wxDialog& chooser, const std::string& text)
{
    FocusDialog(chooser);
    wxUIActionSimulator keys;
    keys.Char('A', wxMOD_CONTROL);
    keys.Text(text.c_str());
}

// The end meets a chooser whose completion list is up. It closes the list
// through GTK's own pop-down, so that the field completes as before: typed
// into again, the list comes back. Then the chooser returns its cancel.
TEST(ForcedEnd, ACompletionListIsClosedAsItsOwnPopDownClosesItAndComesBack)
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    ASSERT_TRUE(gtk.grabCurrent && gtk.windowAttachedTo && gtk.entryCompletion && gtk.widgetWindow);
    const testhome::TempDir folder("completion");
    ASSERT_TRUE(wxFileName::Mkdir(folder / "popup-left") && wxFileName::Mkdir(folder / "popup-right"));
    const std::string typed = folder / "pop";
    wxDirDialog chooser(nullptr, "Pick a folder", folder.Path());
    std::unique_ptr<ProgramEnd> end;
    void* list = nullptr;
    const auto listUp = [](wxDialog&) { return GrabbingCompletionList() != nullptr; };
    const auto type = [&typed](wxDialog& d) { TypeInto(d, typed); };
    int answer = wxID_NONE;
    {
        guitest::DialogDriver driver(std::vector<guitest::DialogStep>{
            guitest::WaitShown(),
            guitest::Repeat("type until the completion list is up", type, listUp),
            guitest::Do("the end closes the list",
                        [&list](wxDialog&) {
                            list = GrabbingCompletionList();
                            EndInnermostLoop();
                        }),
            guitest::WaitUntil("the list is down and the chooser holds the grab again",
                               [&](wxDialog& d) {
                                   return !gtk.widgetVisible(list) && gtk.grabCurrent() == d.GetHandle();
                               }),
            guitest::Repeat("type again until the list is up again", type, listUp),
            guitest::Do("the program starts ending", [&end](wxDialog&) { end = std::make_unique<ProgramEnd>(); }),
            protest::WaitUntilEnded("wait for the end to end the chooser")});
        answer = chooser.ShowModal();
        end.reset();
        EXPECT_TRUE(driver.Finished());
    }
    EXPECT_EQ(answer, wxID_CANCEL);
}

// A pop-up window of the toolkit's own that holds the grab is closed by the
// toolkit's own call, which it answers as when it is closed from outside.
TEST(ForcedEnd, AToolkitPopUpHoldingTheGrabIsDismissedThroughTheToolkit)
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "under the pop-up", wxPoint(50, 50), wxSize(300, 200));
    frame->Show();
    ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    auto* popup = new wxPopupTransientWindow(frame);
    popup->SetSize(120, 80);
    popup->Position(frame->GetScreenPosition() + wxPoint(20, 20), wxSize());
    popup->Popup();
    ASSERT_TRUE(guitest::WaitFor([&] { return gtk.grabCurrent() == popup->GetHandle(); }, 5000))
        << "the pop-up holds the grab";
    EndInnermostLoop();
    guitest::Pump(50);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_NE(gtk.grabCurrent(), popup->GetHandle());
    popup->Destroy();
    frame->Destroy();
    guitest::Pump(20);
}

// ---- Pop-ups over a dialog that are no completion list ----

// GTK's calls the tests use to make what the program never makes itself: a
// pop-up window of its own that holds the grab, and a style sheet.
struct TestGtk {
    void* (*windowNew)(int) = nullptr;
    void (*setAttachedTo)(void*, void*) = nullptr;
    void (*setDefaultSize)(void*, int, int) = nullptr;
    void (*move)(void*, int, int) = nullptr;
    void (*show)(void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*grabAdd)(void*) = nullptr;
    void (*grabRemove)(void*) = nullptr;
    void* (*cssProviderNew)() = nullptr;
    int (*cssLoad)(void*, const char*, long, void**) = nullptr;
    void* (*defaultScreen)() = nullptr;
    void (*addProvider)(void*, void*, unsigned) = nullptr;
    void (*removeProvider)(void*, void*) = nullptr;
    int (*translate)(void*, void*, int, int, int*, int*) = nullptr;
    int (*width)(void*) = nullptr;
    int (*height)(void*) = nullptr;

    static const TestGtk& Get()
    {
        static const TestGtk calls = [] {
            TestGtk c;
            using basalt::gtk::Load;
            Load(c.windowNew, "gtk_window_new");
            Load(c.setAttachedTo, "gtk_window_set_attached_to");
            Load(c.setDefaultSize, "gtk_window_set_default_size");
            Load(c.move, "gtk_window_move");
            Load(c.show, "gtk_widget_show");
            Load(c.destroy, "gtk_widget_destroy");
            Load(c.grabAdd, "gtk_grab_add");
            Load(c.grabRemove, "gtk_grab_remove");
            Load(c.cssProviderNew, "gtk_css_provider_new");
            Load(c.cssLoad, "gtk_css_provider_load_from_data");
            Load(c.defaultScreen, "gdk_screen_get_default");
            Load(c.addProvider, "gtk_style_context_add_provider_for_screen");
            Load(c.removeProvider, "gtk_style_context_remove_provider_for_screen");
            Load(c.translate, "gtk_widget_translate_coordinates");
            Load(c.width, "gtk_widget_get_allocated_width");
            Load(c.height, "gtk_widget_get_allocated_height");
            return c;
        }();
        return calls;
    }
    bool Complete() const
    {
        return windowNew && setAttachedTo && setDefaultSize && move && show && destroy && grabAdd && grabRemove &&
               cssProviderNew && cssLoad && defaultScreen && addProvider && removeProvider && translate && width &&
               height;
    }
};

// The theme of some desktops, which draws every drop-down as a list in a
// pop-up window of its own instead of a menu; while it lives.
class DropDownsAsLists {
public:
    DropDownsAsLists()
    {
        const TestGtk& gtk = TestGtk::Get();
        m_provider = gtk.cssProviderNew();
        gtk.cssLoad(m_provider, "combobox { -GtkComboBox-appears-as-list: 1; }", -1, nullptr);
        gtk.addProvider(gtk.defaultScreen(), m_provider, 800);
    }
    ~DropDownsAsLists()
    {
        const TestGtk& gtk = TestGtk::Get();
        gtk.removeProvider(gtk.defaultScreen(), m_provider);
        basalt::gtk::Get().objectUnref(m_provider);
    }
    DropDownsAsLists(const DropDownsAsLists&) = delete;
    DropDownsAsLists& operator=(const DropDownsAsLists&) = delete;

private:
    void* m_provider = nullptr;
};

// A pop-up window of GTK's that holds the grab over the dialog and of which
// the program knows nothing: no kind of its own, no pop-down of its own.
// Attached to the dialog, or naming no window at all. The test closes it.
class StrangePopUp {
public:
    enum Owner { kAttached, kNoWindow };
    StrangePopUp(wxDialog& dialog, Owner owner)
    {
        const TestGtk& gtk = TestGtk::Get();
        m_window = gtk.windowNew(1 /* GTK_WINDOW_POPUP */);
        if (owner == kAttached)
            gtk.setAttachedTo(m_window, dialog.GetHandle());
        const wxPoint at = dialog.GetScreenPosition() + wxPoint(30, 30);
        gtk.setDefaultSize(m_window, 120, 80);
        gtk.move(m_window, at.x, at.y);
        gtk.show(m_window);
        gtk.grabAdd(m_window);
    }
    ~StrangePopUp()
    {
        TestGtk::Get().grabRemove(m_window);
        TestGtk::Get().destroy(m_window);
    }
    StrangePopUp(const StrangePopUp&) = delete;
    StrangePopUp& operator=(const StrangePopUp&) = delete;
    void* Window() const { return m_window; }

private:
    void* m_window = nullptr;
};

bool PopoverHoldsTheGrab(const char* typeName)
{
    void* grab = basalt::gtk::GrabHolder();
    return basalt::gtk::IsA(grab, typeName) && basalt::gtk::Get().widgetVisible(grab);
}

// A drop-down's list, up in a pop-up window of its own over the dialog.
bool ListHoldsTheGrab(wxDialog& dialog)
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    void* grab = basalt::gtk::GrabHolder();
    return basalt::gtk::IsPopupWindow(grab) && gtk.widgetVisible(grab) &&
           gtk.windowTransientFor(grab) == dialog.GetHandle();
}

GlobalBatchSettingsDialog& BatchSettingsOf(wxDialog& dialog) { return static_cast<GlobalBatchSettingsDialog&>(dialog); }

// Clicks the batch settings' output-folder field until it has the keys,
// then asks for the emoji chooser as its user does (Ctrl+.).
void AskForEmojis(wxDialog& dialog)
{
    wxTextCtrl* field = BatchSettingsOf(dialog).GetFolderText();
    FocusDialog(dialog);
    if (!field->HasFocus()) {
        guitest::SendClick(field);
        return;
    }
    wxUIActionSimulator().Char('.', wxMOD_CONTROL);
}

// Opens the file list's menu, a popover, with the menu key of the list,
// which holds the keys when an Open chooser shows.
void AskForFileListMenu(wxDialog& chooser)
{
    FocusDialog(chooser);
    wxUIActionSimulator().Char(WXK_F10, wxMOD_SHIFT);
}

// The first widget of the type shown inside the dialog's window, GTK's own
// children included (a chooser's controls); null when none is.
void* WidgetOfType(void* root, unsigned long (*type)())
{
    return basalt::gtk::FindWidget(
        root, [type](void* widget) { return basalt::gtk::IsA(widget, type) && basalt::gtk::Get().widgetMapped(widget); });
}

// Clicks the middle of a widget of GTK's inside the dialog.
void ClickGtkWidget(wxDialog& dialog, void* widget)
{
    const TestGtk& gtk = TestGtk::Get();
    int x = 0, y = 0;
    if (!widget || !gtk.translate(widget, dialog.GetHandle(), gtk.width(widget) / 2, gtk.height(widget) / 2, &x, &y))
        return;
    int originX = 0, originY = 0;
    basalt::gtk::Get().windowOrigin(basalt::gtk::Get().widgetWindow(dialog.GetHandle()), &originX, &originY);
    wxUIActionSimulator mouse;
    mouse.MouseMove(originX + x, originY + y);
    mouse.MouseClick();
}

void OpenFormatList(wxDialog& dialog)
{
    FocusDialog(dialog);
    guitest::SendClick(BatchSettingsOf(dialog).GetFormatChoice());
}

struct PopUpCase {
    const char* what;
    std::function<wxDialog*(const std::string& folder)> make;
    std::function<void(wxDialog&)> raise;
    std::function<bool(wxDialog&)> up;
    bool listsAsDropDowns = false;
    // A pop-up of the test's, which GTK gives no call of its own to close:
    // the end leaves it up and ends the dialog it belongs to. Every other
    // pop-up the end closes by its own call, and the dialog holds the grab
    // again.
    std::optional<StrangePopUp::Owner> strange = std::nullopt;
};

wxDialog* OpenChooser(const std::string& folder)
{
    return new wxFileDialog(nullptr, "Open Image", folder, "", "Pictures (*.png)|*.png|All files|*",
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

wxDialog* BatchSettingsDialog(const std::string& folder)
{
    return new GlobalBatchSettingsDialog(folder, "png", 0);
}

const std::vector<PopUpCase>& PopUpCases()
{
    static const std::vector<PopUpCase> cases = {
        {"the file list's popover over an Open chooser", OpenChooser, AskForFileListMenu,
         [](wxDialog&) { return PopoverHoldsTheGrab("GtkPopover"); }},
        {"the emoji chooser over the batch settings' folder field", BatchSettingsDialog, AskForEmojis,
         [](wxDialog&) { return PopoverHoldsTheGrab("GtkEmojiChooser"); }},
        {"a drop-down drawn as a list over the batch settings", BatchSettingsDialog, OpenFormatList,
         ListHoldsTheGrab, true},
        {"a drop-down drawn as a list over an Open chooser (its file-type filter)", OpenChooser,
         [](wxDialog& d) {
             FocusDialog(d);
             ClickGtkWidget(d, WidgetOfType(d.GetHandle(), basalt::gtk::Get().comboBoxType));
         },
         ListHoldsTheGrab, true},
        {"a pop-up the program knows nothing of, attached to the chooser", OpenChooser, nullptr, nullptr, false,
         StrangePopUp::kAttached},
        {"a pop-up the program knows nothing of, naming no window, over the batch settings",
         BatchSettingsDialog, nullptr, nullptr, false, StrangePopUp::kNoWindow},
    };
    return cases;
}

// The end meets a dialog with a pop-up of GTK's up over it. What GTK gives
// a call to close, the end closes so (the pop-up goes down and the dialog
// holds the grab again); what it gives none, the end leaves to its owner
// and ends the dialog the pop-up belongs to. Either way the dialog returns
// its cancel, within the driver's bound.
TEST(ForcedEnd, EveryPopUpOverADialogGivesWayToTheEnd)
{
    guijobs::RegisterEngineOnce();
    ASSERT_TRUE(TestGtk::Get().Complete());
    const testhome::TempDir folder("popups");
    ASSERT_TRUE(wxFileName::Mkdir(folder / "inside"));
    wxFFile(folder / "a.png", "w").Write("not read");
    // The main window under the dialogs: simulated input finds its screen
    // through the application's top window.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "under the dialogs", wxPoint(0, 0), wxSize(200, 100));
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    for (const PopUpCase& c : PopUpCases()) {
        SCOPED_TRACE(c.what);
        std::optional<DropDownsAsLists> lists;
        if (c.listsAsDropDowns)
            lists.emplace();
        wxDialog* dialog = c.make(folder.Path());
        std::unique_ptr<ProgramEnd> end;
        std::unique_ptr<StrangePopUp> strange;
        void* popUp = nullptr;
        std::vector<guitest::DialogStep> steps{guitest::WaitShown()};
        if (c.strange) {
            steps.push_back(guitest::Do("the test's pop-up takes the grab", [&](wxDialog& d) {
                strange = std::make_unique<StrangePopUp>(d, *c.strange);
                popUp = strange->Window();
            }));
        } else {
            steps.push_back(guitest::Repeat("bring the pop-up up", c.raise, c.up));
            steps.push_back(guitest::Do("note the pop-up", [&](wxDialog&) { popUp = basalt::gtk::GrabHolder(); }));
            steps.push_back(guitest::Do("the end closes the pop-up", [](wxDialog&) { EndInnermostLoop(); }));
            steps.push_back(guitest::WaitUntil("the pop-up is down and the dialog holds the grab again",
                                               [&](wxDialog& d) {
                                                   return !basalt::gtk::Get().widgetVisible(popUp) &&
                                                          basalt::gtk::GrabHolder() == d.GetHandle();
                                               }));
        }
        steps.push_back(
            guitest::Do("the program starts ending", [&end](wxDialog&) { end = std::make_unique<ProgramEnd>(); }));
        steps.push_back(protest::WaitUntilEnded("wait for the end to end the dialog"));
        int answer = wxID_NONE;
        {
            guitest::DialogDriver driver(std::move(steps));
            answer = dialog->ShowModal();
            end.reset();
            EXPECT_TRUE(driver.Finished());
        }
        EXPECT_EQ(answer, wxID_CANCEL);
        // Never hidden behind its owner's back.
        if (strange) {
            EXPECT_TRUE(basalt::gtk::Get().widgetVisible(strange->Window()));
        }
        strange.reset();
        dialog->Destroy();
        guitest::Pump(20);
    }
    frame->Destroy();
    guitest::Pump(20);
}

} // namespace

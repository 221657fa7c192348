// The program's end meeting dialogs of every kind, driven in-process: what
// each dialog it ends returns, what a caller then stores, the toolkit's own
// assertion box, and the completion list over a desktop chooser.
#include <chrono>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/memconf.h>
#include <wx/popupwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "basalt/gtkcalls.h"
#include "guicontrols/pmessagebox.h"
#include "guitest/guitest.h"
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
    void* grab = gtk.grabCurrent ? gtk.grabCurrent() : nullptr;
    if (!basalt::gtk::IsA(grab, gtk.windowType) || gtk.windowKind(grab) != basalt::gtk::kPopupWindow ||
        !gtk.widgetVisible(grab))
        return nullptr;
    void* entry = gtk.windowAttachedTo(grab);
    return basalt::gtk::IsA(entry, gtk.entryType) && gtk.entryCompletion(entry) ? grab : nullptr;
}

// Types the text over what the chooser's field holds ("/" opens the field
// of a folder chooser), the chooser holding the keyboard as a window
// manager gives it: on bare Xvfb the list's hold on the pointer would take
// the keys away, and GTK would close the list at once.
void TypeInto(wxDialog& chooser, const std::string& text)
{
    using XidOf = unsigned long (*)(void*);
    static const auto xidOf = reinterpret_cast<XidOf>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    void* window = basalt::gtk::Get().widgetWindow(chooser.GetHandle());
    if (xidOf && window)
        outside::GiveInputFocus(xidOf(window));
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

} // namespace

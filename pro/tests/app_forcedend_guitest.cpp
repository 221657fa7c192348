// The program's end meeting dialogs of every kind, driven in-process: what
// each dialog it ends returns, what a caller then stores, and the toolkit's
// own assertion box.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/memconf.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "basalt/gtkcalls.h"
#include "guicontrols/pmessagebox.h"
#include "guitest/guitest.h"
#include "support/programend.h"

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

} // namespace

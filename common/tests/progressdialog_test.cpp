// The global progress with the toolkit's own dialog (run under Xvfb).

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/progdlg.h>

#include "common/globalprogress.h"
#include "support/testenv.h"

namespace {

// The time that every FakeStopwatch reports; the test sets it before each progress call, so the
// elapsed time is exact.
int64_t g_now = 0;

class FakeStopwatch : public GlobalProgress::Stopwatch {
public:
    int64_t TimeMs() const override { return g_now; }
};

wxProgressDialog* FindProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(window)) {
            // A dialog that has been closed but is still waiting for idle-time deletion counts as
            // gone.
            if (!wxTheApp->IsScheduledForDestruction(dialog))
                return dialog;
        }
    }
    return nullptr;
}

TEST(ProgressDialog, ToolkitDialogShowsAndCloses)
{
    if (!commontest::InitGuiToolkit())
        FAIL() << "no display (the tests run under Xvfb)";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->Show();
    wxTheApp->SetTopWindow(frame);

    GlobalProgress::Enable();
    GlobalProgress::SetStopwatchFactory([] { return std::make_unique<FakeStopwatch>(); });
    g_now = 0;
    BeginProgress("Decoding photo.jpg", true);
    g_now = 1500;
    // At 1500 ms the dialog is shown; with a range of 32000, a progress of 0.5 becomes 16000.
    EXPECT_TRUE(UpdateProgress(0.5f));

    wxProgressDialog* dialog = FindProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Progress");
    EXPECT_EQ(dialog->GetRange(), 32000);
    EXPECT_EQ(dialog->GetValue(), 16000);
    EXPECT_EQ(dialog->GetMessage(), "Decoding photo.jpg");
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_FALSE(IsProgressCancelled());

    g_now = 1600;
    EXPECT_TRUE(UpdateProgress(1.0f));
    // Reaching 1.0 closes the dialog, and ProcessIdle then deletes it.
    EXPECT_EQ(FindProgressDialog(), nullptr);
    wxTheApp->ProcessIdle();

    frame->Destroy();
    // Deletes the destroyed frame before the test ends.
    wxTheApp->ProcessIdle();
}

} // namespace

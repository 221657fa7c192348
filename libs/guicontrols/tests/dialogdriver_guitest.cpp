// The modal-dialog driver of the window tests: lost clicks are sent again
// until their state comes, a state that never comes fails the step by its
// name within the bound, nested dialogs are driven in turn, and each dialog
// leaves a record of what it was.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "guitest/guitest.h"

namespace {

using guitest::DialogDriver;
using guitest::DialogPlan;
using guitest::DialogStep;

// Ids above wxID_HIGHEST stay clear of the identifiers wxWidgets reserves for itself.
constexpr int kNextId = wxID_HIGHEST + 1;
constexpr int kAskId = wxID_HIGHEST + 2;

// A dialog whose "Next" button drops the first clicks it gets, as a loaded
// machine does, and whose "Ask" button opens a message box.
class LossyDialog : public wxDialog {
public:
    // The dialog has no parent. Only Next and Ask are bound, so OK ends the modal loop through
    // wxDialog's default handling.
    explicit LossyDialog(int dropped) : wxDialog(nullptr, wxID_ANY, "Lossy"), m_dropped(dropped)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxButton(this, kNextId, "Next"), 0, wxALL, 8);
        sizer->Add(new wxButton(this, kAskId, "Ask"), 0, wxALL, 8);
        sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 8);
        SetSizerAndFit(sizer);
        Bind(wxEVT_BUTTON, &LossyDialog::OnNext, this, kNextId);
        Bind(wxEVT_BUTTON, &LossyDialog::OnAsk, this, kAskId);
    }
    // Public so the tests can read how many Next clicks arrived and whether the page moved. The
    // answer stays wxID_NONE until the message box returns.
    int clicks = 0;
    int page = 0;
    int answer = wxID_NONE;

private:
    void OnNext(wxCommandEvent&)
    {
        // Every click is counted, but the page only advances after m_dropped of them: with 2
        // dropped, the third click moves to page 1.
        if (++clicks > m_dropped)
            ++page;
    }
    void OnAsk(wxCommandEvent&)
    {
        // wxMessageBox returns wxYES or wxNO, not the wxID_ values, and the tests compare against
        // those.
        answer = wxMessageBox("Really?", "Question", wxYES_NO | wxICON_QUESTION, this);
    }
    int m_dropped;
};

LossyDialog& Lossy(wxDialog& dialog)
{
    // Valid only for a dialog that really is a LossyDialog, so predicates using it belong to steps
    // of the LossyDialog's own plan.
    return static_cast<LossyDialog&>(dialog);
}

bool OnPage(wxDialog& dialog, int page)
{
    return Lossy(dialog).page == page;
}

// The messages of the failures a statement reports, kept from the running
// test.
template <class Statement>
std::vector<std::string> FailuresOf(Statement statement)
{
    testing::TestPartResultArray results;
    {
        // While the reporter lives, failures raised on this thread are collected in results
        // instead of failing the running test. The inner block ends it before the messages are
        // read.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        statement();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

TEST(DialogDriver, ADroppedClickIsSentAgainUntilThePageChanges)
{
    for (int dropped : {0, 1, 2}) {
        SCOPED_TRACE(dropped);
        LossyDialog dialog(dropped);
        DialogDriver driver({guitest::WaitShown(), guitest::ClickId(kNextId, [](wxDialog& d) { return OnPage(d, 1); }),
                             guitest::ClickId(wxID_OK)});
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(dialog.page, 1);
        // Exactly one click more than the dropped ones shows that the driver stops sending again
        // as soon as the page predicate holds.
        EXPECT_EQ(dialog.clicks, dropped + 1);
    }
}

TEST(DialogDriver, AStateThatNeverComesFailsTheStepByNameWithinTheBound)
{
    LossyDialog dialog(0);
    DialogDriver driver({guitest::WaitShown(), guitest::WaitUntil("the sky turns green", [](wxDialog&) { return false; }),
                         guitest::ClickId(wxID_OK)});
    // A short bound keeps the failing wait quick, and its length must appear in the failure
    // message.
    driver.SetStepBound(std::chrono::milliseconds(300));
    int result = wxID_NONE;
    const auto failures = FailuresOf([&] { result = dialog.ShowModal(); });
    ASSERT_EQ(failures.size(), 1u);
    const std::string message = failures[0];
    EXPECT_NE(message.find("\"the sky turns green\""), std::string::npos) << message;
    EXPECT_NE(message.find("300 ms"), std::string::npos) << message;
    // The failed step ends the dialog with wxID_CANCEL, and only WaitShown counts as done.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_FALSE(driver.Finished());
    ASSERT_EQ(driver.Failures().size(), 1u);
    EXPECT_NE(message.find(driver.Failures()[0]), std::string::npos) << message;
    EXPECT_EQ(driver.Records()[0].stepsDone, 1u);
}

// A dialog that ends before its script is through, or a dialog nobody
// planned for, is a fault of the test.
TEST(DialogDriver, UnplannedDialogsAndStepsLeftOverFail)
{
    struct Case {
        const char* what;
        std::vector<DialogPlan> plans;
        const char* failure;
    };
    const Case cases[] = {
        {"steps left", {DialogPlan::Show({guitest::EndWith(wxID_OK), guitest::ClickId(kNextId)})}, "ended before its step"},
        {"no plan", {}, "no plan was made for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LossyDialog dialog(0);
        DialogDriver driver(c.plans);
        const auto failures = FailuresOf([&] { dialog.ShowModal(); });
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
        EXPECT_FALSE(driver.Finished());
    }
}

TEST(DialogDriver, AMessageBoxOpenedFromADialogIsDrivenInTurn)
{
    struct Case {
        DialogStep answer;
        int expected;
    };
    const Case cases[] = {{guitest::PressReturn(), wxYES}, {guitest::EndWith(wxID_NO), wxNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        LossyDialog dialog(0);
        // The first plan drives the LossyDialog and waits for its answer. The message box opened
        // by Ask takes the second plan, whose last step gives the answer.
        DialogDriver driver({DialogPlan::Show({guitest::ClickId(kAskId, [](wxDialog& d) { return Lossy(d).answer != wxID_NONE; }),
                                               guitest::ClickId(wxID_OK)}),
                             DialogPlan::Show({guitest::WaitShown(), guitest::Screenshot("driver-question"), c.answer})});
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        // PressReturn is expected to pick Yes, and EndWith(wxID_NO) arrives as wxNO.
        EXPECT_EQ(dialog.answer, c.expected);
        EXPECT_TRUE(driver.Finished());
        ASSERT_EQ(driver.Shown(), 2u);
        const guitest::DialogRecord& box = driver.Records()[1];
        EXPECT_EQ(box.title, "Question");
        EXPECT_EQ(box.message, "Really?");
        EXPECT_TRUE(box.style & wxYES_NO);
        EXPECT_EQ(box.className, "wxMessageDialog");
        // The Screenshot step must leave its file on disk, named in the record.
        EXPECT_TRUE(std::filesystem::exists(box.shot)) << box.shot;
        EXPECT_EQ(driver.Records()[0].title, "Lossy");
    }
}

TEST(DialogDriver, APlannerAnswersAtOnceAndRecordsWhatWasAsked)
{
    // The planner answers each dialog from its title with no steps, so both message boxes end at
    // once.
    DialogDriver driver([](wxDialog& dialog) { return dialog.GetTitle() == "First" ? wxID_YES : wxID_NO; });
    EXPECT_EQ(wxMessageBox("One", "First", wxYES_NO), wxYES);
    EXPECT_EQ(wxMessageBox("Two", "Second", wxYES_NO | wxCANCEL), wxNO);
    ASSERT_EQ(driver.Shown(), 2u);
    // The record keeps the wxID_ value chosen, while wxMessageBox returned the matching wxYES.
    EXPECT_EQ(driver.Records()[0].answer, wxID_YES);
    EXPECT_EQ(driver.Records()[1].message, "Two");
    EXPECT_TRUE(driver.Records()[1].style & wxCANCEL);
    EXPECT_TRUE(driver.Finished());
}

} // namespace

// The batch's own dialogs and message boxes as the toolkit shows them
// (answered by the window tests' dialog driver instead of a user). Needs a display: run under Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "batch.h"
#include "common/filterdoc.h"
#include "guitest/dialogdriver.h"
#include "support/batchenv.h"

namespace fs = std::filesystem;

namespace {

using guitest::DialogDriver;

class BatchDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!protest::EnsureGuiEngine())
            FAIL() << "needs a display" << " (scripts/install-deps.sh --tests and the build provide it)";
    }
    protest::ScopedConfigHome home;
    protest::RecordingServices services;
    protest::TempDir dir;
};

TEST_F(BatchDialogs, IncompatibleBatchIsAWarningBox)
{
    protest::WriteFile(dir.Path("new.txb"), "Version=1.2\n");
    DialogDriver answerer(wxID_OK);
    BatchDoc batch;
    EXPECT_FALSE(batch.Open(dir.Path("new.txb")));
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message,
              "The batch format of '" + dir.Path("new.txb") + "' is incompatible with this format.");
    EXPECT_EQ(answerer.Records()[0].title, "Tarvex Batch Test - Warning");
    EXPECT_TRUE(answerer.Records()[0].style & wxICON_WARNING);
}

TEST_F(BatchDialogs, QuestionsOfferYesNoAndCancel)
{
    const struct {
        const char* what;
        int answer;
        bool result;
    } cases[] = {{"cancel", wxID_CANCEL, false},
                 {"no", wxID_NO, true},
                 // Buttons the box does not have: no answer of its own, so
                 // nothing is saved and the batch stays open.
                 {"ok", wxID_OK, false},
                 {"help", wxID_HELP, false}};
    for (const auto& c : cases) {
        DialogDriver answerer(c.answer);
        BatchDoc batch;
        batch.SetBatchMode(true);
        batch.Modify(true);
        EXPECT_EQ(batch.AskSaveChanges(), c.result) << c.what;
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].title, "Tarvex Batch Test");
        const long expected = wxYES_NO | wxCANCEL | wxICON_QUESTION;
        EXPECT_EQ(answerer.Records()[0].style & expected, expected) << c.what;
    }
}

// The chosen name's treatment is covered without a display; GTK's file
// chooser gives no path back unless it was really shown.
TEST_F(BatchDialogs, CancelledSaveDialogSavesNothing)
{
    wxString wildcard;
    DialogDriver answerer([&](wxDialog& dialog) {
        if (auto* files = dynamic_cast<wxFileDialog*>(&dialog))
            wildcard = files->GetWildcard();
        return wxID_CANCEL;
    });
    BatchDoc batch;
    batch.SetBatchMode(true);
    batch.Modify(true);
    EXPECT_FALSE(batch.SaveAs());
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message, "Save Batch As");
    EXPECT_EQ(wildcard, BatchDoc::GetFileWildcard());
    EXPECT_TRUE(answerer.Records()[0].style & wxFD_SAVE);
    EXPECT_TRUE(answerer.Records()[0].style & wxFD_OVERWRITE_PROMPT);
    EXPECT_TRUE(fs::is_empty(dir.Root()));
    EXPECT_TRUE(batch.IsModified());
    EXPECT_TRUE(services.recentBatches.empty());
}

}  // namespace

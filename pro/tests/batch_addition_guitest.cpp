// Images joining a batch of the running application: the rows that are
// appended and selected, the summary of what was not added, a cancelled
// addition that leaves everything as it was, dropped folders, and the
// folder that "Add Folder..." remembers.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include <wx/dirdlg.h>
#include <wx/dnd.h>
#include <wx/ffile.h>
#include <wx/listbox.h>

#include "basalt/settings.h"
#include "common/globalprogress.h"
#include "controls/batchaddition.h"
#include "docmanager.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace {

// A progress whose dialog is there from the first update and reports a
// cancel once it was updated the given number of times.
class CancellingProgress {
public:
    explicit CancellingProgress(int updatesBeforeCancel)
    {
        GlobalProgress::SetStopwatchFactory([] { return std::make_unique<LateClock>(); });
        GlobalProgress::SetDialogFactory([updatesBeforeCancel](const wxString&, const wxString&, int, bool) {
            return std::make_unique<Dialog>(updatesBeforeCancel);
        });
    }
    ~CancellingProgress()
    {
        GlobalProgress::SetStopwatchFactory(nullptr);
        GlobalProgress::SetDialogFactory(nullptr);
    }

private:
    // Every reading is two seconds after the last.
    class LateClock : public GlobalProgress::Stopwatch {
    public:
        int64_t TimeMs() const override { return m_time += 2000; }

    private:
        mutable int64_t m_time = 0;
    };
    class Dialog : public GlobalProgress::Dialog {
    public:
        explicit Dialog(int left) : m_left(left) {}
        bool Update(int, const wxString&) override { return Step(); }
        bool Pulse(const wxString&) override { return Step(); }
        bool WasCancelled() const override { return m_left < 0; }

    private:
        bool Step() { return --m_left >= 0; }
        int m_left;
    };
};

struct BatchAddition : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    apprun::AppRun run;
    std::vector<std::string> photos;

    void SetUp() override
    {
        photos = protest::MakeSmallPhotos(dir.Path("photos"), 5, {"jpg", "png"}, 120, 90);
        if (photos.empty())
            FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
        ASSERT_TRUE(run.Start());
        run.App().NewBatch();
        ASSERT_TRUE(run.App().IsBatchMode());
    }

    wxArrayString Paths(std::initializer_list<size_t> indexes) const
    {
        wxArrayString paths;
        for (size_t i : indexes)
            paths.push_back(wxString::FromUTF8(photos[i]));
        return paths;
    }
    wxString NotAnImage(const std::string& name) const
    {
        const wxString path = dir.Path(name);
        wxFFile(path, "w").Write("only text");
        return path;
    }
    size_t Documents() const { return run.App().GetDocManager()->GetDocuments().GetCount(); }
};

TEST_F(BatchAddition, ImagesAreAppendedAndExactlyTheNewRowsSelected)
{
    guitest::DialogDriver answerer(wxID_OK);
    run.BatchView()->AddFilesAndShowAdditionResults(Paths({0, 1}));
    ASSERT_EQ(run.List()->GetItemCount(), 2);
    run.BatchView()->AddFilesAndShowAdditionResults(Paths({2, 3, 4}));
    ASSERT_EQ(run.List()->GetItemCount(), 5);
    EXPECT_EQ(run.SelectedRows(), (std::vector<long>{2, 3, 4}));
    EXPECT_TRUE(answerer.Records().empty());
    // Rows and jobs in one order; the document takes the selection at idle time.
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(run.List()->GetJob(row), run.Batch()->GetJobs().Get(size_t(row)));
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Batch()->GetSelectedCount() == 3; }));
    EXPECT_EQ(run.Batch()->GetSelectedDoc(0), run.Batch()->GetJobs().Get(2));
    EXPECT_TRUE(run.Batch()->IsModified());
}

TEST_F(BatchAddition, FilesThatAreNoImagesAreListedInTheSummary)
{
    wxArrayString paths = Paths({0, 1});
    const wxString text = NotAnImage("notes.jpg");
    paths.Insert(text, 1);
    std::vector<wxArrayString> added, notAdded;
    guitest::DialogDriver answerer([&](wxDialog& dialog) {
        if (auto* results = dynamic_cast<BatchAdditionResultsDialog*>(&dialog)) {
            added.push_back(results->GetAddedList()->GetStrings());
            notAdded.push_back(results->GetNotAddedList()->GetStrings());
            EXPECT_TRUE(results->GetNotAddedList()->IsShown());
        }
        return int(wxID_OK);
    });
    run.BatchView()->AddFilesAndShowAdditionResults(paths);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "Batch Addition Results");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], Paths({0, 1}));
    EXPECT_EQ(notAdded[0], wxArrayString(1, &text));
    EXPECT_EQ(run.List()->GetItemCount(), 2);
    EXPECT_EQ(run.SelectedRows(), (std::vector<long>{0, 1}));
}

TEST_F(BatchAddition, OnlyFilesThatAreNoImagesGiveAWarningAndChangeNothing)
{
    run.BatchView()->AddFilesAndShowAdditionResults(Paths({0}));
    guitest::DialogDriver answerer(wxID_OK);
    const size_t documents = Documents();
    wxArrayString paths;
    paths.push_back(NotAnImage("a.txt"));
    paths.push_back(NotAnImage("b.png"));
    run.BatchView()->AddFilesAndShowAdditionResults(paths);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message,
              "None of the files have been added to the batch (Not an image or unsupported format).");
    EXPECT_EQ(run.List()->GetItemCount(), 1);
    EXPECT_EQ(run.SelectedRows(), std::vector<long>{0});
    EXPECT_EQ(Documents(), documents);
}

TEST_F(BatchAddition, ACancelledAdditionAddsNothingAndKeepsNoJobOpen)
{
    run.BatchView()->AddFilesAndShowAdditionResults(Paths({0}));
    const size_t documents = Documents();
    const bool modified = run.Batch()->IsModified();
    guitest::DialogDriver answerer(wxID_OK);
    {
        CancellingProgress cancel(2);
        BeginProgress("Adding images...", true);
        run.BatchView()->AddFilesAndShowAdditionResults(Paths({1, 2, 3, 4}));
        EndProgress();
    }
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(run.List()->GetItemCount(), 1);
    EXPECT_EQ(run.Batch()->GetJobCount(), 1u);
    EXPECT_EQ(run.Batch()->IsModified(), modified);
    // The jobs made before the cancel are gone too.
    EXPECT_EQ(Documents(), documents);
}

// A folder as users leave them: a text file, a sub-folder, a link back to
// the folder itself.
struct FolderAddition : BatchAddition {
    wxString folder;
    void SetUp() override
    {
        BatchAddition::SetUp();
        if (IsSkipped())
            return;
        folder = dir.Path("photos");
        ASSERT_TRUE(wxMkdir(folder + "/sub"));
        wxFFile(folder + "/0-notes.txt", "w").Write("notes");
        ASSERT_TRUE(wxRenameFile(wxString::FromUTF8(photos[4]), folder + "/sub/deep.jpg"));
        ASSERT_EQ(::symlink(folder.fn_str(), (folder + "/sub/loop").fn_str()), 0);
    }
    // Answers the folder dialog, once it shows the folder it opens in, with
    // the chosen folder (none: cancelled); startedIn gets the folder it
    // showed.
    guitest::DialogDriver::Planner ChooseFolder(const wxString& chosen, const wxString& opensIn, wxString* startedIn)
    {
        return [chosen, opensIn, startedIn](wxDialog& dialog) {
            if (!dynamic_cast<wxDirDialog*>(&dialog))
                return guitest::DialogPlan(wxID_OK);
            if (chosen.empty())
                return apprun::CancelFolderDialog(opensIn, startedIn);
            return apprun::AnswerFolderDialog(chosen, opensIn, startedIn);
        };
    }
};

TEST_F(FolderAddition, ADroppedFolderAddsEveryImageInItAndItsSubFoldersOnce)
{
    guitest::DialogDriver answerer(wxID_OK);
    // Dropped on the batch list.
    auto* target = dynamic_cast<wxFileDropTarget*>(run.List()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->OnDropFiles(10, 10, wxArrayString(1, &folder)));
    const wxString expected[] = {folder + "/photo0.jpg", folder + "/photo1.png", folder + "/photo2.jpg",
                                 folder + "/photo3.png", folder + "/sub/deep.jpg"};
    ASSERT_EQ(run.List()->GetItemCount(), 5);
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(run.List()->GetJob(row)->GetFilename(), expected[row]);
    EXPECT_TRUE(answerer.Records().empty());

    // Cancelling the scan adds nothing.
    CancellingProgress cancel(1);
    run.App().OpenDroppedPaths(wxArrayString(1, &folder));
    EXPECT_EQ(run.List()->GetItemCount(), 5);
}

TEST_F(FolderAddition, AddFolderRemembersTheFolderAcrossUsesAndRuns)
{
    const wxString empty = dir.Path("empty");
    ASSERT_TRUE(wxMkdir(empty));
    wxString startedIn = "unset";
    {
        guitest::DialogDriver answerer(ChooseFolder(empty, wxGetCwd(), &startedIn));
        run.BatchView()->AddFolder();
        // No folder remembered yet: the working folder, as the file
        // dialogs; the desktop dialog left to itself would open on its
        // recent places and lose the first keys typed into it.
        EXPECT_EQ(startedIn, wxGetCwd());
        // Nothing found, nothing to report.
        EXPECT_EQ(answerer.Records().size(), 1u);
    }
    {
        guitest::DialogDriver answerer(ChooseFolder(folder, empty, &startedIn));
        run.BatchView()->AddFolder();
        EXPECT_EQ(startedIn, empty);
        // Without sub-folders: the four photos; the text file is no image
        // and never offered, so no summary.
        EXPECT_EQ(run.List()->GetItemCount(), 4);
        EXPECT_EQ(answerer.Records().size(), 1u);
    }
    basalt::string stored;
    ASSERT_TRUE(basalt::ReadProductString("BatchAddDirLocation", stored, ""));
    EXPECT_EQ(wxString::FromUTF8(stored.c_str()), folder);

    run.Stop();
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    const wxString sub = folder + "/sub";
    guitest::DialogDriver answerer(ChooseFolder(sub, folder, &startedIn));
    run.BatchView()->AddFolder();
    EXPECT_EQ(startedIn, folder);
    EXPECT_EQ(run.List()->GetItemCount(), 1);

    // A remembered folder that is gone: its nearest parent that is left.
    std::filesystem::remove_all(sub.utf8_string());
    guitest::DialogDriver again(ChooseFolder(wxString(), folder, &startedIn));
    startedIn = "unset";
    run.BatchView()->AddFolder();
    EXPECT_EQ(startedIn.utf8_string(), folder.utf8_string());
}

} // namespace

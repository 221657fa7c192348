// The order of a save run: the items in list order (or the one job of a
// single save), the failed items by position, and the reload of jobs whose
// source a result wrote over.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <wx/filename.h>

#include "batch.h"
#include "common/filterdoc.h"
#include "savesequence.h"
#include "support/batchenv.h"

namespace fs = std::filesystem;
using protest::ScriptedBatch;

namespace {

// Checks the order in which SaveSequence hands out a batch's jobs and what it records about each
// one. SetUp makes three small PNG photographs and adds a job for each to a ScriptedBatch in turn,
// so jobs[i] sits at list position i, and it fails the test when the photographs cannot be made.
// Walk drives a sequence the way a save run does: StartNext, GetCurrentJob, FinishItem(true),
// until StartNext returns false. Each test builds its sequence over a batch, the single flag
// choosing between the whole list and one job.
class Sequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        protest::EnsureEngine();
        // Three 64 by 48 photographs, so later width checks can tell the original from a 32-pixel
        // replacement.
        photos = protest::MakeSmallPhotos(dir.Path("src"), 3, {"png"}, 64, 48);
        if (photos.size() != 3)
            FAIL() << "no photographs or no converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
        for (const std::string& photo : photos) {
            FilterDoc* job = batch.CreateJob(photo, "");
            ASSERT_NE(job, nullptr);
            batch.AddJob(job, false);
            jobs.push_back(job);
        }
    }
    // The jobs in the order the sequence starts them.
    static std::vector<FilterDoc*> Walk(SaveSequence& sequence)
    {
        std::vector<FilterDoc*> started;
        while (sequence.StartNext()) {
            started.push_back(sequence.GetCurrentJob());
            sequence.FinishItem(true);
        }
        return started;
    }

    // Members are destroyed in reverse order, so the batch and its jobs go before the temporary
    // folder and the config home they use.
    protest::ScopedConfigHome home;
    protest::RecordingServices services;
    protest::TempDir dir;
    std::vector<std::string> photos;
    ScriptedBatch batch;
    std::vector<FilterDoc*> jobs;
};

TEST_F(Sequence, ItemsComeInListOrderOrAsTheSingleJob)
{
    // Each case gives the single flag, the selected list positions and the positions expected from
    // Walk.
    const struct {
        bool single;
        std::vector<int> selected;
        std::vector<int> expected;
    } cases[] = {
        {false, {}, {0, 1, 2}},
        {false, {2}, {0, 1, 2}},  // a batch run ignores the selection
        {true, {}, {0}},          // nothing selected: the first job
        {true, {2}, {2}},
        {true, {1, 2}, {0}},      // not exactly one selected: the first job
    };
    for (const auto& c : cases) {
        auto* list = new basalt::DynList<FilterDoc>;
        for (int i : c.selected)
            list->Add(jobs[i]);
        batch.SetSelectedDocs(list);
        SaveSequence sequence(&batch, c.single);
        EXPECT_EQ(sequence.GetItemCount(), c.expected.size());
        // Before the first StartNext no job is current.
        EXPECT_EQ(sequence.GetCurrentJob(), nullptr);
        std::vector<FilterDoc*> expected;
        for (int i : c.expected)
            expected.push_back(jobs[i]);
        EXPECT_EQ(Walk(sequence), expected) << "single " << c.single;
        EXPECT_EQ(sequence.GetStartedCount(), c.expected.size());
        EXPECT_FALSE(sequence.StartNext()) << "the end stays the end";
        EXPECT_EQ(sequence.GetCurrentJob(), expected.back()) << "the last item stays current";
        EXPECT_TRUE(sequence.GetFailedItems().empty());
    }
    batch.SetSelectedDocs(nullptr);

    // A batch with no jobs gives a batch run no items, but a single save still has its one item;
    // with no job behind it, that item is recorded as failed at position 0 as soon as it starts.
    ScriptedBatch empty;
    SaveSequence none(&empty, false);
    EXPECT_EQ(none.GetItemCount(), 0u);
    EXPECT_FALSE(none.StartNext());
    SaveSequence noJob(&empty, true);
    ASSERT_TRUE(noJob.StartNext()) << "the single save has its one item";
    EXPECT_EQ(noJob.GetCurrentJob(), nullptr);
    EXPECT_EQ(noJob.GetFailedItems(), std::vector<size_t>{0}) << "an item without a job fails at once";
    EXPECT_FALSE(noJob.StartNext());
}

TEST_F(Sequence, FailedItemsAreKeptByPosition)
{
    SaveSequence sequence(&batch, false);
    // A FinishItem before any StartNext is ignored.
    sequence.FinishItem(false);
    EXPECT_TRUE(sequence.GetFailedItems().empty()) << "nothing started, nothing failed";
    // Outcomes fail, succeed, fail, so the failed positions are 0 and 2.
    const bool outcomes[] = {false, true, false};
    for (bool ok : outcomes) {
        ASSERT_TRUE(sequence.StartNext());
        sequence.FinishItem(ok);
    }
    EXPECT_FALSE(sequence.StartNext());
    EXPECT_EQ(sequence.GetFailedItems(), (std::vector<size_t>{0, 2}));
}

TEST_F(Sequence, ItemsWrittenFromADamagedSourceKeepTheirDamage)
{
    SaveSequence sequence(&batch, false);
    const struct {
        bool succeeded;
        std::string damage;
    } outcomes[] = {{true, "File truncated at byte 5120"}, {true, ""}, {false, "Read Error"}};
    for (const auto& o : outcomes) {
        ASSERT_TRUE(sequence.StartNext());
        sequence.FinishItem(o.succeeded, false, o.damage);
    }
    using Damaged = std::vector<std::pair<size_t, std::string>>;
    EXPECT_EQ(sequence.GetDamagedItems(), (Damaged{{0, "File truncated at byte 5120"}}));
    EXPECT_EQ(sequence.GetFailedItems(), (std::vector<size_t>{2}));
}

TEST_F(Sequence, JobsOfASourceWrittenOverAreReloadedBeforeTheNextItem)
{
    // The first job's result goes to the second job's source. Only a result
    // that wrote over an existing file makes the sources be read again.
    const std::vector<std::string> smaller = protest::MakeSmallPhotos(dir.Path("smaller"), 1, {"png"}, 32, 24);
    ASSERT_EQ(smaller.size(), 1u);
    const struct {
        bool outputExisted;
        int secondWidth;
    } cases[] = {{true, 32}, {false, 64}};
    for (const auto& c : cases) {
        const std::string target = dir.Path(c.outputExisted ? "shared.png" : "fresh.png");
        // The second job's source starts as a 64-pixel copy of photo 1.
        fs::copy_file(photos[1], target, fs::copy_options::overwrite_existing);
        ScriptedBatch run;
        FilterDoc* first = run.CreateJob(photos[0], "");
        FilterDoc* second = run.CreateJob(target, "");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        run.AddJob(first, false);
        run.AddJob(second, false);
        first->SetOutputFileName(wxFileName(target));
        // Removing the target before the sequence is built makes the first job's output a new
        // file.
        if (!c.outputExisted)
            fs::remove(target);

        SaveSequence sequence(&run, false);
        ASSERT_TRUE(sequence.StartNext());
        ASSERT_EQ(sequence.GetCurrentJob(), first);
        // Copying the smaller photo over the target stands for the first job's save.
        fs::copy_file(smaller[0], target, fs::copy_options::overwrite_existing);  // the save
        sequence.FinishItem(true);
        ASSERT_TRUE(sequence.StartNext());
        EXPECT_EQ(sequence.GetCurrentJob(), second);
        EXPECT_EQ(second->GetJobImageInfo().GetWidth(), c.secondWidth) << "existed " << c.outputExisted;
    }
}

}  // namespace

// The batch document: jobs in and out of batch files, the messages for what
// cannot be read, saving under a chosen name, the questions to the user,
// the current image and the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include <wx/docview.h>
#include <wx/filefn.h>

#include "basalt/settings.h"
#include "batch.h"
#include "batchfile.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/imagetransform.h"
#include "basalt/sizeunits.h"
#include "support/batchenv.h"

namespace fs = std::filesystem;
using protest::ReadFile;
using protest::ScriptedBatch;
using protest::WriteFile;

namespace {

// Each test gets its own configuration home, recorded application services and scratch folder.
// SetUp fills the shared list of sample photographs before the test body runs.
class Batch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image engine must be ready before any job is created from a photograph; every
        // CreateJob call below depends on it.
        protest::EnsureEngine();
        // Made once for the whole program; no test changes them.
        static protest::TempDir sources;
        // Function-local statics are built once, so the six photographs are made on the first
        // SetUp and reused by every later test. The four extensions cycle over them, and each is
        // 64 by 48 pixels, the size later tests compute expected output sizes from. Tests copy
        // these files and never change them.
        static const std::vector<std::string> made =
            protest::MakeSmallPhotos(sources.Path("src"), 6, {"jpg", "png", "tif", "bmp"}, 64, 48);
        photos = made;
        // An empty list means the photographs could not be made. FAIL ends SetUp here, so no test
        // body indexes into an empty vector.
        if (photos.empty())
            FAIL() << "no photographs or no converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    }
    // Every name resolves inside this test's scratch folder, so no test writes outside it.
    std::string Path(const std::string& name) const { return dir.Path(name); }
    // A batch file with the given root lines and item command lines.
    std::string WriteBatch(const std::string& name, const std::string& root,
                           const std::vector<std::pair<int, std::string>>& items)
    {
        // The root lines come first, then one "[Items/ItemN]" group with a single Cmd line per
        // pair, in the order given. Numbers need not be consecutive, which lets tests write gaps
        // or out-of-order groups; for example {{3, "-i x"}} appends "[Items/Item3]\nCmd=-i x\n".
        std::string text = root;
        for (const auto& [number, command] : items)
            text += "[Items/Item" + std::to_string(number) + "]\nCmd=" + command + "\n";
        // Any earlier file of the same name is written over, so a loop can reuse one name for
        // every case.
        WriteFile(Path(name), text);
        return Path(name);
    }
    // Counts the documents held by the toolkit's document manager, which tests use to prove that
    // jobs were closed; with no manager nothing is open, so the count is zero.
    static size_t OpenJobDocuments()
    {
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        return manager ? manager->GetDocuments().GetCount() : 0;
    }

    // Gives each test a configuration store of its own, so a remembered setting such as the output
    // format starts fresh in every test.
    protest::ScopedConfigHome home;
    // Collects what the batch hands to the application: recent batches, open errors, title updates
    // and the method currently shown.
    protest::RecordingServices services;
    protest::TempDir dir;
    // A per-test copy of the shared photograph paths, in the order they were made.
    std::vector<std::string> photos;
};

// Gives a job of the batch a distinct method, settings, size and transform.
void Vary(FilterDoc* job, int i)
{
    // Six methods picked by i % 6, so each of the six photographs in the round-trip test gets a
    // different one.
    const char* methods[] = {"lanczos", "bicubic", "mitchell", "lattix", "nn", "bell"};
    job->SetMethodByIndex(protest::MethodIndex(methods[i % 6]));
    Filter* method = job->GetMethod();
    // Only parameter rows are moved to their minimum, which takes them off their defaults so that
    // a round trip that lost them would show; rows of other kinds keep their values.
    for (int row = 0; row < method->GetValueCount(); ++row)
        if (method->GetSettingInfo(row)->kind == FSI_PARAMETER)
            method->SetValue(row, method->GetSettingInfo(row)->minimum);
    // Odd indices set a pixel width of 100 + i and even ones a percentage height of 150 + 10 * i;
    // for example i = 3 gives a 103-pixel width and i = 4 a 190 percent height.
    if (i % 2)
        job->SetWidth(SU_PIXELS, 100 + i);
    else
        job->SetHeight(SU_PERCENT, 150 + 10 * i);
    txImageTransform& transform = job->GetImage().GetTransform();
    // The crop applies to i = 1 and i = 4. Flip is on for even i, and rotation steps through 0,
    // 90, 180 and 270 degrees, so i = 1 gives a crop, no flip and 90 degrees.
    if (i % 3 == 1)
        transform.SetCropRectFromString("0.1;0.2;0.5;0.25");
    transform.SetFlipAndRotation(i % 2 == 0, 90.0 * (i % 4));
    // As the size panel shows them.
    job->AdaptSizeUnits();
}

// The same source, method with the same values, transform and output size.
void ExpectSameJob(FilterDoc* copy, FilterDoc* original, BatchDoc* owner)
{
    // The original's filename labels every failure message below.
    const wxString what = original->GetFilename();
    EXPECT_EQ(copy->GetFilename(), what);
    EXPECT_EQ(copy->GetOutputFilePath(), what) << "the source, until the batch runs";
    // The copy must belong to the batch that opened the file, not to the one that wrote it.
    EXPECT_EQ(copy->GetOwner(), owner);
    ASSERT_NE(copy->GetMethod(), nullptr);
    EXPECT_EQ(copy->GetMethod()->GetCode(), original->GetMethod()->GetCode()) << what;
    // Matching codes alone are not enough: EqualValues compares every setting, so the minimums set
    // by Vary must survive the trip.
    EXPECT_TRUE(copy->GetMethod()->EqualValues(*original->GetMethod())) << what;
    // The transforms are compared through their hashes, which cover crop, flip and rotation in one
    // value.
    EXPECT_EQ(copy->GetImage().GetTransform().ComputeHash(), original->GetImage().GetTransform().ComputeHash())
        << what;
    // Output size is compared as computed pixels rather than as stored unit and value, so the jobs
    // match if they produce the same pixels however the size is kept.
    unsigned width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
    copy->GetOutputPixelDimensions(width, height);
    original->GetOutputPixelDimensions(expectedWidth, expectedHeight);
    EXPECT_EQ(width, expectedWidth) << what;
    EXPECT_EQ(height, expectedHeight) << what;
    // Resolution only has to agree within a thousandth of a dot per inch, which allows for
    // rounding through the text file.
    double resolution = 0, expectedResolution = 0;
    copy->GetOutputResolution(&resolution, SU_DPI);
    original->GetOutputResolution(&expectedResolution, SU_DPI);
    EXPECT_NEAR(resolution, expectedResolution, 1e-3) << what;
}

TEST_F(Batch, SavedBatchOpensToTheSameJobs)
{
    // The scripted batch takes its dialog answers from saveAnswer and questionAnswer, and it
    // records questions, their icons, warnings and the number of save dialogs, which the tests
    // read back.
    ScriptedBatch batch;
    // Batch mode makes this an explicit batch. The AskSaveChanges test shows that a batch outside
    // batch mode never asks and never saves.
    batch.SetBatchMode(true);
    for (size_t i = 0; i < photos.size(); ++i) {
        FilterDoc* job = batch.CreateJob(photos[i], "");
        ASSERT_NE(job, nullptr) << photos[i];
        // Each job gets the variation for its own index, so no two jobs share method, size and
        // transform.
        Vary(job, static_cast<int>(i));
        batch.AddJob(job, true);
    }
    // The output folder holds non-ASCII UTF-8 bytes, a space and brackets. The save must quote and
    // encode it, and the load must give back exactly the same string.
    batch.m_outputFolder = wxString::FromUTF8(Path("out f\xc3\xbcr [1]"));
    batch.m_createSubfolders = true;
    batch.SetOutputFormat("png");
    batch.m_fileExistsAction = kFileExistsUniqueName;
    // Adding jobs and changing settings must have marked the batch changed before the save clears
    // the flag.
    EXPECT_TRUE(batch.IsModified());

    const std::string path = Path("batch.txb");
    // OnSaveDocument writes without any dialog, clears the modified flag and adds the path to the
    // recent batches exactly once.
    ASSERT_TRUE(batch.OnSaveDocument(path));
    EXPECT_FALSE(batch.IsModified());
    EXPECT_EQ(services.recentBatches, std::vector<wxString>{path});

    ScriptedBatch loaded;
    // The file is opened into a fresh batch, so everything checked below came through the file.
    ASSERT_TRUE(loaded.Open(path));
    ASSERT_EQ(loaded.GetJobCount(), batch.GetJobCount());
    // Each loaded job is compared with the job at the same index, so the order of the jobs must
    // also survive.
    for (size_t i = 0; i < batch.GetJobCount(); ++i)
        ExpectSameJob(loaded.GetJobs().Get(i), batch.GetJobs().Get(i), &loaded);
    EXPECT_EQ(loaded.m_outputFolder, batch.m_outputFolder);
    EXPECT_TRUE(loaded.m_createSubfolders);
    EXPECT_EQ(loaded.GetOutputFormat(), "png");
    EXPECT_EQ(loaded.m_fileExistsAction, kFileExistsUniqueName);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetFilename(), path);
    // A batch opened from a file counts as saved, which is what lets the next Save write back to
    // that file.
    EXPECT_TRUE(loaded.GetDocumentSaved());
    EXPECT_TRUE(services.openErrors.empty());

    // An opened batch saves to its own file, and what it writes opens to
    // jobs with the very same command lines: the file is a fixed point.
    loaded.Modify(true);
    // Save on an opened batch goes straight to its own file: no save dialog is counted.
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(loaded.saveDialogs, 0);
    // The bytes of this second save are kept, to compare with a third save made from what they
    // open to.
    const std::string second = ReadFile(path);
    ScriptedBatch again;
    ASSERT_TRUE(again.Open(path));
    ASSERT_EQ(again.GetJobCount(), loaded.GetJobCount());
    for (size_t i = 0; i < loaded.GetJobCount(); ++i) {
        // The command lines are compared as text, and each job is still compared with the very
        // first batch, so two round trips lose nothing.
        EXPECT_EQ(again.GetJobs().Get(i)->BuildCommandLine(), loaded.GetJobs().Get(i)->BuildCommandLine());
        ExpectSameJob(again.GetJobs().Get(i), batch.GetJobs().Get(i), &again);
    }
    // Saved under a new name, the third file must equal the second byte for byte.
    ASSERT_TRUE(again.OnSaveDocument(Path("third.txb")));
    EXPECT_EQ(ReadFile(Path("third.txb")), second);
}

TEST_F(Batch, VersionDecidesWhetherTheBatchOpens)
{
    // Every case has one readable item, so whether the batch opens depends only on its root lines.
    const std::string item = "-i \"" + photos[0] + "\"";
    // Versions 1.0 and 1.1 open. Versions 1.2 and 5 fail with one warning naming the file and no
    // open error. A missing or non-numeric version also fails, but with an open error and no
    // warning.
    const struct {
        const char* root;
        bool opens;
        bool incompatible;
    } cases[] = {
        {"Version=1.1\nPathFormat=unix\n", true, false},
        {"Version=1.0\nPathFormat=unix\n", true, false},
        {"Version=1.2\nPathFormat=unix\n", false, true},
        {"Version=5\nPathFormat=unix\n", false, true},
        {"PathFormat=unix\n", false, false},
        {"Version=one\nPathFormat=unix\n", false, false},
    };
    for (const auto& c : cases) {
        // The same file name is rewritten for each case.
        const std::string path = WriteBatch("v.txb", c.root, {{0, item}});
        // Cleared so that each case counts only its own open error.
        services.openErrors.clear();
        ScriptedBatch batch;
        EXPECT_EQ(batch.Open(path), c.opens) << c.root;
        // A batch that fails to open keeps no jobs, even though its one item was readable.
        EXPECT_EQ(batch.GetJobCount(), c.opens ? 1u : 0u) << c.root;
        if (c.incompatible) {
            EXPECT_EQ(batch.warnings,
                      std::vector<wxString>{"The batch format of '" + path + "' is incompatible with this format."});
        } else {
            EXPECT_TRUE(batch.warnings.empty()) << c.root;
        }
        // A failure that is not an incompatibility gives exactly one open error. For example,
        // "Version=one" neither opens nor is incompatible, so it expects 1, while "Version=1.2" is
        // incompatible and expects 0.
        EXPECT_EQ(services.openErrors.size(), !c.opens && !c.incompatible ? 1u : 0u) << c.root;
    }
    ScriptedBatch batch;
    services.openErrors.clear();
    // A file that does not exist fails with one open error naming its path.
    EXPECT_FALSE(batch.Open(Path("no such batch.txb")));
    EXPECT_EQ(services.openErrors, std::vector<wxString>{Path("no such batch.txb")});
}

TEST_F(Batch, AGapInTheItemNumbersDoesNotEndTheList)
{
    // The groups are written in the order 3, 0, 1, with no group 2, and item 3 names photos[2].
    const std::string path = WriteBatch("gap.txb", "Version=1.1\nPathFormat=unix\n",
                                        {{3, "-i \"" + photos[2] + "\""},
                                         {0, "-i \"" + photos[0] + "\""},
                                         {1, "-i \"" + photos[1] + "\""}});
    ScriptedBatch batch;
    ASSERT_TRUE(batch.Open(path));
    // All three items load: the missing number 2 does not stop the reading after item 1, and the
    // jobs come out in item-number order, so item 3 ends up third.
    ASSERT_EQ(batch.GetJobCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(batch.GetJobs().Get(i)->GetFilename(), photos[i]);
    // A gap in the numbers is not damage, so the batch opens unchanged.
    EXPECT_FALSE(batch.IsModified());
}

TEST_F(Batch, PathFormatOfTheItems)
{
    // The first item of every case names a file that does not exist, so its removal message shows
    // the path after conversion. A batch without PathFormat takes colon-separated classic Mac
    // paths and puts the disk under /Volumes, while "mac" and "unix" both leave a slash path
    // unchanged.
    const struct {
        const char* root;
        const char* input;
        const char* source;
    } cases[] = {
        // Files without a path format come from the classic Mac system.
        {"Version=1.0\n", "Disk:Pictures:a.jpg", "/Volumes/Disk/Pictures/a.jpg"},
        {"Version=1.1\nPathFormat=mac\n", "/pics/a.jpg", "/pics/a.jpg"},
        {"Version=1.1\nPathFormat=unix\n", "/pics/b c.jpg", "/pics/b c.jpg"},
    };
    for (const auto& c : cases) {
        // The second item is a real photograph, so every case opens with one job and the removal
        // message is all that differs.
        const std::string path =
            WriteBatch("p.txb", c.root, {{0, std::string("-i \"") + c.input + "\""}, {1, "-i \"" + photos[0] + "\""}});
        // Made inside the loop, so each case checks only the messages logged by its own open.
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(path));
        EXPECT_TRUE(log.Contains(std::string("Could not open file '") + c.source +
                                 "'. The file has been removed from the batch."))
            << log.Joined();
    }
}

TEST_F(Batch, UnreadableItemsAreReportedAndMarkTheBatchModified)
{
    const std::string good0 = "-i \"" + photos[0] + "\"";
    // The "-m bell" marks the second good item, so that after a save the surviving item can be
    // told apart.
    const std::string good1 = "-i \"" + photos[1] + "\" -m bell";
    const std::string missing = "-i \"" + Path("gone.jpg") + "\"";
    const std::string notAnImage = "-i \"" + Path("notes.jpg") + "\"";
    // This file has an image extension but text inside: it exists, yet it cannot be read as a
    // photograph.
    WriteFile(Path("notes.jpg"), "not a photograph");
    // In every case the two good items surround the bad ones, so exactly two jobs open. The last
    // case lists only the start of each expected message, and it alone expects the summary "There
    // were problems opening the batch." beside its two reports.
    const struct {
        const char* what;
        std::vector<std::pair<int, std::string>> items;
        std::vector<std::string> messages;
        bool problems;
    } cases[] = {
        {"a missing source",
         {{0, good0}, {1, missing}, {2, good1}},
         {"Could not open file '" + Path("gone.jpg") + "'. The file has been removed from the batch."},
         false},
        {"a file that is no image",
         {{0, good0}, {1, notAnImage}, {2, good1}},
         {"Could not open file '" + Path("notes.jpg") + "'. The file has been removed from the batch."},
         false},
        {"a line that does not parse",
         {{0, good0}, {1, "-i"}, {2, good1}},
         {"Could not read the batch item 'Item1' (-i). The item has been removed from the batch."},
         false},
        {"an empty line",
         {{0, good0}, {1, ""}, {2, good1}},
         {"Could not read the batch item 'Item1' (). The item has been removed from the batch."},
         false},
        {"an unknown method and a missing source",
         {{0, good0}, {1, good0 + " -m nosuchmethod"}, {2, good1}, {3, missing}},
         {"Could not read the batch item 'Item1'", "Could not open file '" + Path("gone.jpg") + "'"},
         true},
    };
    for (const auto& c : cases) {
        const std::string path = WriteBatch("u.txb", "Version=1.1\nPathFormat=unix\n", c.items);
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(path)) << c.what;
        ASSERT_EQ(batch.GetJobCount(), 2u) << c.what;
        EXPECT_EQ(batch.GetJobs().Get(0)->GetFilename(), photos[0]) << c.what;
        EXPECT_EQ(batch.GetJobs().Get(1)->GetFilename(), photos[1]) << c.what;
        for (const std::string& m : c.messages)
            EXPECT_EQ(log.Count(m), 1u) << c.what << ": " << m << "\n" << log.Joined();
        EXPECT_EQ(log.Contains("There were problems opening the batch."), c.problems) << c.what;
        // The error count is the number of reports plus the summary, so no other error is logged;
        // for example, the last case expects 2 + 1 = 3.
        EXPECT_EQ(log.errors.size(), c.messages.size() + (c.problems ? 1 : 0)) << log.Joined();
        // Dropping items makes the batch differ from its file, so it opens modified and closing it
        // will offer a save.
        EXPECT_TRUE(batch.IsModified()) << c.what;

        // What was reported is what a save leaves out; the rest stays.
        ASSERT_TRUE(batch.OnSaveDocument(path));
        // The file is read back with the format reader alone, so the check is about what was
        // written, not about what the batch holds.
        BatchFileFormat saved;
        ASSERT_EQ(saved.Read(path), BatchFileFormat::ReadStatus::kRead);
        // The dropped items are gone from the file, and both good ones remain, the second still
        // carrying its "-m bell".
        ASSERT_EQ(saved.items.size(), 2u);
        EXPECT_NE(saved.items[1].command.find("-m bell"), wxString::npos);
    }
}

TEST_F(Batch, DamagedFilesAreReportedAndMarkTheBatchModified)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"" + photos[0] + "\"\n";
    const std::string item1 = "[Items/Item1]\nCmd=-i \"" + photos[1] + "\"\n";
    // The damage message names the batch file.
    const std::string damaged = "Some lines of the batch file '" + Path("d.txb") + "' could not be read.";
    // Builds the message for an item removed by name only; unlike the unreadable-item message of
    // the previous test, it carries no command in parentheses.
    auto dropped = [](const char* name) {
        return std::string("Could not read the batch item '") + name + "'. The item has been removed from the batch.";
    };
    // The NUL case builds its string with an explicit length of 23, the count of bytes up to and
    // including the quote after "-i ", because a plain literal would end at the NUL. In every case
    // item 0 survives; a bad header or a missing Cmd drops the named item, while a bare garbage
    // line costs no item.
    const struct {
        const char* what;
        std::string body;
        size_t jobs;
        std::vector<std::string> messages;
    } cases[] = {
        // The misspelt key is a line the reader does not know.
        {"an item without its line", item0 + "[Items/Item1]\nCommand=-i \"" + photos[1] + "\"\n", 1,
         {damaged, dropped("Item1")}},
        {"a line without a value", item0 + "garbage\n" + item1, 2, {damaged}},
        // A damaged header drops its own item, named, and nothing else.
        {"an unclosed group", item0 + "[Items/Item2\n" + item1, 2, {damaged, dropped("Item2")}},
        {"a NUL inside a group header", item0 + std::string("[\0Items/Item1]\nCmd=-i \"", 23) + photos[1] + "\"\n",
         1, {damaged, dropped("Item1")}},
    };
    for (const auto& c : cases) {
        WriteFile(Path("d.txb"), "Version=1.1\nPathFormat=unix\n" + c.body);
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(Path("d.txb"))) << c.what;
        EXPECT_EQ(batch.GetJobCount(), c.jobs) << c.what;
        EXPECT_EQ(batch.GetJobs().Get(0)->GetFilename(), photos[0]) << c.what;
        // The messages are compared as a whole list, so order matters: the damage message comes
        // before the item report.
        EXPECT_EQ(log.errors, c.messages) << c.what;
        EXPECT_TRUE(batch.IsModified()) << c.what;
    }
}

// A section the reader does not know is a damaged line and said so, like a
// line the parser cannot use; the items around it open.
TEST_F(Batch, DamagedSectionHeadersAreReportedAsDamagedLines)
{
    const std::string item0 = "[Items/Item0]\nCmd=-i \"" + photos[0] + "\"\n";
    const std::string item1 = "[Items/Item1]\nCmd=-i \"" + photos[1] + "\"\n";
    const std::string damaged = "Some lines of the batch file '" + Path("d.txb") + "' could not be read.";
    // Each header is misnamed: a raw byte inside the name, a misspelt section, a negative number,
    // or a number with a hexadecimal prefix.
    const char* headers[] = {
        "[Items/Item\xB0" "0]",  // a raw byte inside the name
        "[Ivems/Item2]",
        "[Items/Item-1]",
        "[Items/Item0x10]",
    };
    for (const char* header : headers) {
        // The bad header sits between items 0 and 1 and has a Cmd line for photos[2], which must
        // not become a job.
        WriteFile(Path("d.txb"), "Version=1.1\nPathFormat=unix\n" + item0 + header + "\nCmd=-i \"" + photos[2] +
                                     "\"\n" + item1);
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(Path("d.txb"))) << header;
        ASSERT_EQ(batch.GetJobCount(), 2u) << header;
        EXPECT_EQ(batch.GetJobs().Get(0)->GetFilename(), photos[0]) << header;
        EXPECT_EQ(batch.GetJobs().Get(1)->GetFilename(), photos[1]) << header;
        // Only the damaged line is reported. Unlike the unclosed header of the previous test, no
        // item is named as dropped.
        EXPECT_EQ(log.errors, std::vector<std::string>{damaged}) << header;
        EXPECT_TRUE(batch.IsModified()) << header;
    }
}

// A carriage return inside an item's line ends it, as the configuration
// reader ends it: the command before it opens, and what follows (a line
// without a key, a header named again) is a damaged line. A quoted value
// with another quote inside is damaged too. The batch opens with its
// readable items and the usual reports, and the toolkit never fails an
// assertion on the way. Other control bytes are a path's own: that item
// opens.
TEST_F(Batch, ControlBytesInItemLinesGiveTheUsualReports)
{
    // A copy of a photograph whose name holds control bytes other than carriage return; the item
    // naming it must open.
    const std::string controlled = Path("photo\x01\x02\x1b\x1f.jpg");
    fs::copy_file(photos[0], controlled);
    const std::string item0 = "[Items/Item0]\nCmd=-i \"" + photos[0] + "\"\n";
    std::string body = "Version=1.1\nPathFormat=unix\n" + item0;
    // The carriage return ends the Cmd value after the quoted path, which leaves "=-m bell" as a
    // line without a key. That line is damage, but item 1 still opens.
    body += "[Items/Item1]\nCmd=-i \"" + photos[1] + "\"\r=-m bell\n";
    // Here the text after the carriage return repeats item 2's own header, and item 2 still opens.
    body += "[Items/Item2]\nCmd=-i \"" + photos[2] + "\"\r[Items/Item2]\n";
    // A value that starts with a quote and has another quote inside is an unreadable item,
    // reported by name.
    body += "[Items/Item3]\nCmd=\"-i\" \"" + photos[3] + "\" -w 40\n";
    body += "[Items/Item4]\nCmd=-i \"" + controlled + "\"\n";
    // A value with a leading space, a quoted string with escaped quotes inside, and a trailing
    // space is also reported as unreadable.
    body += "[Items/Item5]\nCmd= \"-i \\\"" + photos[0] + "\\\"\" \n";
    WriteFile(Path("d.txb"), body);
    // Records any toolkit assertion failures raised while the batch opens.
    protest::AssertCapture asserts;
    protest::LogCapture log;
    ScriptedBatch batch;
    ASSERT_TRUE(batch.Open(Path("d.txb")));
    // The streamed message calls front() only when the expectation fails, and that happens only
    // when the list is not empty.
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
    ASSERT_EQ(batch.GetJobCount(), 4u);
    // Items 3 and 5 are gone, so the four jobs are items 0, 1, 2 and 4, in that order.
    const std::string opened[] = {photos[0], photos[1], photos[2], controlled};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(batch.GetJobs().Get(i)->GetFilename(), opened[i]);
    // Two damaged lines still give a single damage report for the file.
    EXPECT_EQ(log.Count("Some lines of the batch file '" + Path("d.txb") + "' could not be read."), 1u)
        << log.Joined();
    for (const char* item : {"Item3", "Item5"})
        EXPECT_EQ(log.Count(std::string("Could not read the batch item '") + item + "'"), 1u) << log.Joined();
    // Exactly two item reports in all, and they are the two named just above.
    EXPECT_EQ(log.Count("Could not read the batch item"), 2u) << log.Joined();
    // Four errors in all: one damage report, two item reports and the summary.
    EXPECT_EQ(log.errors.size(), 4u) << log.Joined();
    EXPECT_EQ(log.Count("There were problems opening the batch."), 1u) << log.Joined();
    EXPECT_TRUE(batch.IsModified());
}

// A relative source names a file beside the batch file, wherever the
// program runs from: a file of the same name in the working folder is never
// taken, and only an item whose file is missing beside the batch goes.
TEST_F(Batch, RelativeSourcesAreTakenFromTheBatchFilesFolder)
{
    // Two sibling folders under "batches", so the relative item paths can reach a subfolder and,
    // through "..", a sibling folder.
    const std::string here = Path("batches/here");
    fs::create_directories(here + "/sub");
    fs::create_directories(Path("batches/there"));
    fs::copy_file(photos[0], here + "/a.jpg");
    fs::copy_file(photos[1], here + "/sub/b.png");
    fs::copy_file(photos[2], Path("batches/there/c.tif"));
    // The working folder holds other photos under the same names, and the
    // one that is missing beside the batch.
    const std::string elsewhere = Path("elsewhere");
    // One 32 by 24 photograph in the working folder, renamed and copied so that a.jpg, gone.jpg
    // and sub/b.png exist there as well, each smaller than the 64 by 48 originals.
    const std::vector<std::string> others =
        protest::MakeSmallPhotos(elsewhere, 1, {"jpg"}, 32, 24);
    ASSERT_EQ(others.size(), 1u);
    fs::rename(others[0], elsewhere + "/a.jpg");
    fs::copy_file(elsewhere + "/a.jpg", elsewhere + "/gone.jpg");
    fs::create_directories(elsewhere + "/sub");
    fs::copy_file(elsewhere + "/a.jpg", elsewhere + "/sub/b.png");

    // The items use "./", a bare unquoted relative path and "..", plus gone.jpg, which exists only
    // in the working folder.
    const std::string batchPath = WriteBatch("batches/here/r.txb", "Version=1.1\nPathFormat=unix\n",
                                             {{0, "-i \"./a.jpg\" -w 50%"},
                                              {1, "-i sub/b.png"},
                                              {2, "-i \"../there/c.tif\""},
                                              {3, "-i \"./gone.jpg\""}});
    // The working folder is switched to the look-alike folder only for the duration of the open.
    const wxString working = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(elsewhere)));
    protest::LogCapture log;
    ScriptedBatch batch;
    const bool opened = batch.Open(batchPath);
    // Restored before any ASSERT can return early, so a failing open does not leave later tests in
    // the wrong folder.
    wxSetWorkingDirectory(working);
    ASSERT_TRUE(opened);

    // Three jobs: gone.jpg is dropped even though the working folder has a file of that name.
    ASSERT_EQ(batch.GetJobCount(), 3u) << log.Joined();
    EXPECT_EQ(batch.GetJobs().Get(0)->GetFilename(), here + "/a.jpg");
    EXPECT_EQ(batch.GetJobs().Get(1)->GetFilename(), here + "/sub/b.png");
    EXPECT_EQ(batch.GetJobs().Get(2)->GetFilename(), Path("batches/there/c.tif"));
    // The size is taken from the photo beside the batch (64 wide).
    unsigned width = 0, height = 0;
    batch.GetJobs().Get(0)->GetOutputPixelDimensions(width, height);
    // "-w 50%" of the 64 by 48 photograph beside the batch gives 32 by 24. The 32 by 24 look-alike
    // in the working folder would have given 16 by 12.
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 24u);
    // Only gone.jpg is reported, under the path it resolves to beside the batch.
    EXPECT_EQ(log.errors,
              std::vector<std::string>{"Could not open file '" + here +
                                       "/gone.jpg'. The file has been removed from the batch."});
    EXPECT_TRUE(batch.IsModified());
}

// A NUL byte after an item and a file in UTF-16: every item opens, the NUL
// is reported as damage, and a save keeps every item that was in the file.
TEST_F(Batch, NulBytesAndUtf16FilesOpenWithAllTheirItems)
{
    // Two items, the second marked with "-m bell" so it can be found after a save.
    const std::string body = "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"" + photos[0] +
                             "\"\n[Items/Item1]\nCmd=-i \"" + photos[1] + "\" -m bell\n";
    const size_t secondItem = body.find("[Items/Item1]");
    // A little-endian byte-order mark, then every ASCII byte followed by a zero byte, which gives
    // its two-byte code unit.
    std::string utf16 = "\xFF\xFE";
    for (char c : body)
        utf16 += std::string{c, '\0'};  // the paths are ASCII
    // A NUL inserted just before the second header counts as damage; the UTF-16 file does not.
    const struct {
        const char* what;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"a NUL after the first item", body.substr(0, secondItem) + std::string(1, '\0') + body.substr(secondItem),
         true},
        {"UTF-16 with a byte-order mark", utf16, false},
    };
    const std::string damaged = "Some lines of the batch file '" + Path("d.txb") + "' could not be read.";
    for (const auto& c : cases) {
        WriteFile(Path("d.txb"), c.bytes);
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(Path("d.txb"))) << c.what;
        ASSERT_EQ(batch.GetJobCount(), 2u) << c.what;
        // The second item opens in both cases, so the NUL costs no item.
        EXPECT_EQ(batch.GetJobs().Get(1)->GetFilename(), photos[1]) << c.what;
        EXPECT_EQ(log.errors, c.damaged ? std::vector<std::string>{damaged} : std::vector<std::string>{}) << c.what;
        // Only damage marks the batch changed; the UTF-16 file opens unchanged.
        EXPECT_EQ(batch.IsModified(), c.damaged) << c.what;

        // Saved over the file it was opened from.
        ASSERT_TRUE(batch.OnSaveDocument(Path("d.txb"))) << c.what;
        BatchFileFormat saved;
        ASSERT_EQ(saved.Read(Path("d.txb")), BatchFileFormat::ReadStatus::kRead) << c.what;
        ASSERT_EQ(saved.items.size(), 2u) << c.what;
        EXPECT_NE(saved.items[1].command.find("-m bell"), wxString::npos) << c.what;
        // The save writes clean lines, so reading the file again finds no damage, whether the
        // source held a NUL or was UTF-16.
        EXPECT_FALSE(saved.damagedLines) << c.what;
    }
}

// A sequence that only looks like a character of UTF-8 (an overlong form,
// a value past U+10FFFF) in a UTF-8 batch is damage, told;
// what follows it stays in its line, and a save writes that line whole.
TEST_F(Batch, ASequenceThatOnlyLooksLikeUtf8IsDamageThatASaveKeeps)
{
    // A folder name with UTF-8 multibyte bytes, so the item line carries real UTF-8, and the
    // source path must come back equal to its FromUTF8 form.
    const fs::path folder = fs::path(Path("Malm\xC3\xB6"));
    fs::create_directories(folder);
    const fs::path photo = folder / fs::path(photos[0]).filename();
    fs::copy_file(photos[0], photo);
    const std::string damaged = "Some lines of the batch file '" + Path("d.txb") + "' could not be read.";
    // Each case puts its byte sequence inside the output folder line, followed by "x".
    for (const auto& [what, sequence] : protest::kUtf8Lookalikes) {
        WriteFile(Path("d.txb"), "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"" + photo.string() +
                                     "\"\n[Settings]\nOutput Folder=/out/" + sequence + "x\n");
        protest::LogCapture log;
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(Path("d.txb"))) << what;
        ASSERT_EQ(batch.GetJobCount(), 1u) << what;
        EXPECT_EQ(batch.GetJobs().Get(0)->GetFilename(), wxString::FromUTF8(photo.string())) << what;
        // Only the damage message is logged; the item still opens.
        EXPECT_EQ(log.errors, std::vector<std::string>{damaged}) << what;

        // Saved under a new name, then read back with the format reader alone.
        ASSERT_TRUE(batch.OnSaveDocument(Path("saved.txb"))) << what;
        BatchFileFormat saved;
        ASSERT_EQ(saved.Read(Path("saved.txb")), BatchFileFormat::ReadStatus::kRead) << what;
        // The line has no letter of UTF-8 of its own: it reads as Latin-1,
        // the "x" and no other folder after the sequence.
        EXPECT_EQ(saved.outputFolder.value_or("(none)").utf8_string(),
                  "/out/" + protest::Latin1AsUtf8(sequence) + "x")
            << what;
        // The line is rewritten as valid text, so it reads back with no damage and holds the
        // sequence's bytes taken as Latin-1 characters, between "/out/" and "x".
        EXPECT_FALSE(saved.damagedLines) << what;
    }
}

TEST_F(Batch, FileExistsActionSurvivesASaveAndOnlyExactWordsCount)
{
    // Each of the three actions survives a save and an open.
    for (int action : {kFileExistsSkip, kFileExistsUniqueName, kFileExistsOverwrite}) {
        ScriptedBatch batch;
        batch.m_fileExistsAction = action;
        ASSERT_TRUE(batch.OnSaveDocument(Path("a.txb")));
        ScriptedBatch loaded;
        // Set to -1 first, so an action that was not read from the file fails the comparison.
        loaded.m_fileExistsAction = -1;
        ASSERT_TRUE(loaded.Open(Path("a.txb")));
        EXPECT_EQ(loaded.m_fileExistsAction, action);
    }
    // Only exact words pick an action: "Unique Name" gives 1 and "Overwrite" gives 2, while
    // "Skip", a lowercased word, a misspelt word or a number all give 0.
    const struct {
        const char* word;
        int action;
    } cases[] = {{"Unique Name", 1}, {"Overwrite", 2}, {"Skip", 0}, {"unique name", 0}, {"Overwite", 0}, {"1", 0}};
    for (const auto& c : cases) {
        // No PathFormat line and no items: the file still opens, with only its settings line.
        WriteFile(Path("w.txb"), std::string("Version=1.1\n[Settings]\nFile Exists Action=") + c.word + "\n");
        ScriptedBatch batch;
        ASSERT_TRUE(batch.Open(Path("w.txb")));
        EXPECT_EQ(batch.m_fileExistsAction, c.action) << c.word;
    }
}

// Every file and folder under the folder, with each file's bytes.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    // Maps each path under the folder to its file's bytes, or to "<folder>", so that two snapshots
    // differ when a file is written or changed or a folder appears.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        contents[entry.path().string()] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<folder>";
    return contents;
}

TEST_F(Batch, SaveAsTakesTheChosenNameWithTheBatchExtension)
{
    // An answer without an extension gets ".txb", so "work" becomes work.txb; an answer already
    // ending in ".lxb" or ".txb" keeps its extension; an empty answer means Cancel.
    const struct {
        const char* answer;  // relative to the test folder; empty: cancelled
        const char* saved;   // the file written, or empty
        bool savedBefore = false;     // the batch was open from "a.txb"
        bool folderInTheWay = false;  // the answer names a folder: the save fails
    } cases[] = {
        {"work", "work.txb"},
        {"work.lxb", "work.lxb"},
        {"my batch.txb", "my batch.txb"},
        {"", ""},
        {"", "", true},
        // A save that fails keeps the batch under the name it had, on disk
        // or not yet.
        {"b", "", false, true},
        {"b", "", true, true},
        {"b.txb", "", true, true},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.answer) + (c.savedBefore ? ", saved before" : "") +
                                 (c.folderInTheWay ? ", a folder in the way" : "");
        // &c - cases is the case's index, so each case gets its own folder, from save0 to save7.
        const std::string folder = Path("save" + std::to_string(&c - cases));
        fs::create_directory(folder);
        ScriptedBatch batch;
        batch.SetBatchMode(true);
        // One job, then the save to a.txb if the case asks for it, then a second job, so the batch
        // is always modified when SaveAs is called.
        FilterDoc* job = batch.CreateJob(photos[0], "");
        ASSERT_NE(job, nullptr);
        batch.AddJob(job, true);
        const std::string before = folder + "/a.txb";
        if (c.savedBefore)
            ASSERT_TRUE(batch.OnSaveDocument(wxString::FromUTF8(before))) << what;
        // The file the answer would name: "b" becomes "b.txb" and "b.txb" stays as it is. A
        // non-empty folder made under that name keeps the save from replacing it.
        const std::string blocked = folder + "/" + c.answer + (fs::path(c.answer).has_extension() ? "" : ".txb");
        if (c.folderInTheWay)
            fs::create_directories(blocked + "/in the way");
        // The change a save would keep.
        FilterDoc* second = batch.CreateJob(photos[1], "");
        ASSERT_NE(second, nullptr);
        batch.AddJob(second, true);
        // The name the batch had before SaveAs, which a cancelled or failed SaveAs must leave
        // unchanged.
        const wxString name = batch.GetFilename();
        const auto held = [&] { return Contents(folder); };
        const auto heldBefore = held();
        // An empty answer is how the scripted save dialog gives Cancel.
        batch.saveAnswer = *c.answer ? wxString::FromUTF8(folder + "/" + c.answer) : wxString();
        // Only a save counts: a cancelled dialog must not let a caller go
        // on as though the batch were kept on disk.
        EXPECT_EQ(batch.SaveAs(), *c.saved != '\0') << what;
        // SaveAs shows its dialog exactly once, whatever the answer.
        EXPECT_EQ(batch.saveDialogs, 1);
        if (*c.saved) {
            const std::string expected = folder + "/" + c.saved;
            EXPECT_TRUE(fs::exists(expected)) << what;
            EXPECT_EQ(batch.GetFilename(), expected);
            EXPECT_FALSE(batch.IsModified());
            // The case folder was empty before, so a single entry means nothing but the chosen
            // file was written.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
            continue;
        }
        // Compared with the snapshot taken after the second job was added, so a.txb and the folder
        // in the way must both be left exactly as they were.
        EXPECT_EQ(held(), heldBefore) << what << ": a save that did not happen writes nothing";
        EXPECT_TRUE(batch.IsModified()) << what;
        // The filename, which the title shows, stays the name the batch had before.
        EXPECT_EQ(batch.GetFilename().utf8_string(), name.utf8_string()) << what << ": the title names the batch's own file";
        // The question names the same file as the title ...
        batch.questionAnswer = wxCANCEL;
        // Cancel on the question returns false, and exactly one question is recorded.
        EXPECT_FALSE(batch.AskSaveChanges()) << what;
        ASSERT_EQ(batch.questions.size(), 1u) << what;
        // The question quotes the same name as the title.
        EXPECT_NE(batch.questions[0].Find("'" + name + "'"), wxNOT_FOUND) << batch.questions[0];
        // ... and so does the next Save: a batch saved before goes back to
        // its own file, a new one to the chooser.
        batch.saveAnswer = wxString::FromUTF8(folder + "/c.txb");
        // Save after a SaveAs that did not save: a batch saved before writes back to a.txb without
        // a dialog, while a new one asks again and takes c.txb.
        EXPECT_TRUE(batch.Save()) << what;
        const std::string written = c.savedBefore ? before : folder + "/c.txb";
        // For the "b" case without an earlier save, SaveAs showed one dialog and Save shows
        // another, giving 2.
        EXPECT_EQ(batch.saveDialogs, c.savedBefore ? 1 : 2) << what;
        EXPECT_EQ(batch.GetFilename().utf8_string(), written) << what;
        EXPECT_FALSE(batch.IsModified()) << what;
        BatchFileFormat file;
        ASSERT_EQ(file.Read(wxString::FromUTF8(written)), BatchFileFormat::ReadStatus::kRead) << what;
        // Two items in the file: the job added after the first save reached disk.
        EXPECT_EQ(file.items.size(), 2u) << what << ": the saved file holds the change";
        // The blocking folder and its contents survive every save attempt.
        if (c.folderInTheWay)
            EXPECT_TRUE(fs::is_empty(blocked + "/in the way") && fs::is_directory(blocked)) << what;
    }
}

TEST_F(Batch, AskSaveChangesFollowsTheAnswer)
{
    const std::string saved = Path("saved.txb");
    // What the save dialog of a never saved batch meets: a name, Cancel, or
    // a name where a folder stands that the file cannot replace.
    enum Dialog { kNamed, kCancelled, kFolderInTheWay };
    // The batch outside batch mode and the unchanged batch return true without asking. Only the
    // wxYES answer saves; wxID_NONE, wxID_ANY, wxOK and the button id wxID_YES are other values
    // than the box's own answers, so they cancel.
    const struct {
        const char* what;
        bool batchMode;
        bool modified;
        bool savedBefore;
        int answer;
        bool result;
        bool asked;
        bool written;  // the batch file was (re)written
        Dialog dialog = kNamed;
    } cases[] = {
        {"implicit batch", false, true, false, wxYES, true, false, false},
        {"unchanged batch", true, false, true, wxYES, true, false, false},
        {"cancel", true, true, true, wxCANCEL, false, true, false},
        {"no", true, true, true, wxNO, true, true, false},
        {"yes, saved before", true, true, true, wxYES, true, true, true},
        {"yes, never saved", true, true, false, wxYES, true, true, true},
        // Yes asked for a save: without one the caller does not go on.
        {"yes, then the save dialog cancelled", true, true, false, wxYES, false, true, false, kCancelled},
        {"yes, then a save that fails", true, true, false, wxYES, false, true, false, kFolderInTheWay},
        // Only its own Yes saves: an answer the program's end forces, or
        // any other, cancels.
        {"no answer", true, true, true, wxID_NONE, false, true, false},
        {"any id", true, true, true, wxID_ANY, false, true, false},
        {"the OK of a box without one", true, true, true, wxOK, false, true, false},
        {"a button's id in place of the answer", true, true, false, wxID_YES, false, true, false},
    };
    for (const auto& c : cases) {
        // Clears the previous case; chosen.txb may be a folder, hence remove_all.
        fs::remove(saved);
        fs::remove_all(Path("chosen.txb"));
        if (c.dialog == kFolderInTheWay)
            fs::create_directories(Path("chosen.txb/in the way"));
        ScriptedBatch batch;
        batch.SetBatchMode(c.batchMode);
        if (c.savedBefore) {
            // A real save gives the batch its own file, and writing "before" over it then makes
            // any later rewrite visible.
            ASSERT_TRUE(batch.OnSaveDocument(saved));
            WriteFile(saved, "before");
        }
        // The dialog answers "chosen" with no extension, which the batch completes to chosen.txb;
        // an empty string cancels.
        batch.saveAnswer = c.dialog == kCancelled ? wxString() : wxString::FromUTF8(Path("chosen"));
        batch.questionAnswer = c.answer;
        batch.Modify(c.modified);
        // Captured before asking, because the question text quotes this name.
        const wxString name = batch.GetFilename();
        EXPECT_EQ(batch.AskSaveChanges(), c.result) << c.what;
        EXPECT_EQ(batch.questions.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked) {
            EXPECT_EQ(batch.questions[0], "The settings in the '" + name +
                                              "' batch have changed.\n\nDo you want to save the changes?");
            EXPECT_EQ(batch.questionIcons[0], wxICON_QUESTION);
        }
        // For a batch saved before, a write shows as changed contents; for a new one, as
        // chosen.txb existing as a regular file, so a folder standing there does not count.
        const bool written =
            c.savedBefore ? ReadFile(saved) != "before" : fs::is_regular_file(Path("chosen.txb"));
        EXPECT_EQ(written, c.written) << c.what;
        // A save dialog appears only when Yes leads to saving a batch that has no file yet. For
        // example, "yes, never saved" expects 1, "yes, saved before" expects 0 because Save goes
        // to its own file, and wxID_YES expects 0.
        const bool dialogShown = c.answer == wxYES && c.modified && c.batchMode && !c.savedBefore;
        EXPECT_EQ(batch.saveDialogs, dialogShown ? 1 : 0) << c.what;
        // Any answer that keeps the batch open also keeps it modified, so the next close will ask
        // again.
        if (c.asked && !c.result)
            EXPECT_TRUE(batch.IsModified()) << c.what << ": a batch kept open stays changed";
    }
}

TEST_F(Batch, CurrentImageJoinsTheBatchOrGoesOnTheAnswer)
{
    // Records each job the batch hands on to its view, along with the view and whether the job was
    // selected.
    protest::RecordingInterface interface;
    // The batch outside batch mode never asks and keeps the image. Yes adds the image as a job and
    // No drops it, and both return false. Every other answer returns true, meaning cancelled, and
    // keeps the image.
    const struct {
        const char* what;
        bool batchMode;
        int answer;
        bool cancelled;
        size_t jobs;
        bool kept;  // still the current image
    } cases[] = {
        {"implicit batch", false, wxYES, false, 0, true},
        {"cancel", true, wxCANCEL, true, 0, true},
        {"yes", true, wxYES, false, 1, false},
        {"no", true, wxNO, false, 0, false},
        // Only its own Yes and No act: any other answer cancels.
        {"no answer", true, wxID_NONE, true, 0, true},
        {"any id", true, wxID_ANY, true, 0, true},
        {"the OK of a box without one", true, wxOK, true, 0, true},
        {"a button's id in place of the answer", true, wxID_NO, true, 0, true},
    };
    for (const auto& c : cases) {
        interface.addedJobs.clear();
        const size_t documents = OpenJobDocuments();
        auto* view = reinterpret_cast<wxView*>(&interface);  // only passed on
        {
            // The braces limit the batch's life, so its jobs are gone before the document count is
            // checked after the block.
            ScriptedBatch batch(view);
            batch.SetBatchMode(c.batchMode);
            // With no current image, PromptAddCurrentImage asks nothing and returns false.
            EXPECT_FALSE(batch.PromptAddCurrentImage()) << "no current image, no question";
            FilterDoc* job = batch.CreateJob(photos[1], "");
            ASSERT_NE(job, nullptr);
            batch.SetCurrentImage(job);
            batch.questionAnswer = c.answer;
            EXPECT_EQ(batch.PromptAddCurrentImage(), c.cancelled) << c.what;
            // False only when a batch in batch mode still holds its current image: "cancel"
            // expects false, while the batch outside batch mode expects true.
            EXPECT_EQ(batch.ConfirmCurrentImage(), !(c.kept && c.batchMode)) << c.what;
            EXPECT_EQ(batch.GetJobCount(), c.jobs) << c.what;
            EXPECT_EQ(batch.GetCurrentImage() == job, c.kept) << c.what;
            // Modified only when the image joined the batch as a job.
            EXPECT_EQ(batch.IsModified(), c.jobs > 0) << c.what;
            if (c.jobs) {
                ASSERT_EQ(interface.addedJobs.size(), 1u);
                EXPECT_EQ(interface.addedJobs[0].view, view);
                EXPECT_EQ(interface.addedJobs[0].job, job);
                // The added job is reported to the batch's view and marked selected.
                EXPECT_TRUE(interface.addedJobs[0].selected);
            }
            if (!c.batchMode) {
                EXPECT_TRUE(batch.questions.empty());
            } else {
                // In batch mode the question uses the exclamation icon; at(0) throws if no
                // question was asked, which fails the test.
                EXPECT_EQ(batch.questionIcons.at(0), wxICON_EXCLAMATION);
            }
            // A current image that was kept never became a job of the batch, so the test closes
            // it.
            if (c.kept)
                services.CloseJobDocument(job);  // the application's to close
        }
        // The document count is back where it started: added jobs closed with the batch, and kept
        // images were closed by the test.
        EXPECT_EQ(OpenJobDocuments(), documents) << c.what << ": every job was closed";
    }
}

TEST_F(Batch, SelectionWithAndWithoutACurrentImage)
{
    // Two batches, used at the end to show that the current-image selection is one list for both.
    ScriptedBatch first, second;
    FilterDoc* jobs[3];
    // Jobs 0 and 1 use bell with equal values, and job 2 uses hermite.
    const char* methods[] = {"bell", "bell", "hermite"};
    for (int i = 0; i < 3; ++i) {
        jobs[i] = first.CreateJob(photos[i], "");
        ASSERT_NE(jobs[i], nullptr);
        jobs[i]->SetMethodByIndex(protest::MethodIndex(methods[i]));
        first.AddJob(jobs[i], false);
    }
    // With nothing selected the list pointer is null and the count zero, yet an empty selection
    // still counts as sharing a method.
    EXPECT_EQ(first.GetSelectedCount(), 0u);
    EXPECT_EQ(first.GetSelectedDocs(), nullptr);
    EXPECT_EQ(first.GetFirstSelectedDoc(), nullptr);
    EXPECT_TRUE(first.SelectedDocsShareMethod());

    // Any selection that includes job 2 mixes methods. The order of the list decides which job is
    // first, so {1, 0, 2} starts with job 1.
    const struct {
        std::vector<int> selected;
        bool shareMethod;
        bool shareSettings;
    } cases[] = {
        {{0}, true, true},
        {{0, 1}, true, true},
        {{0, 2}, false, false},
        {{1, 0, 2}, false, false},
    };
    for (const auto& c : cases) {
        auto* list = new basalt::DynList<FilterDoc>;
        for (int i : c.selected)
            list->Add(jobs[i]);
        // Each case hands the batch a fresh list holding the selected jobs in the given order.
        first.SetSelectedDocs(list);
        EXPECT_EQ(first.GetSelectedCount(), c.selected.size());
        EXPECT_EQ(first.GetFirstSelectedDoc(), jobs[c.selected[0]]);
        // A single selected document is returned only when exactly one is selected.
        EXPECT_EQ(first.GetSingleSelectedDoc(), c.selected.size() == 1 ? jobs[c.selected[0]] : nullptr);
        EXPECT_EQ(first.GetSelectedDoc(c.selected.size() - 1), jobs[c.selected.back()]);
        // An index one past the end gives null.
        EXPECT_EQ(first.GetSelectedDoc(c.selected.size()), nullptr);
        EXPECT_EQ(first.SelectedDocsShareMethod(), c.shareMethod);
        EXPECT_EQ(first.SelectedDocsShareSettings(), c.shareSettings);
    }
    // Same method, other values.
    jobs[1]->GetMethod()->SetValue(0, jobs[1]->GetMethod()->GetSettingValue(0) + 0.5f);
    // Jobs 0 and 1 still share bell, but job 1's first value was raised by 0.5 just before, so
    // they share the method but not the settings.
    first.SetSelectedDocs(new basalt::DynList<FilterDoc>);
    first.GetSelectedDocs()->Add(jobs[0]);
    first.GetSelectedDocs()->Add(jobs[1]);
    EXPECT_TRUE(first.SelectedDocsShareMethod());
    EXPECT_FALSE(first.SelectedDocsShareSettings());

    // A current image is the whole selection, through one list shared by
    // every batch.
    FilterDoc* current = second.CreateJob(photos[3], "");
    ASSERT_NE(current, nullptr);
    first.SetCurrentImage(jobs[2]);
    second.SetCurrentImage(current);
    // The current image stands in for the batch's own selection: the count is 1 although jobs 0
    // and 1 were selected before.
    EXPECT_EQ(first.GetSelectedCount(), 1u);
    basalt::DynList<FilterDoc>* shared = first.GetSelectedDocs();
    ASSERT_EQ(shared->Count(), 1u);
    EXPECT_EQ(shared->Get(0), jobs[2]);
    // Both batches return the same list pointer.
    EXPECT_EQ(second.GetSelectedDocs(), shared);
    EXPECT_EQ(shared->Get(0), current);
    EXPECT_EQ(first.GetSingleSelectedDoc(), jobs[2]);
    first.SetCurrentImage(nullptr);
    // Clearing the current image brings back the batch's own two-job selection.
    EXPECT_EQ(first.GetSelectedCount(), 2u) << "the batch list's selection answers again";
    second.SetCurrentImage(nullptr);
    // This image was never added to a batch, so the test closes it.
    services.CloseJobDocument(current);
}

TEST_F(Batch, NewJobsTakeTheDefaultSizeAndTheShownMethod)
{
    // Restored at the end, so later tests see the usual size mode.
    const int previousMode = GetSizeUnitMode();
    std::unique_ptr<Filter> shown(Filter::CreateMethod(protest::MethodIndex("mitchell")));
    // The second value is nudged by 0.25, so the new job must copy the shown method's values and
    // not only its code.
    shown->SetValue(1, shown->GetSettingValue(1) + 0.25f);
    // Mode 0 gives a width in percent, while modes 3 and 1 give a print width in print percent,
    // each at 100. The case without a shown method expects the default method.
    const struct {
        int mode;
        const Filter* method;  // null: the fallback's default method
        int field;
        SizeUnit unit;
    } cases[] = {
        {0, shown.get(), SF_WIDTH, SU_PERCENT},
        {3, shown.get(), SF_PRINT_WIDTH, SU_PRINT_PERCENT},
        {1, nullptr, SF_PRINT_WIDTH, SU_PRINT_PERCENT},
    };
    for (const auto& c : cases) {
        SetSizeUnitMode(c.mode);
        services.currentMethod = c.method;
        ScriptedBatch batch;
        FilterDoc* job = batch.CreateJob(photos[0], "");
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->GetUnitAt(c.field), c.unit) << c.mode;
        EXPECT_DOUBLE_EQ(job->GetValueAt(c.field), 100.0) << c.mode;
        const Filter* expected = c.method ? c.method : Filter::GetMethod(Filter::GetDefaultMethodIndex());
        ASSERT_NE(job->GetMethod(), nullptr);
        EXPECT_EQ(job->GetMethod()->GetCode(), expected->GetCode());
        if (c.method)
            EXPECT_TRUE(job->GetMethod()->EqualValues(*c.method));
        EXPECT_EQ(job->GetOwner(), &batch);
        // CreateJob alone does not add the job to the batch.
        EXPECT_EQ(batch.GetJobCount(), 0u) << "callers add the job";
        // Closed by the test, since the job was never added to the batch.
        services.CloseJobDocument(job);
    }
    services.currentMethod = nullptr;
    SetSizeUnitMode(previousMode);

    const size_t documents = OpenJobDocuments();
    ScriptedBatch batch;
    protest::LogCapture log;
    // A missing source returns null, and the document count shows that the document opened for it
    // was closed again.
    EXPECT_EQ(batch.CreateJob(Path("missing.jpg"), ""), nullptr);
    EXPECT_EQ(OpenJobDocuments(), documents) << "the failed job is closed";
}

TEST_F(Batch, OutputFormatIsRememberedForTheNextBatch)
{
    ScriptedBatch first;
    // The format starts empty in a fresh configuration home.
    EXPECT_EQ(first.GetOutputFormat(), "");
    first.SetOutputFormat("tif");
    EXPECT_TRUE(first.IsModified());
    first.Modify(false);
    // Setting the same format again does not mark the batch modified.
    first.SetOutputFormat("tif");
    EXPECT_FALSE(first.IsModified()) << "the same format changes nothing";
    basalt::string stored;
    // The format is stored in the product settings under "BatchOutputFormat", which is where the
    // second batch picks it up.
    ASSERT_TRUE(basalt::ReadProductString("BatchOutputFormat", stored, ""));
    EXPECT_STREQ(stored.c_str(), "tif");
    ScriptedBatch second;
    EXPECT_EQ(second.GetOutputFormat(), "tif");
}

TEST_F(Batch, OutputSettingsReachTheBatchAndEveryJob)
{
    // Jobs on sources in two folders: a relative output folder lies beside
    // each source, an absolute one is the same for all.
    fs::create_directories(Path("a"));
    fs::create_directories(Path("b"));
    fs::copy_file(photos[0], Path("a/one.jpg"));
    fs::copy_file(photos[1], Path("b/two.png"));
    const std::string absolute = Path("out");
    // A relative folder such as "resized" is kept relative and resolves beside each source. An
    // absolute folder with ".." is stored normalised, so "out/../out" becomes "out" for the batch
    // and for both jobs.
    const struct {
        std::string folder;
        std::string storedFolder;  // what the batch keeps
        std::string firstJobFolder, secondJobFolder;
        const char* format;
        int action;
        bool subfolders;
    } cases[] = {
        {"resized", "resized", Path("a/resized"), Path("b/resized"), "png", 1, true},
        {absolute + "/../out", absolute, absolute, absolute, "tif", 2, false},
    };
    for (const auto& c : cases) {
        ScriptedBatch batch;
        FilterDoc* jobs[2] = {batch.CreateJob(Path("a/one.jpg"), ""), batch.CreateJob(Path("b/two.png"), "")};
        for (FilterDoc* job : jobs) {
            ASSERT_NE(job, nullptr);
            batch.AddJob(job, false);
        }
        // Cleared first, so the check after ApplyOutputSettings sees only the change it made.
        batch.Modify(false);
        batch.ApplyOutputSettings(c.folder, c.format, c.action, c.subfolders);
        EXPECT_EQ(batch.m_outputFolder, c.storedFolder) << c.folder;
        EXPECT_EQ(batch.GetOutputFormat(), c.format) << c.folder;
        EXPECT_EQ(batch.m_fileExistsAction, c.action) << c.folder;
        EXPECT_EQ(batch.m_createSubfolders, c.subfolders) << c.folder;
        EXPECT_TRUE(batch.IsModified()) << c.folder;
        const std::string folders[2] = {c.firstJobFolder, c.secondJobFolder};
        for (int i = 0; i < 2; ++i) {
            // Each job's output file name takes the folder and the format's extension.
            EXPECT_EQ(jobs[i]->GetOutputFileName().GetPath(), folders[i]) << c.folder << " job " << i;
            EXPECT_EQ(jobs[i]->GetOutputFileName().GetExt(), c.format) << c.folder << " job " << i;
            EXPECT_EQ(jobs[i]->GetOutputFormat(), c.format) << c.folder << " job " << i;
            EXPECT_EQ(jobs[i]->GetFileExistsAction(), c.action) << c.folder << " job " << i;
            EXPECT_EQ(jobs[i]->GetCreateSubfolders(), c.subfolders) << c.folder << " job " << i;
        }
        // The same settings again change nothing of the batch's own.
        batch.Modify(false);
        batch.ApplyOutputSettings(c.folder, c.format, c.action, c.subfolders);
        // Applying the same settings again leaves the batch unmodified.
        EXPECT_FALSE(batch.IsModified()) << c.folder;
    }
}

TEST_F(Batch, ModifiedFlagChangesRefreshTheFrameTitle)
{
    ScriptedBatch batch;
    const int before = services.titleUpdates;
    batch.Modify(true);
    batch.Modify(true);
    batch.Modify(false);
    batch.Modify(false);
    // A new batch starts unmodified, so the four calls change the flag only twice, and repeated
    // values give no title refresh.
    EXPECT_EQ(services.titleUpdates - before, 2);
}

TEST_F(Batch, ClosingTheBatchClosesItsJobs)
{
    const size_t documents = OpenJobDocuments();
    {
        ScriptedBatch batch;
        for (int i = 0; i < 3; ++i)
            batch.AddJob(batch.CreateJob(photos[i], ""), false);
        EXPECT_EQ(OpenJobDocuments(), documents + 3);
    }
    // Destroying the batch closed all three documents.
    EXPECT_EQ(OpenJobDocuments(), documents);
}

TEST_F(Batch, JobsOfARewrittenSourceAreReloaded)
{
    // Three jobs and a current image; two jobs and the image read the file
    // that is then written over with a smaller picture.
    const std::string shared = Path("shared.png");
    const std::string other = Path("other.png");
    fs::copy_file(photos[1], shared);
    fs::copy_file(photos[1], other);
    ScriptedBatch batch;
    // Jobs 0 and 2 and the current image read shared.png, while job 1 reads an identical copy
    // under another name.
    FilterDoc* jobs[3] = {batch.CreateJob(shared, ""), batch.CreateJob(other, ""), batch.CreateJob(shared, "")};
    FilterDoc* current = batch.CreateJob(shared, "");
    for (FilterDoc* job : jobs) {
        ASSERT_NE(job, nullptr);
        batch.AddJob(job, false);
    }
    ASSERT_NE(current, nullptr);
    batch.SetCurrentImage(current);
    const std::vector<std::string> smaller = protest::MakeSmallPhotos(Path("smaller"), 1, {"png"}, 32, 24);
    ASSERT_EQ(smaller.size(), 1u);
    // Overwrites shared.png with a 32 by 24 picture, while other.png stays at 64 by 48.
    fs::copy_file(smaller[0], shared, fs::copy_options::overwrite_existing);

    // Reloading by path touches only the documents on that file, the current image included.
    batch.ReloadJobsUsingFile(shared);
    const struct {
        FilterDoc* job;
        int width;
    } expected[] = {{jobs[0], 32}, {jobs[1], 64}, {jobs[2], 32}, {current, 32}};
    for (const auto& e : expected)
        EXPECT_EQ(e.job->GetJobImageInfo().GetWidth(), e.width) << e.job->GetFilename();
    batch.SetCurrentImage(nullptr);
    services.CloseJobDocument(current);
}

TEST_F(Batch, FileWildcardOffersBothExtensions)
{
    // Both extensions appear in the label and in the pattern.
    EXPECT_EQ(BatchDoc::GetFileWildcard(), "Tarvex Batch (*.txb;*.lxb)|*.txb;*.lxb");
}

TEST_F(Batch, EveryCutOfABatchFileOpensWithAnErrorOrItsReadableItems)
{
    ScriptedBatch batch;
    for (int i = 0; i < 3; ++i) {
        FilterDoc* job = batch.CreateJob(photos[i], "");
        ASSERT_NE(job, nullptr);
        // The varied settings give longer and more varied command lines, so the cuts fall inside
        // many kinds of text.
        Vary(job, i);
        batch.AddJob(job, false);
    }
    // Settings lines are written too, so cuts also fall inside them.
    batch.m_outputFolder = "/out";
    batch.m_fileExistsAction = kFileExistsOverwrite;
    ASSERT_TRUE(batch.OnSaveDocument(Path("whole.txb")));
    const std::string whole = ReadFile(Path("whole.txb"));
    const size_t documents = OpenJobDocuments();
    size_t opened = 0;
    // Every prefix length from 0 to the full size inclusive, so the last case is the whole file.
    for (size_t length = 0; length <= whole.size(); ++length) {
        WriteFile(Path("cut.txb"), whole.substr(0, length));
        services.openErrors.clear();
        protest::LogCapture log;
        ScriptedBatch cut;
        // A cut that fails reports exactly one open error and keeps no jobs.
        if (!cut.Open(Path("cut.txb"))) {
            EXPECT_EQ(services.openErrors.size(), 1u) << length;
            EXPECT_EQ(cut.GetJobCount(), 0u);
            continue;
        }
        ++opened;
        // Never more than the three items written, and those present are the first ones, in order.
        ASSERT_LE(cut.GetJobCount(), 3u);
        for (size_t i = 0; i < cut.GetJobCount(); ++i)
            EXPECT_EQ(cut.GetJobs().Get(i)->GetFilename(), photos[i]) << length;
        // Every item that is not there was either never reached by the cut or
        // reported.
        if (cut.GetJobCount() < 3 && whole.find("[Items/Item" + std::to_string(cut.GetJobCount()) + "]") < length)
            EXPECT_FALSE(log.errors.empty()) << length;
        // Modified exactly when something was logged. The check just above requires that the first
        // missing item, if its header lies inside the cut, was reported.
        EXPECT_EQ(cut.IsModified(), !log.errors.empty()) << length << "\n" << log.Joined();
    }
    // More than half of all the cuts must open.
    EXPECT_GT(opened, whole.size() / 2);
    // Every cut batch, once destroyed, closed all the jobs it had opened.
    EXPECT_EQ(OpenJobDocuments(), documents) << "every cut batch closed its jobs";
}

}  // namespace

// A run killed while it writes its output (SIGKILL here; a crash or a power
// cut leave the same) leaves its temporary file behind. A run holds an
// advisory lock on its temporary file while it writes, so the same job run
// again succeeds with a complete target and removes the leftover, whose
// lock died with its run; a live run's temporary file, still locked, is
// never touched, and neither is any other file.
//
// The killed run is this test program itself, started again to run only
// the disabled writer test below.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/filename.h>

#include "basalt/file.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "support/enginerun.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"
#include "support/testphoto.h"
#include "testhome/childtest.h"

namespace fs = std::filesystem;

namespace {

const char* const kFolderVariable = "TARVEX_KILLED_RUN_FOLDER";
const char* const kWriterTest = "KilledRun.DISABLED_WriterToBeKilled";
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
// The writer slows down once this much is on disk, so that the kill always
// finds it half-way.
constexpr uintmax_t kKillAfterBytes = 2 << 20;

// Holds the rows back a little: the writer must still be writing when the
// test kills it, whatever the machine's speed.
class SlowSaveRun : public ResizeSaveBase {
public:
    codec::ScanLine* GetOutputScanLine(int32_t row) override
    {
        if (row > 600)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ResizeSaveBase::GetOutputScanLine(row);
    }
};

class KilledRun : public commontest::ResizeRunTest {
protected:
    // The job of both runs: a pattern source enlarged to a 3000 x 2000 BMP
    // (18 MB) in folder.
    FilterDoc* Job(const std::string& folder)
    {
        FilterDoc* job = f.NewJob();
        const std::string source = folder + "/src.trw";
        if (!fs::exists(source))
            rawcodec::WritePatternFile(source, 300, 200, basalt::PixelFormat(basalt::PixelFormatBgr24));
        EXPECT_TRUE(job->LoadImage(source, ""));
        job->SetMethodByIndex(commontest::MethodIndex("nn"));
        job->SetWidth(SU_PIXELS, kWidth);
        job->SetHeight(SU_PIXELS, kHeight);
        job->SetOutputFormat("bmp");
        job->SetFileExistsAction(2);
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(folder), "photo.bmp"));
        return job;
    }
};

// Starts this program running only the writer, on folder.
pid_t StartWriter(const std::string& folder)
{
    return testhome::StartChildTest(kWriterTest, kFolderVariable, folder);
}

// The writer's temporary file once it holds enough; empty when none came
// within a minute.
fs::path WaitForPartialOutput(const std::string& folder)
{
    for (int waited = 0; waited < 60000; waited += 10) {
        for (const auto& e : fs::directory_iterator(folder)) {
            std::error_code error;
            if (e.path().extension() == ".part" && fs::is_regular_file(e.symlink_status()) &&
                fs::file_size(e.path(), error) > kKillAfterBytes)
                return e.path();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

}  // namespace

TEST_F(KilledRun, DISABLED_WriterToBeKilled)
{
    const char* folder = std::getenv(kFolderVariable);
    if (!folder)
        GTEST_SKIP() << "runs only as the writer of TheSameJobSucceedsAfterAKilledRun";
    SlowSaveRun run;
    run.Start(Job(folder), false);
}

namespace {

// Files beside the target that look like leftovers but are not this
// target's run's: never touched.
const char* const kLookalikes[] = {"photo.bmp.abcdef.part.txt", "other.bmp.abcdef.part", "photo.bmp.ab.part",
                                   "photo.bmp.abc-ef.part", "xphoto.bmp.abcdef.part"};

void WriteLookalikes(const std::string& folder)
{
    for (const char* name : kLookalikes)
        std::ofstream(folder + "/" + name) << name;
    fs::create_directory(folder + "/photo.bmp.dirdir.part");
    fs::create_symlink(folder + "/src.trw", folder + "/photo.bmp.linkkk.part");
}

void ExpectLookalikesUntouched(const std::string& folder)
{
    for (const char* name : kLookalikes)
        EXPECT_EQ(commontest::ReadWholeFile(folder + "/" + name), name) << name;
    EXPECT_TRUE(fs::is_directory(folder + "/photo.bmp.dirdir.part"));
    EXPECT_TRUE(fs::is_symlink(folder + "/photo.bmp.linkkk.part"));
    EXPECT_TRUE(fs::exists(folder + "/src.trw"));
}

}  // namespace

TEST_F(KilledRun, TheSameJobRemovesAKilledRunsLeftoverAndNeverALiveOne)
{
    const std::string folder = f.dir.Root().string();
    Job(folder);  // writes the source
    WriteLookalikes(folder);

    // A live run: its temporary file survives a whole other run of the job.
    const pid_t live = StartWriter(folder);
    ASSERT_GT(live, 0);
    const fs::path livePart = WaitForPartialOutput(folder);
    ASSERT_FALSE(livePart.empty()) << "the writer never wrote its output";
    {
        ResizeSaveBase run;
        commontest::LogCapture log;
        run.Start(Job(folder), false);
        EXPECT_TRUE(run.GetResult()) << log.Joined();
    }
    EXPECT_TRUE(fs::exists(livePart)) << "a live run's temporary file was removed";
    struct stat before = {};
    ASSERT_EQ(::stat(livePart.c_str(), &before), 0);

    // Killed: the same file is now a leftover.
    ::kill(live, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before the kill";
    fs::remove(f.dir.Path("photo.bmp"));

    ResizeSaveBase run;
    commontest::LogCapture log;
    run.Start(Job(folder), false);
    EXPECT_TRUE(run.GetResult()) << log.Joined();
    EXPECT_TRUE(log.records.empty()) << log.Joined();

    // The target is complete: it reads whole at its size.
    std::unique_ptr<basalt::IxaImage> image = DecodeFile(f.dir.Path("photo.bmp"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), kWidth);
    EXPECT_EQ(image->GetHeight(), kHeight);
    EXPECT_EQ(fs::file_size(f.dir.Path("photo.bmp")), 54u + uint64_t(kWidth) * 3 * kHeight);

    // The leftover is gone; nothing else was touched or added.
    EXPECT_FALSE(fs::exists(livePart)) << livePart;
    ExpectLookalikesUntouched(folder);
    size_t parts = 0;
    for (const auto& e : fs::directory_iterator(folder))
        parts += e.path().filename().string().rfind("photo.bmp.", 0) == 0 && e.path().extension() == ".part";
    EXPECT_EQ(parts, 4u);  // the look-alikes only
}

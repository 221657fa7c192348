// A batch of real photographs, saved, opened again and run job by job into
// files, as the application's batch run does: every output is written with
// the size its job asks for, and no source changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "basalt/file.h"
#include "basalt/image.h"
#include "batch.h"
#include "batchfile.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "basalt/sizeunits.h"
#include "support/batchenv.h"
#include "support/testphoto.h"

namespace fs = std::filesystem;

namespace {

// The ten methods that resample in the engine.
const char* const kMethods[] = {"lanczos", "bicubic", "bspline", "catmullrom", "mitchell",
                                "bell",    "hermite", "bilinear", "nn",        "lattix"};
const char* const kOutputFormats[] = {"jpg", "png", "tif", "bmp", "tga"};

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
};

Decoded Decode(const std::string& path)
{
    const std::unique_ptr<basalt::IxaImage> image = DecodeFile(path);
    if (!image)
        return {};
    return {true, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())};
}

TEST(BatchRun, TwoHundredPhotographsWithMixedMethodsAndFormatsRunToTheEnd)
{
    protest::EnsureEngine();
    protest::ScopedConfigHome home;
    protest::RecordingServices services;
    protest::TempDir dir;
    const std::vector<std::string> photos =
        protest::MakeSmallPhotos(dir.Path("sources"), 200, {"jpg", "png", "tif", "bmp"});
    if (photos.empty())
        FAIL() << "no photographs or no converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    std::map<std::string, std::string> originals;
    for (const std::string& p : photos)
        originals[p] = protest::ReadFile(p);

    // The batch as the user builds it: each photo with a method and a size.
    const std::string batchPath = dir.Path("holiday.txb");
    {
        BatchDoc batch;
        batch.SetBatchMode(true);
        for (size_t i = 0; i < photos.size(); ++i) {
            FilterDoc* job = batch.CreateJob(photos[i], "");
            ASSERT_NE(job, nullptr) << photos[i];
            job->SetMethodByIndex(protest::MethodIndex(kMethods[i % 10]));
            if (i % 3 == 0)
                job->SetWidth(SU_PIXELS, 96 + static_cast<double>(i % 7) * 40);
            else if (i % 3 == 1)
                job->SetHeight(SU_PERCENT, 75 + static_cast<double>(i % 4) * 25);
            batch.AddJob(job, true);
        }
        batch.m_outputFolder = dir.Path("results");
        batch.m_fileExistsAction = kFileExistsUniqueName;
        batch.SetOutputFormat("png");
        ASSERT_TRUE(batch.OnSaveDocument(batchPath));
    }

    BatchDoc batch;
    {
        protest::LogCapture log;
        ASSERT_TRUE(batch.Open(batchPath));
        EXPECT_TRUE(log.errors.empty()) << log.Joined();
    }
    ASSERT_EQ(batch.GetJobCount(), photos.size());
    fs::create_directories(wxString(batch.m_outputFolder).utf8_string());

    // The run: each job into the batch's folder; the formats alternate so
    // that every writer takes part.
    std::vector<std::string> outputs;
    for (size_t i = 0; i < batch.GetJobCount(); ++i) {
        FilterDoc* job = batch.GetJobs().Get(i);
        const char* format = kOutputFormats[i % 5];
        wxFileName output(job->GetFilename());
        output.SetPath(batch.m_outputFolder);
        output.SetExt(format);
        job->SetOutputFormat(format);
        job->SetOutputFileName(output);
        job->SetFileExistsAction(batch.m_fileExistsAction);
        unsigned width = 0, height = 0;
        job->GetOutputPixelDimensions(width, height);
        ASSERT_GT(width, 0u);
        ASSERT_GT(height, 0u);

        ResizeSaveBase run;
        run.Start(job, i % 2 == 1);
        run.Wait();
        ASSERT_TRUE(run.GetResult()) << job->GetFilename() << " with " << kMethods[i % 10] << " to " << format;
        const std::string written = job->GetOutputFilePath().utf8_string();
        const Decoded decoded = Decode(written);
        ASSERT_TRUE(decoded.ok) << written;
        EXPECT_EQ(decoded.width, static_cast<int>(width)) << written;
        EXPECT_EQ(decoded.height, static_cast<int>(height)) << written;
        outputs.push_back(written);
    }

    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(std::unique(outputs.begin(), outputs.end()), outputs.end()) << "every job has its own output";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(wxString(batch.m_outputFolder).utf8_string())) {
        EXPECT_NE(entry.path().extension(), ".part");
        ++files;
    }
    EXPECT_EQ(files, photos.size());
    for (const auto& [path, bytes] : originals)
        EXPECT_TRUE(protest::ReadFile(path) == bytes) << path << " changed";
}

// A batch item asking for more than the largest output image is refused
// when the batch runs it, as the size panel would refuse the size, and
// without a file of any kind in the output folder: it is told what size it
// asked for and what the limit is. The next item runs.
TEST(BatchRun, AnItemOverTheLargestOutputSizeIsRefusedBeforeAnyFileIsMade)
{
    protest::EnsureEngine();
    protest::ScopedConfigHome home;
    protest::RecordingServices services;
    protest::TempDir dir;
    const std::vector<std::string> photos = protest::MakeSmallPhotos(dir.Path("sources"), 2, {"png"}, 32, 32);
    if (photos.empty())
        FAIL() << "no photographs or no converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    struct LimitGuard {
        int previous = GetMaxPixelDimension();
        ~LimitGuard() { SetMaxPixelDimension(previous); }
    } guard;
    SetMaxPixelDimension(1000000);  // as the application sets it at start-up
    protest::WriteFile(dir.Path("large.txb"), "Version=1.1\nPathFormat=unix\n[Items/Item0]\nCmd=-i \"" + photos[0] +
                                                  "\" -w 200000 -h 200000 -m nn\n[Items/Item1]\nCmd=-i \"" +
                                                  photos[1] + "\" -w 64 -m nn\n");
    BatchDoc batch;
    ASSERT_TRUE(batch.Open(dir.Path("large.txb")));
    ASSERT_EQ(batch.GetJobCount(), 2u);
    const std::string folder = dir.Path("results");
    fs::create_directories(folder);
    batch.ApplyOutputSettings(wxString::FromUTF8(folder), "png", kFileExistsOverwrite, false);

    {
        protest::LogCapture log;
        ResizeSaveBase run;
        run.Start(batch.GetJobs().Get(0), true);
        run.Wait();
        wxLog::FlushActive();  // the run's thread logs through the main thread
        EXPECT_FALSE(run.GetResult());
        EXPECT_EQ(log.errors, std::vector<std::string>{"The output size (200000 x 200000 pixels) is larger than the "
                                                       "largest output image (65500 x 65500 pixels)."});
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "no output, no partial file";
    ResizeSaveBase run;
    run.Start(batch.GetJobs().Get(1), true);
    run.Wait();
    EXPECT_TRUE(run.GetResult());
    EXPECT_EQ(Decode(batch.GetJobs().Get(1)->GetOutputFilePath().utf8_string()).width, 64);
}

// Items whose lines hold an argument of "--" and a character that no option
// name starts with are unreadable items, told as such and left out; the
// toolkit's parser never looks for such a name. The batch's other items
// stay and run.
TEST(BatchRun, ItemsWithArgumentsThatNameNoOptionAreUnreadableAndTheOthersRun)
{
    protest::EnsureEngine();
    protest::ScopedConfigHome home;
    protest::RecordingServices services;
    protest::TempDir dir;
    const std::vector<std::string> photos = protest::MakeSmallPhotos(dir.Path("sources"), 1, {"png"}, 32, 32);
    if (photos.empty())
        FAIL() << "no photographs or no converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    const std::string input = "-i \"" + photos[0] + "\"";
    const std::string bad[] = {input + " --=1", input + " --$x=1", input + " --$", input + " -m nn -s \"--$\" --=",
                               "--. " + input};
    std::string text = "Version=1.1\nPathFormat=unix\n";
    for (size_t i = 0; i < std::size(bad); ++i)
        text += "[Items/Item" + std::to_string(i) + "]\nCmd=" + bad[i] + "\n";
    text += "[Items/Item9]\nCmd=" + input + " -w 48 -m nn\n";
    protest::WriteFile(dir.Path("odd.txb"), text);

    BatchDoc batch;
    {
        protest::AssertCapture asserts;
        protest::LogCapture log;
        ASSERT_TRUE(batch.Open(dir.Path("odd.txb")));
        EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
        for (size_t i = 0; i < std::size(bad); ++i)
            EXPECT_TRUE(log.Contains("Could not read the batch item 'Item" + std::to_string(i) + "' (" + bad[i] + ")."))
                << log.Joined();
    }
    ASSERT_EQ(batch.GetJobCount(), 1u);
    const std::string folder = dir.Path("results");
    fs::create_directories(folder);
    batch.ApplyOutputSettings(wxString::FromUTF8(folder), "png", kFileExistsOverwrite, false);
    ResizeSaveBase run;
    run.Start(batch.GetJobs().Get(0), true);
    run.Wait();
    EXPECT_TRUE(run.GetResult());
    EXPECT_EQ(Decode(batch.GetJobs().Get(0)->GetOutputFilePath().utf8_string()).width, 48);
}

}  // namespace

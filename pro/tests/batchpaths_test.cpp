// Paths as users and other programs make them, through a saved and reopened
// batch: every job's source and the output folder come back unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/strconv.h>

#include "basalt/systempath.h"
#include "common/filterdoc.h"
#include "support/batchenv.h"
#include "testhome/oddnames.h"

namespace {

// File names as the desktop's file chooser hands them over: the bytes of a
// name that is not UTF-8 kept in the private-use plane, so that they map
// back to the same bytes.
class DesktopFileNames {
public:
    DesktopFileNames() : m_previous(wxConvFileName) { wxConvFileName = &m_conversion; }
    ~DesktopFileNames() { wxConvFileName = m_previous; }

private:
    wxMBConvUTF8 m_conversion{wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA};
    wxMBConv* m_previous;
};

wxString FromNative(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
}

// Raw bytes of names: blanks, both quote marks, backslashes (also before a
// quote and at the end), a line break, a tab, shell and settings syntax,
// a leading dash, accented letters and bytes that are no UTF-8 at all.
const char* const kOddNames[] = {
    "two words.png",
    "say \"cheese\".png",
    "it's.png",
    "back\\slash\\\".png",
    "ends\\",
    "new\nline.png",
    "tab\there.png",
    "$HOME %PATH% ${x}.png",
    "[group] key=value ; #.png",
    "-i.png",
    "caf\xc3\xa9.png",
    "latin\xe9\xff.png",
};

class BatchPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        protest::EnsureEngine();
        const std::vector<std::string> photos = protest::MakeSmallPhotos(dir.Path("src"), 1, {"png"}, 64, 48);
        if (photos.empty())
            FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
        photo = photos[0];
    }

    protest::ScopedConfigHome home;
    protest::TempDir dir;
    protest::RecordingServices services;
    DesktopFileNames names;
    std::string photo;
};

TEST_F(BatchPaths, ASavedBatchReopensWithEverySourceAndTheOutputFolderUnchanged)
{
    protest::ScriptedBatch batch;
    batch.SetBatchMode(true);
    std::vector<wxString> sources;
    for (const char* name : kOddNames) {
        // Each name once as a folder and once as the file in it.
        const std::string folder = dir.Path("src") + "/" + name;
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/" + name + (std::string(name).back() == '\\' ? ".png" : "");
        std::filesystem::copy_file(photo, file);
        const wxString path = FromNative(file);
        ASSERT_FALSE(path.empty()) << name;
        FilterDoc* job = batch.CreateJob(path, wxString());
        ASSERT_NE(job, nullptr) << name;
        batch.AddJob(job, true);
        sources.push_back(path);
    }
    batch.SetOutputFolder(FromNative(dir.Path("out") + "/\"q\" \\ $HOME\n\xe9"));
    batch.SetOutputFormat("png");
    batch.saveAnswer = FromNative(dir.Path("batch \"\xe9\".txb"));
    ASSERT_TRUE(batch.SaveAs());

    protest::ScriptedBatch reopened;
    protest::LogCapture log;
    ASSERT_TRUE(reopened.Open(batch.saveAnswer)) << log.Joined();
    EXPECT_TRUE(log.errors.empty()) << log.Joined();
    ASSERT_EQ(reopened.GetJobCount(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(reopened.GetJobs().Get(i)->GetFilename(), sources[i]) << kOddNames[i];
        EXPECT_EQ(reopened.GetJobs().Get(i)->GetOutputFileName().GetFullPath(), sources[i]) << kOddNames[i];
    }
    EXPECT_EQ(reopened.m_outputFolder, batch.m_outputFolder);
    EXPECT_FALSE(reopened.IsModified());
}

// A photo under each name whose bytes are no UTF-8, as the toolkit gives it
// (a stray byte, an overlong form, an encoded surrogate, an emoji in
// CESU-8), is an item of a saved batch that reopens with that photo found
// under the very same bytes, and no word of damage.
TEST_F(BatchPaths, APhotoUnderEveryOddNameComesBackFromASavedBatchUnderItsOwnBytes)
{
    for (const auto& name : testhome::OddNames()) {
        const std::string file = dir.Path("src") + "/" + name.stem + ".png";
        std::filesystem::copy_file(photo, file);
        const wxString path = basalt::PathFromSystem(file.c_str());
        ASSERT_EQ(basalt::SystemPath(path), file) << name.label << ": the toolkit's text names the file";
        protest::ScriptedBatch batch;
        batch.SetBatchMode(true);
        FilterDoc* job = batch.CreateJob(path, wxString());
        ASSERT_NE(job, nullptr) << name.label;
        batch.AddJob(job, true);
        batch.SetOutputFormat("png");
        const std::string saved = dir.Path("odd.txb");
        {
            protest::LogCapture log;
            ASSERT_TRUE(batch.OnSaveDocument(saved)) << name.label << ": " << log.Joined();
        }

        protest::ScriptedBatch reopened;
        protest::LogCapture log;
        ASSERT_TRUE(reopened.Open(saved)) << name.label << ": " << log.Joined();
        EXPECT_TRUE(log.errors.empty()) << name.label << ": " << log.Joined();
        ASSERT_EQ(reopened.GetJobCount(), 1u) << name.label;
        FilterDoc* item = reopened.GetJobs().Get(0);
        EXPECT_EQ(basalt::SystemPath(item->GetFilename()), file) << name.label;
        EXPECT_TRUE(item->GetImage().IsOk()) << name.label;
        EXPECT_FALSE(reopened.IsModified()) << name.label;
    }
}

// Control bytes are legal in file names, and the batch file takes most of
// them as they are: each byte from 1 to 31 in a file's name, all of them in
// one folder's name and in the output folder, saved and reopened.
TEST_F(BatchPaths, EveryControlByteOfAPathComesBackFromASavedBatch)
{
    std::string all;
    for (char byte = 1; byte < 0x20; ++byte)
        all += byte;
    std::vector<std::string> files;
    for (char byte = 1; byte < 0x20; ++byte)
        files.push_back(dir.Path("src") + "/" + std::string(1, byte) + "photo" + std::string(1, byte) + ".png");
    std::filesystem::create_directories(dir.Path("src") + "/" + all);
    files.push_back(dir.Path("src") + "/" + all + "/" + all + ".png");

    protest::ScriptedBatch batch;
    batch.SetBatchMode(true);
    std::vector<wxString> sources;
    for (const std::string& file : files) {
        std::filesystem::copy_file(photo, file);
        const wxString path = FromNative(file);
        FilterDoc* job = batch.CreateJob(path, wxString());
        ASSERT_NE(job, nullptr) << file;
        batch.AddJob(job, true);
        sources.push_back(path);
    }
    batch.SetOutputFolder(FromNative(dir.Path("out") + "/" + all));
    batch.SetOutputFormat("png");
    batch.saveAnswer = FromNative(dir.Path("control.txb"));
    ASSERT_TRUE(batch.SaveAs());

    protest::ScriptedBatch reopened;
    protest::LogCapture log;
    protest::AssertCapture asserts;
    ASSERT_TRUE(reopened.Open(batch.saveAnswer)) << log.Joined();
    EXPECT_TRUE(asserts.Failures().empty()) << asserts.Failures().front();
    EXPECT_TRUE(log.errors.empty()) << log.Joined();
    ASSERT_EQ(reopened.GetJobCount(), sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
        EXPECT_EQ(reopened.GetJobs().Get(i)->GetFilename(), sources[i]) << "file " << i;
    EXPECT_EQ(reopened.m_outputFolder, batch.m_outputFolder);
    EXPECT_FALSE(reopened.IsModified());
}

} // namespace

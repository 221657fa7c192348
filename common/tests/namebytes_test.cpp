// A photo whose file name is no UTF-8 (a Latin-1 byte, an overlong form, an
// encoded surrogate, ...) is resized and saved like any other: its output
// is the name's own bytes with the new extension, complete and with its
// metadata, with nothing else left beside it; the rules for an existing
// output see the real file; and a name the program cannot carry fails its
// run with a message that names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <wx/filename.h>

#include "basalt/systempath.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "support/enginerun.h"
#include "support/exivtool.h"
#include "support/logcapture.h"
#include "support/testenv.h"
#include "testhome/oddnames.h"

namespace fs = std::filesystem;
using testhome::OddNames;

namespace {

// A press photo with IPTC, XMP and an Adobe RGB profile.
const char* const kPhoto = "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg";

constexpr int kSkip = 0;
constexpr int kUniqueName = 1;

std::set<std::string> Contents(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class NameBytes : public commontest::ResizeRunTest {
protected:
    // The photo copied to folder/stem.jpg, as the user's file.
    std::string PlacePhoto(const std::string& folder, const std::string& stem)
    {
        const std::string path = folder + "/" + stem + ".jpg";
        fs::create_directories(folder);
        fs::copy_file(kPhoto, path, fs::copy_options::overwrite_existing);
        return path;
    }

    // A job that halves the photo at sourceBytes into a TIFF named after
    // the source, in the folder outFolderBytes: the job's texts come from
    // the bytes as the toolkit gives them.
    FilterDoc* Job(const std::string& sourceBytes, const std::string& outFolderBytes, int existsAction = 2)
    {
        FilterDoc* job = f.NewJob();
        const wxString source = basalt::PathFromSystem(sourceBytes.c_str());
        EXPECT_TRUE(job->LoadImage(source, "")) << sourceBytes;
        job->SetMethodByIndex(commontest::MethodIndex("bicubic"));
        job->SetWidth(SU_PIXELS, 100);
        job->SetHeight(SU_PIXELS, 73);
        job->SetOutputFormat("tif");
        job->SetFileExistsAction(existsAction);
        wxFileName output(basalt::PathFromSystem(outFolderBytes.c_str()), wxFileName(source).GetName(), "tif");
        job->SetOutputFileName(output);
        return job;
    }

    // Runs the job as the save dialog does, without a dialog.
    bool Run(FilterDoc* job)
    {
        ResizeSaveBase run;
        run.Start(job, false);
        run.Wait();
        skipped = run.WasSkipped();
        return run.GetResult();
    }

    bool skipped = false;
};

struct Output {
    uintmax_t size = 0;
    commontest::ToolMetadata metadata;
};

TEST_F(NameBytes, AnOutputIsTheSourceNamesBytesWithTheNewExtensionAndItsMetadata)
{
    // The plain name's output is the reference every odd name's must equal.
    const std::string plainFolder = f.dir.Path("plain");
    fs::create_directories(plainFolder + "/out");
    {
        commontest::LogCapture log;
        ASSERT_TRUE(Run(Job(PlacePhoto(plainFolder + "/in", "plain"), plainFolder + "/out"))) << log.Joined();
    }
    Output plain;
    plain.size = fs::file_size(plainFolder + "/out/plain.tif");
    ASSERT_TRUE(commontest::ReadWithExivTool(plainFolder + "/out/plain.tif", plain.metadata));
    ASSERT_FALSE(plain.metadata.KeysWithPrefix("Iptc.").empty());

    for (const auto& name : OddNames()) {
        // Both the source and the output folder carry the odd name.
        const std::string folder = f.dir.Path("odd-" + std::to_string(&name - &OddNames()[0]));
        const std::string outFolder = folder + "/" + name.stem + "-out";
        fs::create_directories(outFolder);
        commontest::LogCapture log;
        EXPECT_TRUE(Run(Job(PlacePhoto(folder + "/in", name.stem), outFolder))) << name.label << log.Joined();
        EXPECT_TRUE(log.records.empty()) << name.label << log.Joined();
        const std::string target = outFolder + "/" + name.stem + ".tif";
        EXPECT_EQ(Contents(outFolder), std::set<std::string>{name.stem + ".tif"}) << name.label;
        std::error_code error;
        EXPECT_EQ(fs::file_size(target, error), plain.size) << name.label;
        commontest::ToolMetadata metadata;
        ASSERT_TRUE(commontest::ReadWithExivTool(target, metadata)) << name.label;
        EXPECT_EQ(metadata.KeysWithPrefix("Iptc."), plain.metadata.KeysWithPrefix("Iptc.")) << name.label;
        EXPECT_EQ(metadata.KeysWithPrefix("Xmp."), plain.metadata.KeysWithPrefix("Xmp.")) << name.label;
        EXPECT_EQ(metadata.iccProfile, plain.metadata.iccProfile) << name.label;
    }
}

TEST_F(NameBytes, SkipAndUniqueNameSeeTheRealFile)
{
    for (const auto& name : OddNames()) {
        const std::string folder = f.dir.Path("exists-" + std::to_string(&name - &OddNames()[0]));
        const std::string source = PlacePhoto(folder, name.stem);
        const std::string target = folder + "/" + name.stem + ".tif";
        WriteText(target, "original");
        {
            commontest::LogCapture log;
            EXPECT_FALSE(Run(Job(source, folder, kSkip))) << name.label;
            EXPECT_TRUE(skipped) << name.label << log.Joined();
            EXPECT_TRUE(log.Contains("skipped because the file exists")) << name.label << log.Joined();
        }
        EXPECT_EQ(commontest::ReadWholeFile(target), "original") << name.label;
        EXPECT_EQ(Contents(folder), (std::set<std::string>{name.stem + ".jpg", name.stem + ".tif"})) << name.label;
        {
            commontest::LogCapture log;
            EXPECT_TRUE(Run(Job(source, folder, kUniqueName))) << name.label << log.Joined();
        }
        EXPECT_EQ(commontest::ReadWholeFile(target), "original") << name.label;
        EXPECT_EQ(Contents(folder),
                  (std::set<std::string>{name.stem + ".jpg", name.stem + ".tif", name.stem + "1.tif"}))
            << name.label;
    }
}

TEST_F(NameBytes, AnOutputNameTheProgramCannotCarryFailsItsRunNamingIt)
{
    // F4 90 80 80 comes from the toolkit as a value past U+10FFFF, which
    // has no UTF-8: the program's file paths cannot hold it.
    testhome::UseToolkitFileNames();
    const std::string folder = f.dir.Path("uncarried");
    const std::string source = PlacePhoto(folder, "plain");
    FilterDoc* job = Job(source, folder);
    job->SetOutputFileName(wxFileName(basalt::PathFromSystem((folder + "/big\xF4\x90\x80\x80.tif").c_str())));
    commontest::LogCapture log;
    EXPECT_FALSE(Run(job));
    ASSERT_FALSE(log.records.empty());
    EXPECT_TRUE(log.Contains("big\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.tif")) << log.Joined();
    for (const auto& record : log.records)
        EXPECT_TRUE(testhome::IsStrictUtf8(record.text)) << record.text;
    EXPECT_EQ(Contents(folder), std::set<std::string>{"plain.jpg"});
}

}  // namespace

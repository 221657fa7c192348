// The image file dialogs: the folder they share and remember, their
// filters, and what a Save As answer gives: a file whose format always
// matches its extension.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "app/imagefiledialogs.h"
#include "app/qvimageapp.h"
#include "basalt/settings.h"
#include "guitest/guitest.h"
#include "imagecodec/codecregistry.h"
#include "support/filedialoganswers.h"
#include "support/guijobs.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace {

using protest::FileDialogAnswers;

// The index of a writable codec doubles as the file dialog's filter index, so the cases below can
// name a filter by its extension instead of a bare number.
int FilterOf(const char* extension) { return codec::FindWritableCodecIndex(extension); }

// Each test gets its own configuration home and temporary folder, so stored settings such as the
// remembered folder never carry over from one test to the next.
struct FileDialogTest : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;

    void SetUp() override
    {
        guijobs::RegisterEngineOnce();
        // The remembered folder is dropped before and after each test, so the first dialog of a
        // test always starts without one.
        qvImageApp::ForgetLastFolder();
    }
    void TearDown() override { qvImageApp::ForgetLastFolder(); }
    // Absolute path of a name inside the test's temporary folder, converted from UTF-8.
    wxString Path(const std::string& name) const { return wxString::FromUTF8(dir.Path(name)); }
    // The temporary folder itself, taken as the parent of any name inside it; this is the folder a
    // dialog should remember after an answer there.
    wxString Folder() const { return wxFileName(Path("any")).GetPath(); }
};

TEST_F(FileDialogTest, SaveAnswersGiveAFormatThatMatchesTheExtension)
{
    // Registration order of the writable formats: tif, png, jpg, bmp, tga.
    ASSERT_EQ(FilterOf("tif"), 0);
    ASSERT_EQ(FilterOf("jpg"), 2);
    // One answer: the name typed in the dialog, the filter selected (named by extension), and the
    // path and format expected to come out.
    struct Case {
        const char* typed;
        const char* filter;
        const char* path;
        const char* format;
    } cases[] = {
        // A typed extension of a writable format decides (the TIFF filter
        // must never put TIFF data behind ".jpg").
        {"/p/photo.jpg", "tif", "/p/photo.jpg", "jpg"},
        {"/p/photo.JPEG", "tif", "/p/photo.JPEG", "jpg"},
        {"/p/photo.tiff", "png", "/p/photo.tiff", "tif"},
        {"/p/photo.png", "png", "/p/photo.png", "png"},
        // Without one, the filter's format and its extension.
        {"/p/photo", "tif", "/p/photo.tif", "tif"},
        {"/p/my.photo.v2", "jpg", "/p/my.photo.v2.jpg", "jpg"},
        {"/p/anim.gif", "png", "/p/anim.gif.png", "png"},
        {"/p/photo.", "bmp", "/p/photo..bmp", "bmp"},
    };
    for (const Case& c : cases) {
        // For /p/anim.gif under the png filter, gif is not a writable format, so its extension
        // does not decide and .png is appended, giving /p/anim.gif.png.
        const SaveAsChoice choice = ResolveSaveAsChoice(c.typed, FilterOf(c.filter));
        EXPECT_EQ(choice.path, c.path) << c.typed;
        EXPECT_EQ(choice.format, c.format) << c.typed;
        // The property: the written name's extension belongs to the format.
        EXPECT_EQ(WritableFormatOf(wxFileName(choice.path).GetExt()), choice.format) << c.typed;
    }
    // The proposal keeps only the base name of the current file and puts on the format's
    // extension; an empty format falls back to tif, the first writable format.
    EXPECT_EQ(ProposedSaveName("/photos/meadow.jpg", "tif"), "meadow.tif");
    EXPECT_EQ(ProposedSaveName("/photos/meadow", ""), "meadow.tif");
}

TEST_F(FileDialogTest, SaveAsProposesTheFormatAndPreselectsItsFilter)
{
    // Three queued answers, used in order: a typed .jpg name under the tif filter, a bare name
    // under the png filter, and an empty answer that acts as Cancel.
    FileDialogAnswers answers({{Path("typed.jpg"), FilterOf("tif")}, {Path("plain"), FilterOf("png")}, {}});
    wxString file = "/elsewhere/meadow.png", format = "jpg";
    // Only the base name meadow is proposed, with the jpg extension, while the answer's own .jpg
    // keeps the format jpg despite the tif filter.
    ASSERT_TRUE(qvImageApp::ShowSaveAsDialog(file, format));
    EXPECT_EQ(file, Path("typed.jpg"));
    EXPECT_EQ(format, "jpg");

    file = "/elsewhere/meadow.png";
    format.clear();
    // The typed name had no extension, so the png filter supplies both the format and the .png
    // ending.
    ASSERT_TRUE(qvImageApp::ShowSaveAsDialog(file, format));
    EXPECT_EQ(file, Path("plain.png"));
    EXPECT_EQ(format, "png");

    // Cancel changes nothing.
    file = "keep.png";
    format = "png";
    EXPECT_FALSE(qvImageApp::ShowSaveAsDialog(file, format));
    EXPECT_EQ(file, "keep.png");
    EXPECT_EQ(format, "png");

    // Every dialog shown is recorded, including the cancelled one, so the proposals can be checked
    // afterwards.
    ASSERT_EQ(answers.shown.size(), 3u);
    const protest::ShownFileDialog& first = answers.shown[0];
    EXPECT_EQ(first.title, "Save As");
    EXPECT_EQ(first.name, "filedlg");
    EXPECT_EQ(first.filter, FilterOf("jpg"));
    EXPECT_EQ(first.file, "meadow.jpg");
    EXPECT_TRUE(first.style & wxFD_SAVE);
    EXPECT_TRUE(first.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(first.wildcard, wxString::FromUTF8(codec::BuildSaveFileFilter().c_str()));
    // An empty format proposes the first writable one.
    EXPECT_EQ(answers.shown[1].file, "meadow.tif");
    EXPECT_EQ(answers.shown[1].filter, 0);
    // The folder of the last answer.
    EXPECT_EQ(answers.shown[1].directory, Folder());
}

TEST_F(FileDialogTest, OpenDialogsShareTheRememberedFolder)
{
    const wxString documents = wxFileName::GetHomeDir() + "/Documents";
    // The answered files exist on disk, matching the must-exist style the open dialog is checked
    // for below.
    wxFFile(Path("a.png"), "wb").Write("x", 1);
    wxFFile(Path("b.png"), "wb").Write("x", 1);
    FileDialogAnswers answers({{Path("a.png")}, {Path("b.png")}, {}});

    // First use: the documents folder.
    EXPECT_EQ(qvImageApp::GetLastFolder(), documents);
    wxString chosen;
    ASSERT_TRUE(qvImageApp::ShowOpenImageDialog(chosen));
    EXPECT_EQ(chosen, Path("a.png"));
    basalt::string stored;
    // The folder of the answer is stored under FileDir in the product settings, not only kept in
    // memory.
    ASSERT_TRUE(basalt::ReadProductString("FileDir", stored, ""));
    EXPECT_EQ(wxString::FromUTF8(stored.c_str()), Folder());

    // After a restart too.
    qvImageApp::ForgetLastFolder();
    wxArrayString paths;
    // After ForgetLastFolder the folder still comes back, so here it is read from the stored
    // FileDir setting.
    ASSERT_TRUE(qvImageApp::ShowSelectImagesDialog(paths));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], Path("b.png"));
    // The third answer is empty: the dialog returns false and leaves chosen as it was.
    EXPECT_FALSE(qvImageApp::ShowOpenImageDialog(chosen));
    EXPECT_EQ(chosen, Path("a.png"));

    ASSERT_EQ(answers.shown.size(), 3u);
    EXPECT_EQ(answers.shown[0].title, "Open Image");
    EXPECT_EQ(answers.shown[0].directory, documents);
    EXPECT_TRUE(answers.shown[0].style & wxFD_FILE_MUST_EXIST);
    EXPECT_FALSE(answers.shown[0].style & wxFD_MULTIPLE);
    EXPECT_TRUE(answers.shown[0].wildcard.StartsWith("All Formats ("));
    EXPECT_EQ(answers.shown[1].title, "Select Images");
    EXPECT_TRUE(answers.shown[1].style & wxFD_MULTIPLE);
    EXPECT_EQ(answers.shown[1].directory, Folder());
    EXPECT_EQ(answers.shown[2].directory, Folder());
}

} // namespace

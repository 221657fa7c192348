// The application's opening path on a real photograph: the job it makes,
// the views that show it, the recent images, the example at start-up, an
// unreadable file, and dropped files and folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

#include "app/imagefolderscan.h"
#include "app/lattixapp.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "panels/methodview.h"
#include "panels/originalview.h"
#include "panels/tximagenavigator.h"
#include "support/programtest.h"

namespace {

// The photograph the program ships as its example (1600 x 1200).
wxString PhotoPath()
{
    wxFileName path(TARVEX_TEST_DATA_DIR "/../../resources/share/example.jpg");
    path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return path.GetFullPath();
}
const wxString kPhoto = PhotoPath();

// One run of the application as the toolkit starts it, on the test's own
// settings; the test program's application comes back afterwards.
struct OpenRun : protest::ProgramTest {
    LattixApp* app = nullptr;
    // No box ever waits for a user.
    guitest::DialogDriver answerer{wxID_OK};

    void Start(std::vector<std::string> arguments = {})
    {
        StartProgram(std::move(arguments));
        app = App();
        guitest::Pump(100);
    }
    wxArrayString RecentImages() const
    {
        wxArrayString files;
        if (wxFileHistory* history = Frame()->GetRecentImages())
            for (size_t i = 0; i < history->GetCount(); ++i)
                files.push_back(history->GetHistoryFile(i));
        return files;
    }
    wxString Copy(const std::string& name) const
    {
        const wxString path = dir.Path(name);
        EXPECT_TRUE(wxCopyFile(kPhoto, path));
        return path;
    }
    // A copy of the photo under that name, opened.
    wxString OpenCopy(const std::string& name, ImageKind kind = ImageKind::Photo)
    {
        const wxString path = Copy(name);
        app->OpenImage(path, kind);
        return path;
    }
};

TEST_F(OpenRun, APhotoBecomesTheCurrentJobAndEveryViewShowsIt)
{
    Start();
    const wxString photo = OpenCopy("meadow.jpg");
    FilterDoc* job = Current();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->GetFilename(), photo);
    EXPECT_EQ(Frame()->GetTitle(), "meadow.jpg");

    // At 100 per cent of the source width, the height following.
    unsigned width = 0, height = 0;
    job->GetOutputPixelDimensions(width, height);
    EXPECT_EQ(width, 1600u);
    EXPECT_EQ(height, 1200u);
    // The method the method panel shows.
    ASSERT_NE(job->GetMethod(), nullptr);
    std::unique_ptr<txMethodSettings> shown(Frame()->m_methodView->GetMethodSettings());
    ASSERT_NE(dynamic_cast<Filter*>(shown.get()), nullptr);
    EXPECT_EQ(job->GetMethod()->GetCode(), dynamic_cast<Filter*>(shown.get())->GetCode());

    // 1600 x 1200 pixels at 96 pixels per inch, in the print unit shown.
    EXPECT_TRUE(Frame()->m_originalView->GetPanel()->GetDimensionsLabel()->GetLabel().StartsWith("16.67 x 12.5"));
    EXPECT_FALSE(Frame()->m_destSizeView->GetPanel()->GetWidthEdit()->GetText().empty());
    txImageNavigator* nav = Frame()->m_navigator;
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->HasImageGeometry());
    EXPECT_EQ(nav->GetSourceSize(), basalt::Point(1600, 1200));

    // On the screen: the preview holds the photo's sky and meadow, not one
    // background colour, once it has been drawn.
    int blueSky = 0, greenMeadow = 0;
    const auto drawn = [&] {
        const wxImage overview = guitest::Screenshot(nav->GetPreviewWindow());
        blueSky = greenMeadow = 0;
        for (int y = 0; y < overview.GetHeight(); ++y)
            for (int x = 0; x < overview.GetWidth(); ++x) {
                const int r = overview.GetRed(x, y), g = overview.GetGreen(x, y), b = overview.GetBlue(x, y);
                blueSky += b > r + 40 && b > g;
                greenMeadow += g > b + 20 && g >= r;
            }
        return blueSky > 100 && greenMeadow > 100;
    };
    EXPECT_TRUE(guitest::WaitFor(drawn, 30000)) << blueSky << " pixels of sky, " << greenMeadow << " of meadow";
    guitest::SaveShot(guitest::Screenshot(Frame(), false), "frame_with_opened_photo");

    // Only the opened file is in the recent images.
    EXPECT_EQ(RecentImages(), wxArrayString(1, &photo));
}

TEST_F(OpenRun, ASecondPhotoReplacesTheFirstAndTheExampleStaysOutOfTheRecentImages)
{
    Start();
    const wxString first = OpenCopy("first.jpg");
    ASSERT_NE(Current(), nullptr);
    const wxString example = OpenCopy("example.jpg", ImageKind::Example);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetFilename(), example);
    EXPECT_EQ(app->GetSelectedImageCount(), 1);
    EXPECT_EQ(RecentImages(), wxArrayString(1, &first));
}

// The errors that reach the log, as they are flushed to the user.
class ErrorRecorder : public wxLog {
public:
    explicit ErrorRecorder(wxString& out) : m_out(out) {}

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Error)
            m_out += text + "\n";
    }

private:
    wxString& m_out;
};

TEST_F(OpenRun, AnUnreadableFileIsReportedAndTheCurrentJobStays)
{
    Start();
    const wxString photo = OpenCopy("photo.jpg");
    FilterDoc* before = Current();
    ASSERT_NE(before, nullptr);
    const wxString title = Frame()->GetTitle();

    const wxString broken = dir.Path("broken.jpg");
    wxFFile(broken, "w").Write("this is no photograph");
    // The errors go to the toolkit's log, which the application shows in a
    // box when it is flushed.
    wxString shown;
    wxLog* previousLog = wxLog::SetActiveTarget(new ErrorRecorder(shown));
    app->OpenImage(broken, ImageKind::Photo);
    delete wxLog::SetActiveTarget(previousLog);
    EXPECT_TRUE(shown.Contains("Could not open file '" + broken + "'.")) << shown;
    EXPECT_EQ(Current(), before);
    EXPECT_EQ(Frame()->GetTitle(), title);
    EXPECT_EQ(Frame()->m_navigator->GetSourceSize(), basalt::Point(1600, 1200));
    EXPECT_EQ(RecentImages(), wxArrayString(1, &photo));
}

TEST_F(OpenRun, ATextFileNamedAsAPhotoGivesOneMessageWithItsReason)
{
    Start();
    const wxString photo = OpenCopy("photo.jpg");
    FilterDoc* before = Current();
    ASSERT_NE(before, nullptr);

    const wxString notes = dir.Path(".jpg");
    wxFFile(notes, "w").Write("a shopping list, not a photograph\n");
    // The application's own log target shows what is flushed: one line is a
    // plain message box, more lines a box whose details list them all.
    guitest::DialogDriver answerer(wxID_OK);
    app->OpenImage(notes, ImageKind::Photo);
    ASSERT_TRUE(guitest::WaitFor([&] { return answerer.Shown() >= 1; })) << "the message box";
    ASSERT_EQ(answerer.Shown(), 1u);
    const guitest::DialogRecord& box = answerer.Records()[0];
    EXPECT_EQ(box.message, "Could not open file '" + notes + "'. It is not an image in a format this program reads.")
        << box.className;
    EXPECT_NE(box.className, "wxLogDialog") << "the line is listed again in the details";
    EXPECT_TRUE(box.style & wxICON_ERROR) << box.style;
    EXPECT_EQ(Current(), before);
}

TEST_F(OpenRun, StartUpWithNothingToOpenShowsTheExample)
{
    Start();
    const wxString example = Frame()->GetExampleImagePath();
    if (example.empty())
        FAIL() << "the program's resources are not laid out beside the test" << " (scripts/install-deps.sh --tests and the build provide it)";
    ASSERT_TRUE(guitest::WaitFor([&] { return Current() != nullptr; }, 10000));
    EXPECT_EQ(Current()->GetFilename(), example);
    EXPECT_TRUE(RecentImages().empty());
}

TEST_F(OpenRun, AFileOnTheCommandLineOpensInsteadOfTheExample)
{
    const wxString photo = Copy("given.jpg");
    Start({photo.ToStdString()});
    ASSERT_TRUE(guitest::WaitFor([&] { return Current() != nullptr; }, 10000));
    EXPECT_EQ(Current()->GetFilename(), photo);
}

// A file that cannot be opened is reported with the reason, whichever way
// it was asked for: named on the command line (start-up then goes on as
// without one and shows the example), or picked from the recent images
// after it was deleted (the current photo stays).
std::vector<std::string> Messages(const guitest::DialogDriver& driver)
{
    std::vector<std::string> messages;
    for (const guitest::DialogRecord& record : driver.Records())
        if (!record.message.empty())
            messages.push_back(record.message.utf8_string());
    return messages;
}

TEST_F(OpenRun, AMissingFileOnTheCommandLineSaysWhyThenTheExampleOpens)
{
    const wxString missing = dir.Path("gone.jpg");
    Start({missing.ToStdString()});
    const wxString example = Frame()->GetExampleImagePath();
    ASSERT_FALSE(example.empty()) << "the program's resources are not laid out beside the test";
    ASSERT_TRUE(guitest::WaitFor([&] { return Current() && Current()->GetFilename() == example; }, 10000))
        << "the example photo did not open";
    const std::vector<std::string> expected = {"Could not open file '" + missing.utf8_string() +
                                               "'. The file does not exist."};
    EXPECT_EQ(Messages(answerer), expected);
    EXPECT_TRUE(RecentImages().empty());
}

TEST_F(OpenRun, ARecentImageWhoseFileWasDeletedSaysWhy)
{
    Start();
    const wxString photo = OpenCopy("kept.jpg");
    FilterDoc* before = Current();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(wxRemoveFile(photo));
    answerer.ClearRecords();
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
    Frame()->ProcessWindowEvent(recent);
    ASSERT_TRUE(guitest::WaitFor([&] { return answerer.Shown() >= 1; })) << "the message box";
    const std::vector<std::string> expected = {"Could not open file '" + photo.utf8_string() +
                                               "'. The file does not exist."};
    EXPECT_EQ(Messages(answerer), expected);
    EXPECT_EQ(Current(), before);
}

// A folder as users leave them: a text file sorting before the photos, a
// sub-folder, and a link back to the folder itself.
struct DroppedFolder : OpenRun {
    wxString folder;
    void MakeFolder()
    {
        folder = dir.Path("photos");
        ASSERT_TRUE(wxMkdir(folder));
        ASSERT_TRUE(wxMkdir(folder + "/sub"));
        wxFFile(folder + "/0-notes.txt", "w").Write("notes");
        ASSERT_TRUE(wxCopyFile(kPhoto, folder + "/b.jpg"));
        ASSERT_TRUE(wxCopyFile(kPhoto, folder + "/a.JPG"));
        ASSERT_TRUE(wxCopyFile(kPhoto, folder + "/sub/c.jpeg"));
        ASSERT_EQ(::symlink(folder.fn_str(), (folder + "/sub/loop").fn_str()), 0);
    }
};

TEST_F(DroppedFolder, TheScanKeepsImagesSortedAndEndsAtLinkLoopsAndLimits)
{
    Start();
    MakeFolder();
    wxArrayString files;
    ASSERT_TRUE(ScanFolderForImages(folder, true, files));
    const std::vector<wxString> expected = {folder + "/a.JPG", folder + "/b.jpg", folder + "/sub/c.jpeg"};
    EXPECT_EQ(std::vector<wxString>(files.begin(), files.end()), expected);

    wxArrayString flat;
    ASSERT_TRUE(ScanFolderForImages(folder + "/", false, flat));
    EXPECT_EQ(flat.size(), 2u);

    FolderScanLimits shallow;
    shallow.maxDepth = 0;
    wxArrayString top;
    ASSERT_TRUE(ScanFolderForImages(folder, true, top, shallow));
    EXPECT_EQ(top.size(), 2u);

    wxArrayString missing;
    EXPECT_FALSE(ScanFolderForImages(folder + "/none", true, missing));
    EXPECT_TRUE(missing.empty());
}

TEST_F(DroppedFolder, AScanStoppedAtItsCapSaysHowManyImagesItLeftOut)
{
    Start();
    // Seven images, two of them in a sub-folder; the scan stops after two
    // entries, in whatever order the folder lists them.
    const wxString folder = dir.Path("many");
    ASSERT_TRUE(wxMkdir(folder));
    ASSERT_TRUE(wxMkdir(folder + "/sub"));
    for (const char* name : {"1.jpg", "2.png", "3.tif", "4.bmp", "5.jpg", "sub/6.jpg", "sub/7.jpg"})
        wxFFile(folder + "/" + name, "w").Write("x");
    answerer.ClearRecords();

    wxArrayString whole;
    ASSERT_TRUE(ScanFolderForImages(folder, true, whole));
    EXPECT_EQ(whole.size(), 7u);
    EXPECT_TRUE(answerer.Records().empty());

    FolderScanLimits capped;
    capped.maxEntries = 2;
    wxArrayString files;
    ASSERT_TRUE(ScanFolderForImages(folder, true, files, capped));
    ASSERT_GE(files.size(), 1u);
    ASSERT_LE(files.size(), 2u);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].message,
              wxString::Format("Only the first %d files and folders in '%s' were scanned; %d image files were left out.",
                               2, folder, int(7 - files.size())));
    EXPECT_TRUE(answerer.Records()[0].style & wxICON_WARNING);
}

TEST_F(DroppedFolder, ADroppedFolderOpensItsFirstImageAndDroppedFilesOnlyTheFirst)
{
    Start();
    MakeFolder();
    app->OpenDroppedPaths(wxArrayString(1, &folder));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetFilename(), folder + "/a.JPG");

    wxArrayString dropped;
    dropped.push_back(folder + "/sub/c.jpeg");
    dropped.push_back(folder + "/b.jpg");
    app->OpenDroppedPaths(dropped);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetFilename(), folder + "/sub/c.jpeg");
}

} // namespace

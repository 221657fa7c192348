// A path's text and the bytes the system knows it by: every name on disk,
// UTF-8 or not, goes from bytes to text and back unchanged, reaches the
// same file through the program's paths, and shows as valid text, in the
// log too.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "basalt/displaylog.h"
#include "basalt/filesys.h"
#include "basalt/systempath.h"
#include "support/temp_dir.h"
#include "testhome/oddnames.h"

namespace basalt {
namespace {

using testhome::OddNames;

std::string Utf8Of(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(SystemPath, EveryNameGoesToTextAndBackToItsOwnBytes)
{
    test::TempDir dir("systempath");
    for (const auto& name : OddNames()) {
        const std::string bytes = dir.Path() + "/" + name.stem + ".png";
        const wxString text = PathFromSystem(bytes.c_str());
        ASSERT_FALSE(text.empty()) << name.label;
        EXPECT_EQ(SystemPath(text), bytes) << name.label;
        // The program's char paths are the UTF-8 of the text.
        const std::string utf8 = Utf8Path(text);
        ASSERT_FALSE(utf8.empty()) << name.label;
        EXPECT_EQ(SystemPath(utf8.c_str()), bytes) << name.label;
        EXPECT_EQ(PathFromSystem(bytes.c_str(), bytes.size()), text) << name.label;
    }
}

TEST(SystemPath, TheDiskFileSystemReachesTheFileUnderItsOwnBytes)
{
    test::TempDir dir("systempath-disk");
    FileSys* fileSys = wxIxaFileSys::New();
    for (const auto& name : OddNames()) {
        const std::string bytes = dir.Path() + "/" + name.stem + ".txt";
        const std::string utf8 = Utf8Path(PathFromSystem(bytes.c_str()));
        IxaFile* file = fileSys->Create(utf8.c_str());
        ASSERT_NE(file, nullptr) << name.label;
        EXPECT_EQ(file->Write("abc", 3), 3u) << name.label;
        file->Close();
        struct stat info;
        ASSERT_EQ(::stat(bytes.c_str(), &info), 0) << name.label;
        EXPECT_EQ(info.st_size, 3) << name.label;
        EXPECT_TRUE(fileSys->FileExists(utf8.c_str())) << name.label;
        Strings listed;
        fileSys->List(listed, (dir.Path() + "/*.txt").c_str(), FileSys::kListFullPaths);
        bool found = false;
        for (size_t i = 0; i < listed.Count(); ++i)
            found = found || SystemPath(listed[i].c_str()) == bytes;
        EXPECT_TRUE(found) << name.label;
        EXPECT_TRUE(fileSys->Remove(utf8.c_str())) << name.label;
        EXPECT_NE(::access(bytes.c_str(), F_OK), 0) << name.label;
    }
    DeleteFileSys(fileSys);
}

TEST(SystemPath, ATextWithoutBytesHasNoPath)
{
    testhome::UseToolkitFileNames();
    EXPECT_EQ(SystemPath(wxString()), "");
    EXPECT_EQ(SystemPath(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(SystemPath(""), "");
    EXPECT_EQ(Utf8Path(wxString()), "");
    // A NUL, or the stand-in of a zero byte, would end the path early.
    EXPECT_EQ(SystemPath(wxString(L"/tmp/a\0b.png", 13)), "");
    EXPECT_EQ(SystemPath(wxString(L"/tmp/a") + wxUniChar(0x100000) + L"b.png"), "");
    // F4 90 80 80 comes in as a value past U+10FFFF: it has no UTF-8.
    const wxString pastUnicode = PathFromSystem("/tmp/big\xF4\x90\x80\x80.png");
    ASSERT_FALSE(pastUnicode.empty());
    EXPECT_EQ(Utf8Path(pastUnicode), "");
    EXPECT_EQ(SystemPath(Utf8Path(pastUnicode).c_str()), "");
}

TEST(SystemPath, ANameShowsAsValidTextWithAReplacementPerStrayByte)
{
    for (const auto& name : OddNames()) {
        const wxString text = PathFromSystem(("/p/" + name.stem + ".png").c_str());
        EXPECT_FALSE(IsDisplayable(text)) << name.label;
        const std::string shown = Utf8Of(DisplayPath(text));
        EXPECT_TRUE(testhome::IsStrictUtf8(shown)) << name.label;
        EXPECT_EQ(Count(shown, testhome::kReplacementUtf8), size_t(name.strayBytes)) << name.label;
        EXPECT_EQ(shown.rfind("/p/", 0), 0u) << name.label;
        EXPECT_EQ(shown.substr(shown.size() - 4), ".png") << name.label;
    }
    const wxString plain = wxString::FromUTF8("/Fotos/Malmö/日本.jpg");
    EXPECT_TRUE(IsDisplayable(plain));
    EXPECT_EQ(DisplayPath(plain), plain);
}

// The texts a log target was given to show.
class ShownLog : public wxLog {
public:
    wxString text;

protected:
    void DoLogText(const wxString& message) override { text += message + "\n"; }
};

TEST(SystemPath, ALogShowsTheNamesItsMessagesHoldAsValidText)
{
    for (const auto& name : OddNames()) {
        const wxString path = PathFromSystem(("/p/" + name.stem + ".png").c_str());
        DisplayLog<ShownLog> log;
        wxLog* const previous = wxLog::SetActiveTarget(&log);
        wxLogError("Could not open '%s'.", path);
        wxLogMessage("Name: '%s'", path);
        wxLog::SetActiveTarget(previous);
        const std::string shown = Utf8Of(log.text);
        EXPECT_TRUE(testhome::IsStrictUtf8(shown)) << name.label;
        EXPECT_EQ(Count(shown, "'/p/" + testhome::ShownStem(name) + ".png'"), 2u) << name.label << ": " << shown;
        EXPECT_EQ(Count(shown, testhome::kReplacementUtf8), size_t(2 * name.strayBytes)) << name.label;
    }
}

// The application's log is its own while it runs. The toolkit's clean-up
// at the program's end deletes the active target and puts one of its own
// in its place, which is then left alone.
TEST(SystemPath, TheApplicationsLogGivesBackTheTargetBeforeIt)
{
    ShownLog before;
    wxLog* const outer = wxLog::SetActiveTarget(&before);
    {
        AppDisplayLog log;
        EXPECT_NE(wxLog::GetActiveTarget(), &before);
    }
    EXPECT_EQ(wxLog::GetActiveTarget(), &before);
    auto* const cleanUps = new ShownLog;
    {
        AppDisplayLog log;
        delete wxLog::SetActiveTarget(cleanUps);
    }
    EXPECT_EQ(wxLog::GetActiveTarget(), cleanUps);
    delete wxLog::SetActiveTarget(outer);
}

} // namespace
} // namespace basalt

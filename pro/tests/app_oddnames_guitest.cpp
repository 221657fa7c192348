// Photos whose names are no UTF-8, as the running application shows them:
// the photo opened alone titles the window, its save titles the save's
// window, the messages that name it, the recent images of the File menu,
// its row in the batch list, the title while the row is selected, and the
// run's log. Each text is read back from GTK where GTK keeps it: it is
// valid UTF-8 with each stray byte of the name shown as U+FFFD, as the file
// chooser shows it, and neither Pango nor GTK complained of any text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "basalt/gtkcalls.h"
#include "basalt/systempath.h"
#include "resizers/savedialog.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/printedwarnings.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "testhome/oddnames.h"

namespace {

using testhome::IsStrictUtf8;
using testhome::OddName;
using testhome::OddNames;

// The name as it must show, with its extension.
std::string ShownName(const OddName& name, const std::string& extension)
{
    return testhome::ShownStem(name) + extension;
}

// The bytes the toolkit hands GTK for a text.
std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// A text property of a GTK object, as GTK holds it.
std::string GtkProperty(void* object, const char* property)
{
    const basalt::gtk::Calls& gtk = basalt::gtk::Get();
    char* text = nullptr;
    if (!object || !gtk.objectGet)
        return std::string();
    gtk.objectGet(object, property, &text, nullptr);
    std::string value = text ? text : "";
    if (text && gtk.free)
        gtk.free(text);
    return value;
}

std::string GtkTitle(wxWindow* window) { return GtkProperty(window->GetHandle(), "title"); }

// A menu item's label as GTK holds it.
std::string GtkMenuLabel(wxMenuItem* item)
{
    const char* (*label)(void*) = nullptr;
    basalt::gtk::Load(label, "gtk_menu_item_get_label");
    const char* text = item && label ? label(item->GetMenuItem()) : nullptr;
    return text ? text : "";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct OddNamesShown : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    apprun::AppRun run;
    // One photo per name of the table, as the program gets its path.
    std::vector<wxString> photos;

    void SetUp() override
    {
        const std::vector<std::string> made = protest::MakeSmallPhotos(dir.Path("made"), 1, {"png"}, 120, 90);
        if (made.empty())
            FAIL() << "no photograph or converter installed" << " (scripts/install-deps.sh --tests and the build provide it)";
        std::filesystem::create_directory(dir.Path("photos"));
        std::filesystem::create_directory(dir.Path("out"));
        for (const OddName& name : OddNames()) {
            const std::string bytes = dir.Path("photos") + "/" + name.stem + ".png";
            std::filesystem::copy_file(made[0], bytes);
            photos.push_back(basalt::PathFromSystem(bytes.c_str()));
            ASSERT_FALSE(photos.back().empty()) << name.label;
        }
        ASSERT_TRUE(run.Start());
    }

    wxString PathOf(const std::string& folder, const OddName& name, const std::string& extension) const
    {
        return basalt::PathFromSystem((dir.Path(folder) + "/" + name.stem + extension).c_str());
    }

    // What the windows the action shows say, as GTK holds it: each one's
    // title and message box texts, read once it is on the screen; a save
    // is let finish first. Then each is closed as its OK button does.
    static std::string ShownTexts(const std::function<void()>& action)
    {
        std::string texts;
        guitest::DialogDriver answerer([&](wxDialog&) {
            return guitest::DialogPlan::Show(
                {guitest::WaitShown(),
                 guitest::Do("read the texts",
                             [&](wxDialog& d) {
                                 texts += GtkTitle(&d) + "\n";
                                 if (basalt::gtk::IsA(d.GetHandle(), "GtkMessageDialog"))
                                     texts += GtkProperty(d.GetHandle(), "text") + "\n" +
                                              GtkProperty(d.GetHandle(), "secondary-text") + "\n";
                             }),
                 guitest::WaitUntil("wait until saved",
                                    [](wxDialog& d) {
                                        auto* save = dynamic_cast<SaveDialog*>(&d);
                                        return !save || save->IsFinished();
                                    }),
                 guitest::EndWith(wxID_OK)});
        });
        action();
        EXPECT_TRUE(answerer.Finished());
        EXPECT_FALSE(answerer.Records().empty()) << "a window showed";
        return texts;
    }
};

TEST_F(OddNamesShown, ThePhotoOpenedAloneItsSaveItsMessagesAndTheRecentImages)
{
    protest::PrintedWarnings printed;
    for (size_t i = 0; i < OddNames().size(); ++i) {
        const OddName& name = OddNames()[i];
        SCOPED_TRACE(name.label);
        run.App().OpenImage(photos[i], ImageKind::Photo);
        ASSERT_TRUE(guitest::WaitFor([&] {
            return run.Batch()->GetCurrentImage() && run.Batch()->GetCurrentImage()->GetFilename() == photos[i];
        })) << "the photo opens";
        std::string title;
        EXPECT_TRUE(guitest::WaitFor([&] { return (title = GtkTitle(run.Frame())) == ShownName(name, ".png"); }))
            << title;
        EXPECT_TRUE(IsStrictUtf8(title)) << title;

        std::string shown = ShownTexts([&] { run.Frame()->SaveJob(PathOf("out", name, ".png"), "png", false); });
        EXPECT_TRUE(IsStrictUtf8(shown)) << shown;
        EXPECT_NE(shown.find("/out/" + ShownName(name, ".png")), std::string::npos) << shown;

        // The program's message that the photo cannot be opened, and the
        // log's when a file of that name is no photo.
        shown = ShownTexts([&] { run.App().ShowOpenFileError(photos[i]); });
        EXPECT_TRUE(IsStrictUtf8(shown)) << shown;
        EXPECT_NE(shown.find("/photos/" + ShownName(name, ".png")), std::string::npos) << shown;
        const wxString notes = PathOf("photos", name, ".jpg");
        ASSERT_TRUE(wxFFile(notes, "w").Write("only text"));
        shown = ShownTexts([&] { run.App().OpenImage(notes, ImageKind::Photo); });
        EXPECT_TRUE(IsStrictUtf8(shown)) << shown;
        EXPECT_NE(shown.find("/photos/" + ShownName(name, ".jpg")), std::string::npos) << shown;
    }

    wxFileHistory* recent = run.Frame()->GetRecentImages();
    ASSERT_NE(recent, nullptr);
    for (size_t i = 0; i < OddNames().size(); ++i) {
        const OddName& name = OddNames()[i];
        SCOPED_TRACE(name.label);
        size_t entry = 0;
        while (entry < recent->GetCount() && recent->GetHistoryFile(entry) != photos[i])
            ++entry;
        ASSERT_LT(entry, recent->GetCount()) << "a recent image";
        const std::string label = GtkMenuLabel(run.Frame()->GetMenuBar()->FindItem(recent->GetBaseId() + int(entry)));
        EXPECT_TRUE(IsStrictUtf8(label)) << label;
        EXPECT_TRUE(EndsWith(label, " " + ShownName(name, ".png"))) << label;
    }
    EXPECT_EQ(printed.TextWarnings(), std::vector<std::string>());
}

TEST_F(OddNamesShown, TheRowsTheSelectedRowsTitleAndTheRunsLog)
{
    run.App().NewBatch();
    ASSERT_TRUE(run.App().IsBatchMode());
    ASSERT_TRUE(guitest::WaitFor([&] { return run.Frame()->m_batchPanel->IsShownOnScreen(); }));
    protest::PrintedWarnings printed;
    {
        guitest::DialogDriver answerer(wxID_OK);
        run.BatchView()->AddFilesAndShowAdditionResults(wxArrayString(photos.size(), photos.data()));
        EXPECT_TRUE(answerer.Records().empty()) << "every photo was added";
    }
    ASSERT_EQ(run.List()->GetItemCount(), int(OddNames().size()));
    for (size_t i = 0; i < OddNames().size(); ++i) {
        const OddName& name = OddNames()[i];
        SCOPED_TRACE(name.label);
        const long row = long(i);
        FilterDoc* job = run.List()->GetJob(row);
        ASSERT_EQ(job->GetFilename(), photos[i]);
        const std::string text = Utf8(run.List()->GetItemText(row, kColumnFileName));
        EXPECT_TRUE(IsStrictUtf8(text)) << text;
        EXPECT_TRUE(EndsWith(text, "/" + ShownName(name, ".png"))) << text;

        // The list shows a few rows; the row is scrolled into it first.
        run.List()->EnsureVisible(row);
        wxRect rect;
        ASSERT_TRUE(guitest::WaitFor([&] {
            return run.List()->GetItemRect(row, rect) && rect.y >= 0 &&
                   rect.GetBottom() < run.List()->GetClientSize().y;
        })) << "the row is in sight";
        ASSERT_TRUE(guitest::ClickUntil(
            run.List(), wxPoint(rect.x + 30, rect.y + rect.height / 2),
            [&] { return run.Batch()->GetSelectedCount() == 1 && run.Batch()->GetSelectedDoc(0) == job; },
            "select the row"));
        std::string title;
        EXPECT_TRUE(guitest::WaitFor([&] {
            title = GtkTitle(run.Frame());
            return title.rfind(ShownName(name, ".png") + " - ", 0) == 0;
        })) << title;
        EXPECT_TRUE(IsStrictUtf8(title)) << title;
    }
    guitest::Pump(300);
    guitest::SaveShot(guitest::Screenshot(run.Frame(), false), "rows");

    run.Batch()->m_outputFolder = dir.Path("out");
    run.Batch()->SetOutputFormat("png");
    wxString log;
    guitest::DialogDriver answerer([&](wxDialog& dialog) {
        // The batch's settings are taken as they are.
        if (!dynamic_cast<SaveDialog*>(&dialog))
            return guitest::DialogPlan(wxID_OK);
        guitest::DialogStep saved = guitest::WaitUntil(
            "wait until saved", [](wxDialog& d) { return static_cast<SaveDialog&>(d).IsFinished(); });
        saved.bound = std::chrono::minutes(2);
        return guitest::DialogPlan::Show(
            {saved, guitest::Screenshot("run_log"),
             guitest::Do("read the log", [&](wxDialog& d) { log = static_cast<SaveDialog&>(d).GetLog()->GetValue(); }),
             guitest::EndWith(wxID_OK)});
    });
    run.App().StartBatch();
    ASSERT_TRUE(answerer.Finished());
    // The log control's text is GTK's own text buffer.
    const std::string text = Utf8(log);
    EXPECT_TRUE(IsStrictUtf8(text)) << text;
    for (const OddName& name : OddNames())
        EXPECT_NE(text.find("/photos/" + ShownName(name, ".png") + "'"), std::string::npos) << name.label;
    EXPECT_EQ(printed.TextWarnings(), std::vector<std::string>());
}

} // namespace

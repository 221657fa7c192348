// Every road a file's name takes into the program, for names whose bytes
// are no UTF-8: the desktop's choosers (Open Image, Save As, Add Images,
// Add Folder, the batch settings' folder, Batch > Open) and the command
// line. The choosers are answered as a user answers them, by the files'
// own bytes in their lists, and each filter must list such a file; the
// program must get the path whose bytes the test made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "app/lattixapp.h"
#include "basalt/gtkcalls.h"
#include "basalt/systempath.h"
#include "common/filterdoc.h"
#include "controls/batchaddition.h"
#include "dialogs/batchsettings.h"
#include "resizers/savedialog.h"
#include "support/apprun.h"
#include "support/batchenv.h"
#include "support/printedwarnings.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "testhome/oddnames.h"

namespace {

namespace gtk = basalt::gtk;
namespace fs = std::filesystem;

// A name's bytes as a test message shows them.
std::string Shown(const std::string& bytes)
{
    std::string text;
    for (const unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "<%02X>", c);
        text += hex;
    }
    return text;
}

// The bytes a path the program holds names on the disk.
std::string Bytes(const wxString& path) { return basalt::SystemPath(path); }

// What the tests do in the desktop's chooser, asked of GTK itself: a user
// points at a file in its list, which the toolkit's own calls cannot name
// when its name is no text.
struct ChooserActions {
    ChooserActions()
    {
        gtk::Load(setFolder, "gtk_file_chooser_set_current_folder");
        gtk::Load(select, "gtk_file_chooser_select_filename");
        gtk::Load(selectAll, "gtk_file_chooser_select_all");
        gtk::Load(setName, "gtk_file_chooser_set_current_name");
        gtk::Load(currentName, "gtk_file_chooser_get_current_name");
        gtk::Load(filter, "gtk_file_chooser_get_filter");
        gtk::Load(listType, "gtk_tree_view_get_type");
        gtk::Load(listModel, "gtk_tree_view_get_model");
    }
    int (*setFolder)(void*, const char*) = nullptr;
    int (*select)(void*, const char*) = nullptr;
    void (*selectAll)(void*) = nullptr;
    void (*setName)(void*, const char*) = nullptr;
    char* (*currentName)(void*) = nullptr;
    void* (*filter)(void*) = nullptr;
    unsigned long (*listType)() = nullptr;
    void* (*listModel)(void*) = nullptr;
};

const ChooserActions& Chooser()
{
    static const ChooserActions actions;
    return actions;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the chooser's list of files holds the folder's rows: GTK picks
// all of a list it has not made yet with a critical warning.
bool ListMade(wxDialog& dialog)
{
    void* list = gtk::FindWidget(dialog.GetHandle(), [](void* widget) { return gtk::IsA(widget, Chooser().listType); });
    return list && Chooser().listModel(list);
}

// The files the chooser holds now, as their bytes.
std::vector<std::string> Held(wxDialog& dialog) { return Sorted(gtk::ChooserFileNames(dialog.GetHandle())); }

// What a file dialog showed while the test picked in it.
struct Picked {
    bool filterKept = false;  // the filter shown first listed every file
    std::string proposed;     // the name a save dialog proposed
};

// The file dialog on the screen in the filter it shows first; the files
// picked in its list, until it holds exactly them (several: all of their
// folder, which holds only them); then accepted. GTK drops the filter for
// a file the filter does not list: the filter must stay.
guitest::DialogPlan PickFiles(std::vector<std::string> files, Picked* picked, const std::string& shot = {})
{
    auto first = std::make_shared<void*>(nullptr);
    std::vector<guitest::DialogStep> steps = {
        guitest::WaitShown(),
        guitest::Do("read the filter", [first](wxDialog& d) { *first = Chooser().filter(d.GetHandle()); }),
        guitest::Repeat(
            "pick " + Shown(files[0]) + (files.size() > 1 ? " and the others" : ""),
            [files](wxDialog& d) {
                // Turned to the folder once: turned again, it would load
                // its list anew.
                const std::string folder = fs::path(files[0]).parent_path();
                if (gtk::ChooserText(d.GetHandle(), gtk::Get().chooserFolder) != folder)
                    Chooser().setFolder(d.GetHandle(), folder.c_str());
                // Several as a user picks them (GTK's own pick of one file
                // lets the others go): all that its list shows.
                else if (files.size() > 1 && ListMade(d))
                    Chooser().selectAll(d.GetHandle());
                if (files.size() == 1)
                    Chooser().select(d.GetHandle(), files[0].c_str());
            },
            [files](wxDialog& d) { return Held(d) == Sorted(files); }),
        guitest::Do("see whether the filter stayed",
                    [first, picked](wxDialog& d) { picked->filterKept = Chooser().filter(d.GetHandle()) == *first; })};
    if (!shot.empty())
        steps.push_back(guitest::Screenshot(shot));
    steps.push_back(guitest::EndWith(wxID_OK));
    return guitest::DialogPlan::Show(std::move(steps));
}

// The save dialog on the screen: the name it proposes read, then the folder
// and the name typed (none: the proposed one kept), until it holds the
// file; then accepted.
guitest::DialogPlan SaveUnder(const std::string& folder, const std::string& typedName, const std::string& file,
                              Picked* picked)
{
    return guitest::DialogPlan::Show(
        {guitest::WaitShown(),
         guitest::WaitUntil("read the proposed name",
                            [picked](wxDialog& d) {
                                picked->proposed = gtk::ChooserText(d.GetHandle(), Chooser().currentName);
                                return !picked->proposed.empty();
                            }),
         guitest::Repeat(
             "save under " + Shown(file),
             [folder, typedName](wxDialog& d) {
                 if (gtk::ChooserText(d.GetHandle(), gtk::Get().chooserFolder) != folder)
                     Chooser().setFolder(d.GetHandle(), folder.c_str());
                 if (!typedName.empty())
                     Chooser().setName(d.GetHandle(), typedName.c_str());
             },
             [file](wxDialog& d) { return Held(d) == std::vector<std::string>{file}; }),
         guitest::EndWith(wxID_OK)});
}

struct OddNameRoads : testing::Test {
    commontest::ScopedConfigHome home;
    commontest::TempDir dir;
    apprun::AppRun run;
    std::string photos;                  // plain.png and one photo per odd name
    std::vector<std::string> files;      // their bytes
    std::vector<std::string> folders;    // one folder per odd name, holding inside.png
    std::vector<std::string> shownFolders;  // each as the chooser shows it
    std::vector<std::string> labels;
    // No chooser nor window is handed a text it refuses.
    protest::PrintedWarnings printed;

    void TearDown() override { EXPECT_EQ(printed.TextWarnings(), std::vector<std::string>()); }

    void SetUp() override
    {
        const std::vector<std::string> made = protest::MakeSmallPhotos(dir.Path("made"), 1, {"png"}, 32, 24);
        if (made.empty())
            FAIL() << "no photograph or converter installed"
                   << " (scripts/install-deps.sh --tests and the build provide it)";
        photos = dir.Path("photos");
        fs::create_directories(photos);
        fs::copy_file(made[0], photos + "/plain.png");
        files.push_back(photos + "/plain.png");
        for (const testhome::OddName& odd : testhome::OddNames()) {
            files.push_back(photos + "/" + odd.stem + ".png");
            fs::copy_file(made[0], files.back());
            folders.push_back(dir.Path("folders/" + odd.stem));
            fs::create_directories(folders.back());
            fs::copy_file(made[0], folders.back() + "/inside.png");
            shownFolders.push_back(dir.Path("folders/" + testhome::ShownStem(odd)));
            labels.push_back(odd.label);
        }
    }

    // File > Open, the photo picked in the chooser; whether every step of
    // the chooser's ran.
    bool OpenImage(const std::string& file, Picked* picked)
    {
        guitest::DialogDriver driver({PickFiles({file}, picked)});
        wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
        run.Frame()->GetEventHandler()->ProcessEvent(open);
        return driver.Finished();
    }

    // The job of the photo the program shows; null when none.
    FilterDoc* Current() const { return run.Batch() ? run.Batch()->GetCurrentImage() : nullptr; }

    std::vector<std::string> JobFiles() const
    {
        std::vector<std::string> jobs;
        for (size_t i = 0; i < run.Batch()->GetJobCount(); ++i)
            jobs.push_back(Bytes(run.Batch()->GetJobs().Get(i)->GetFilename()));
        return jobs;
    }
};

// Open Image opens each photo, one in a folder whose name is no text too;
// its Save As proposes the name as the chooser shows it and saves under
// it, and saves under a plain name typed into such a folder.
TEST_F(OddNameRoads, OpenImageOpensThePhotoAndSaveAsSavesUnderTheChosenName)
{
    ASSERT_TRUE(run.Start());
    std::vector<std::string> opened(files.begin() + 1, files.end());
    opened.push_back(folders[0] + "/inside.png");
    for (const std::string& file : opened) {
        Picked picked;
        EXPECT_TRUE(OpenImage(file, &picked)) << Shown(file);
        EXPECT_TRUE(picked.filterKept) << Shown(file) << ": the first filter (All Formats) lists it";
        ASSERT_NE(Current(), nullptr) << Shown(file);
        EXPECT_EQ(Shown(Bytes(Current()->GetFilename())), Shown(file));
    }

    // The photo whose name holds E9, saved first under the name proposed,
    // then into the folder "Caf<E9>" under a name typed.
    const std::string photo = files[1];
    const std::string proposedBytes = testhome::ShownStem(testhome::OddNames()[0]) + ".tif";
    const struct {
        const char* what;
        std::string folder, typedName, file;
    } saves[] = {
        {"the proposed name", photos, "", photos + "/" + proposedBytes},
        {"a plain name in a folder named in Latin-1", folders[0], "typed.tif", folders[0] + "/typed.tif"},
    };
    Picked opening;
    ASSERT_TRUE(OpenImage(photo, &opening));
    ASSERT_EQ(Shown(Bytes(Current()->GetFilename())), Shown(photo));
    for (const auto& save : saves) {
        Picked picked;
        bool saved = false;
        guitest::DialogDriver driver([&](wxDialog& d) -> guitest::DialogPlan {
            if (dynamic_cast<wxFileDialog*>(&d))
                return SaveUnder(save.folder, save.typedName, save.file, &picked);
            if (auto* writing = dynamic_cast<SaveDialog*>(&d))
                return guitest::DialogPlan::Show(
                    {guitest::WaitUntil("wait until saved", [writing](wxDialog&) { return writing->IsFinished(); }),
                     guitest::Do("done", [&](wxDialog&) { saved = true; }),
                     guitest::ClickWindow("click Done", [writing](wxDialog&) { return writing->GetAbortButton(); })});
            return wxID_OK;
        });
        wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
        run.Frame()->GetEventHandler()->ProcessEvent(saveAs);
        EXPECT_TRUE(driver.Finished()) << save.what;
        EXPECT_EQ(Shown(picked.proposed), Shown(proposedBytes)) << save.what << ": valid text, as the chooser shows it";
        EXPECT_TRUE(saved) << save.what;
        EXPECT_EQ(Shown(Bytes(Current()->GetOutputFileName().GetFullPath())), Shown(save.file)) << save.what;
        std::string told;
        for (const guitest::DialogRecord& record : driver.Records())
            told += record.title.utf8_string() + ": " + record.message.utf8_string() + "\n";
        EXPECT_TRUE(fs::exists(save.file)) << save.what << ": " << Shown(save.file) << "\n" << told;
    }
}

// Add Images adds every photo picked at once; Add Folder adds the photo in
// each folder picked itself; the summary of an addition shows each name as
// the chooser shows it (its stray bytes as U+FFFD), valid text for its list.
TEST_F(OddNameRoads, AddImagesAndAddFolderAddTheFilesPicked)
{
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    ASSERT_TRUE(run.App().IsBatchMode());
    Picked picked;
    {
        guitest::DialogDriver driver({PickFiles(files, &picked, "add_images_odd_names")});
        run.BatchView()->AddImages();
        EXPECT_TRUE(driver.Finished());
        // Nothing was left out: no summary came.
        EXPECT_EQ(driver.Shown(), 1u);
    }
    EXPECT_TRUE(picked.filterKept) << "the first filter (All Formats) lists them all";
    // In the order the chooser lists them.
    EXPECT_EQ(Sorted(JobFiles()), Sorted(files));

    for (size_t i = 0; i < folders.size(); ++i) {
        const size_t before = run.Batch()->GetJobCount();
        guitest::DialogDriver driver({apprun::AnswerFolderDialog(basalt::PathFromSystem(folders[i].c_str()))});
        run.BatchView()->AddFolder();
        EXPECT_TRUE(driver.Finished()) << labels[i];
        ASSERT_EQ(run.Batch()->GetJobCount(), before + 1) << labels[i];
        EXPECT_EQ(Shown(JobFiles().back()), Shown(folders[i] + "/inside.png")) << labels[i];
    }

    const std::string notImages = dir.Path("notimages");
    fs::create_directories(notImages);
    wxArrayString offered = apprun::Strings({basalt::PathFromSystem(files[0].c_str())});
    std::vector<std::string> expected;
    for (const testhome::OddName& odd : testhome::OddNames()) {
        const std::string file = notImages + "/" + odd.stem + ".png";
        std::ofstream(file) << "only text";
        offered.push_back(basalt::PathFromSystem(file.c_str()));
        expected.push_back(notImages + "/" + testhome::ShownStem(odd) + ".png");
    }
    std::vector<std::string> listed;
    guitest::DialogDriver driver([&](wxDialog& d) {
        if (auto* results = dynamic_cast<BatchAdditionResultsDialog*>(&d))
            for (const wxString& line : results->GetNotAddedList()->GetStrings())
                listed.push_back(line.utf8_string());
        return int(wxID_OK);
    });
    run.BatchView()->AddFilesAndShowAdditionResults(offered);
    EXPECT_EQ(listed, expected);
}

// The batch settings' Browse fills the output folder field with each
// folder picked as the chooser shows it, and Start Batch takes the folder
// itself. Batch > Open lists and opens a batch file whose name is no text,
// and Save writes that same file.
TEST_F(OddNameRoads, TheBatchTakesTheOutputFolderAndTheBatchFilePicked)
{
    ASSERT_TRUE(run.Start());
    run.App().NewBatch();
    {
        guitest::DialogDriver answerer(wxID_OK);
        run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({basalt::PathFromSystem(files[0].c_str())}));
    }
    ASSERT_EQ(run.Batch()->GetJobCount(), 1u);

    // One Browse for each folder, in one dialog; then Start Batch. A
    // chooser answers with the folder of the row whose Browse was clicked.
    size_t row = 0;
    std::vector<int> choosers(folders.size());
    std::vector<std::string> fields, taken;
    guitest::DialogDriver settings([&](wxDialog& d) -> guitest::DialogPlan {
        if (dynamic_cast<wxDirDialog*>(&d)) {
            ++choosers[row];
            return apprun::AnswerFolderDialog(basalt::PathFromSystem(folders[row].c_str()));
        }
        auto* dialog = dynamic_cast<GlobalBatchSettingsDialog*>(&d);
        if (!dialog)
            // The run itself is the output code's.
            return wxID_CANCEL;
        std::vector<guitest::DialogStep> steps = {guitest::WaitShown()};
        for (size_t i = 0; i < folders.size(); ++i) {
            steps.push_back(guitest::Do("row " + labels[i], [&row, i](wxDialog&) { row = i; }));
            steps.push_back(guitest::ClickWindow(
                "click Browse for " + labels[i], [dialog](wxDialog&) { return dialog->GetBrowseButton(); },
                [&choosers, i](wxDialog&) { return choosers[i] > 0; }));
            steps.push_back(guitest::Do("read the field", [&, dialog](wxDialog&) {
                fields.push_back(dialog->GetFolderText()->GetValue().utf8_string());
                taken.push_back(Bytes(dialog->GetFolder()));
            }));
        }
        steps.push_back(guitest::Screenshot("batch_settings_odd_folder"));
        steps.push_back(
            guitest::ClickWindow("click Start Batch", [dialog](wxDialog&) { return dialog->GetStartButton(); }));
        return guitest::DialogPlan::Show(std::move(steps));
    });
    run.App().StartBatch();
    EXPECT_TRUE(settings.Finished());
    for (const guitest::DialogRecord& record : settings.Records())
        EXPECT_EQ(record.message, "") << "no message box: " << record.title;
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(Shown(fields[i]), Shown(shownFolders[i])) << labels[i];
        EXPECT_EQ(Shown(taken[i]), Shown(folders[i])) << labels[i];
    }
    EXPECT_EQ(fields.size(), folders.size());
    EXPECT_EQ(Shown(Bytes(run.Batch()->m_outputFolder)), Shown(folders.back()));

    const std::string plain = dir.Path("batch.txb");
    ASSERT_TRUE(run.Batch()->OnSaveDocument(plain));
    const std::string batchFile = dir.Path("b\xE9.txb");
    fs::rename(plain, batchFile);
    run.App().NewBatch();
    ASSERT_EQ(run.Batch()->GetJobCount(), 0u);

    Picked picked;
    guitest::DialogDriver driver({PickFiles({batchFile}, &picked)});
    run.App().OpenBatchDialog();
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(picked.filterKept) << "the batch files' filter lists it";
    EXPECT_EQ(Shown(Bytes(run.Batch()->GetFilename())), Shown(batchFile));
    ASSERT_EQ(run.Batch()->GetJobCount(), 1u);

    // One more photo, saved: the same file holds both.
    {
        guitest::DialogDriver answerer(wxID_OK);
        run.BatchView()->AddFilesAndShowAdditionResults(apprun::Strings({basalt::PathFromSystem(files[1].c_str())}));
    }
    EXPECT_TRUE(run.Batch()->Save());
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
        if (entry.is_regular_file())
            names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"b\xE9.txb"});
    run.App().NewBatch();
    ASSERT_TRUE(run.App().OpenBatch(basalt::PathFromSystem(batchFile.c_str()), false));
    EXPECT_EQ(JobFiles(), (std::vector<std::string>{files[0], files[1]}));
}

// The program started with such a photo's name opens it.
TEST_F(OddNameRoads, TheCommandLineOpensThePhotoNamed)
{
    ASSERT_TRUE(run.Start({files[1]}));
    EXPECT_TRUE(run.startDialogs.empty()) << run.startDialogs[0].message;
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Shown(Bytes(Current()->GetFilename())), Shown(files[1]));
}

} // namespace

// The running program's settled preview shows what its own Save As writes:
// a photograph opened as a user opens one, enlarged with the method and
// preset a new user starts with, the view at 100 % in the middle and
// towards a corner.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "basalt/settings.h"
#include "basalt/sizeunits.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/unitctrl.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "panels/methodbook.h"
#include "panels/methodpage.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/presetcombo.h"
#include "panels/tximagenavigator.h"
#include "support/filedialoganswers.h"
#include "support/pickchoice.h"
#include "support/previewcompare.h"
#include "support/programsave.h"
#include "support/programtest.h"
#include "support/typepercent.h"

namespace {

// A photograph from a Debian package (mate-backgrounds): a red ladybird on
// a green stem among blue flowers.
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/LadyBird.jpg";

// Renders and saves under AddressSanitizer take a while.
constexpr int kRenderTimeoutMs = 240000;

struct Place {
    const char* name;
    double x, y; // the view's centre, 0..1 of the output
};

// The middle (where the view starts), the ladybird, and the top left
// corner with its blue flowers.
const Place kPlaces[] = {{"middle", 0.5, 0.5}, {"ladybird", 0.72, 0.52}, {"top_left", 0.0, 0.0}};

struct Shot {
    const Place* place;
    wxImage image;
    protest::PreviewPlacement at;
};

struct PreviewAgainstSaveAs : protest::ProgramTest, testing::WithParamInterface<int> {
    wxString Path(const std::string& name) const { return wxString::FromUTF8(dir.Path(name)); }

    // A 600 x 400 photograph as PNG, written by another program.
    wxString MakePhoto()
    {
        const wxString photo = Path("ladybird.png");
        wxArrayString output, errors;
        const wxString command = wxString::Format("/usr/bin/convert \"%s\" -resize 600x400^ -gravity center "
                                                  "-extent 600x400 -strip \"PNG24:%s\"",
                                                  kPhoto, photo);
        if (wxExecute(command, output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE) != 0)
            return wxString();
        return photo;
    }

    // The width typed in per cent, as a user sizes the output.
    void TypeWidthPercent(FilterDoc* job, int percent)
    {
        protest::TypeWidthPercent(Frame(), percent);
        ASSERT_TRUE(guitest::WaitFor([&] {
            unsigned w = 0, h = 0;
            job->GetOutputPixelDimensions(w, h);
            return int(w) == 6 * percent && int(h) == 4 * percent;
        })) << "the output is " << percent << " %";
    }

    // Save As to a PNG file, as a user saves.
    void SaveAs(const wxString& path)
    {
        protest::FileDialogAnswers answers({{path, protest::FilterOf("png")}}, protest::LetSavesRun);
        protest::PressSave(Frame());
        ASSERT_TRUE(guitest::WaitFor([&] { return answers.AnsweredCount() == 1; }, 10000)) << "the file dialog";
        ASSERT_TRUE(guitest::WaitFor([&] { return wxFileName::Exists(path) && !protest::SaveDialogOpen(); },
                                     kRenderTimeoutMs))
            << "the save ends";
        guitest::Pump(300);
    }
};

} // namespace

TEST_P(PreviewAgainstSaveAs, TheSettledPreviewOfThePhotoEqualsSaveAsAtThePlacesShown)
{
    const int percent = GetParam();
    ASSERT_TRUE(wxFileName::FileExists(kPhoto)) << kPhoto << ": the install script's test packages are missing";
    const wxString photo = MakePhoto();
    ASSERT_FALSE(photo.empty()) << "/usr/bin/convert writes the photo";

    // Opened as the program opens the file it is started on; a file opened
    // before the start-up tasks ran would be replaced by the example.
    StartProgram({photo.ToStdString()});
    // A finished save closes its dialog (the program's own settings).
    basalt::WriteProductInt("WindowSettings/CloseWindowWhenFinished", 1);
    ASSERT_TRUE(guitest::WaitFor([&] { return Current() && Current()->GetFilename() == photo; }, 10000))
        << "the photo opens";
    FilterDoc* job = Current();
    int width = 0, height = 0;
    job->GetImage().GetCroppedSize(width, height);
    ASSERT_EQ(width, 600);
    ASSERT_EQ(height, 400);

    // What a new user starts with.
    ASSERT_EQ(job->GetMethod()->GetCode(), MethodCode("ltmx"));
    txMethodView* methods = Frame()->m_methodView;
    EXPECT_EQ(methods->GetPanel()->GetBook()->GetChoiceCtrl()->GetStringSelection(), "Lattix Max");
    // The star marks the method's first preset.
    EXPECT_EQ(methods->GetCurrentPagePanel()->GetPresetChooser()->GetStringSelection(), "Generic *");

    // The photo's own preview first: a render stopped by the new size
    // would look settled.
    txImageNavigator* nav = Frame()->m_navigator;
    ASSERT_TRUE(protest::WaitForSettledPreview(*nav, kRenderTimeoutMs)) << "the photo's preview settles";
    TypeWidthPercent(job, percent);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(protest::WaitForSettledPreview(*nav, kRenderTimeoutMs)) << "the enlarged preview settles";
    ASSERT_EQ(nav->GetZoom(), 1.0) << "the preview starts at 100 %";

    std::vector<Shot> shots;
    for (const Place& place : kPlaces) {
        // A view that did not move stays settled.
        if (nav->SetViewCentre(place.x, place.y)) {
            ASSERT_TRUE(protest::WaitForSettledPreview(*nav, kRenderTimeoutMs))
                << "the preview settles: " << place.name;
        }
        const wxImage image = guitest::Screenshot(nav->GetPreviewWindow());
        guitest::SaveShot(image, "preview_" + std::to_string(percent) + "_" + place.name);
        shots.push_back({&place, image, protest::PreviewPlacement::Of(*nav)});
    }

    const wxString saved = Path("saved.png");
    SaveAs(saved);
    if (HasFatalFailure())
        return;
    wxImage file;
    ASSERT_TRUE(file.LoadFile(saved, wxBITMAP_TYPE_PNG)) << "the saved file reads";
    ASSERT_EQ(file.GetWidth(), 6 * percent);
    ASSERT_EQ(file.GetHeight(), 4 * percent);

    for (const Shot& shot : shots) {
        const protest::PreviewDifference d = protest::ComparePreviewWithFile(shot.image, shot.at, file);
        std::printf("[ preview ] %d %% %s: largest difference %d, %.2f %% of samples more than one level off, "
                    "over %ld pixels\n",
                    percent, shot.place->name, d.largest, 100.0 * d.ShareOff(), d.compared);
        EXPECT_GT(d.compared, 100000) << shot.place->name << ": the preview shows the output";
        EXPECT_LE(d.largest, 1) << shot.place->name << ": the preview differs from the saved file";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PreviewAgainstSaveAs, testing::Values(400, 200),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Percent";
                         });

// The settled preview at 100 % shows the pixels the saved file has at that
// place, away from the output's top-left corner too: film grain, generated
// detail and kernel phases follow the output, not the visible region.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "basalt/imagerect.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"
#include "support/enginerun.h"
#include "support/previewcompare.h"
#include "support/previewframe.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace {

// A photograph from a Debian package (mate-backgrounds, "GreenMeadow").
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";

struct PreviewAgainstFile : protest::PreviewFrameTestOf<testing::TestWithParam<const char*>> {
    commontest::TempDir dir;

    void SetUp() override { ShowPreviewFrame(wxSize(900, 700)); }
};

}  // namespace

TEST_P(PreviewAgainstFile, TheSettledPreviewAt100PercentEqualsTheSavedFileAwayFromTheCorner)
{
    ASSERT_TRUE(std::filesystem::exists(kPhoto)) << kPhoto << ": the install script's test packages are missing";
    // Whatever the frame asks on the way is answered, and must not be needed.
    guitest::DialogDriver answers(wxID_OK);
    txImageNavigator* nav = frame->m_navigator;
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(LoadJob(kPhoto));
    // A part of the meadow with grass detail, enlarged 3.7 times: larger
    // than the preview window, so the view can sit away from the corner,
    // and with output pixels between source pixels. Red and blue change
    // together in the grass, so a mix-up of the two would hardly show here
    // (nav_saveas_guitest's ladybird shows it).
    basalt::ImageRect crop;
    crop.InitAbsolute(520.0f, 610.0f, 230.0f, 180.0f);
    ASSERT_TRUE(job->Crop(crop, false));
    job->SetMethodByIndex(commontest::MethodIndex(GetParam()));
    job->SetWidth(SU_PIXELS, 851);
    job->SetHeight(SU_PIXELS, 666);
    job->SetOutputFormat("png");
    job->SetOutputFileName(wxFileName(dir.Root().string(), "saved.png"));
    job->SetFileExistsAction(2);  // overwrite
    batch->SetCurrentImage(job);
    txUpdateViewHint hint(0xffff, nullptr);
    batch->UpdateAllViews(nullptr, &hint);
    ASSERT_TRUE(nav->HasImageGeometry());
    ASSERT_EQ(nav->GetOutputSize(), basalt::Point(851, 666));

    // 100 %, the view towards the lower right.
    nav->SetZoom(1.0);
    nav->SetViewCentre(0.66, 0.61);
    const basalt::RectD visible = nav->GetVisibleRect(kNavOutput);
    ASSERT_GT(visible.x, 50.0) << "the view is away from the left edge";
    ASSERT_GT(visible.y, 50.0) << "the view is away from the top edge";

    ASSERT_TRUE(protest::WaitForSettledPreview(*nav, 240000)) << "the preview settles";
    const wxImage shot = guitest::Screenshot(nav->GetPreviewWindow());
    guitest::SaveShot(shot, std::string("preview_at_100_") + GetParam());

    ResizeSaveBase save(false);
    save.Start(job, true);
    save.Wait();
    ASSERT_TRUE(save.GetResult()) << "the file is saved";
    wxImage saved;
    ASSERT_TRUE(saved.LoadFile(dir.Path("saved.png"), wxBITMAP_TYPE_PNG)) << "the saved file reads";

    const protest::PreviewDifference d =
        protest::ComparePreviewWithFile(shot, protest::PreviewPlacement::Of(*nav), saved);
    EXPECT_GT(d.compared, 100000) << "the preview shows the output";
    EXPECT_LE(d.largest, 1) << "the preview differs from the saved file";
    std::printf("[ preview ] %s: largest difference %d over %ld pixels\n", GetParam(), d.largest, d.compared);
    EXPECT_TRUE(answers.Records().empty()) << "no dialog was expected";
}

INSTANTIATE_TEST_SUITE_P(Methods, PreviewAgainstFile, testing::Values("lattixmax", "lattix", "lanczos", "nn"));

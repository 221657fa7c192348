// The real main frame showing a photo and its live preview: the frame's
// timer starts the render, the status-bar gauge runs while it renders, and
// the rendered result replaces the scaled view.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/gauge.h>

#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"
#include "support/enginerun.h"
#include "support/previewframe.h"
#include "support/testenv.h"

namespace {

// A photograph from a Debian package (mate-backgrounds, "GreenMeadow").
const char* const kPhoto = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";

struct FramePreview : protest::PreviewFrameTestOf<> {
    void SetUp() override { ShowPreviewFrame(wxSize(1200, 860)); }
};

}  // namespace

TEST_F(FramePreview, ThePhotoAndItsResizedPreviewAppearInTheFrame)
{
    if (!std::filesystem::exists(kPhoto))
        FAIL() << "the photo package is not installed" << " (scripts/install-deps.sh --tests and the build provide it)";
    txImageNavigator* nav = frame->m_navigator;
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(LoadJob(kPhoto));
    job->SetMethodByIndex(commontest::MethodIndex("lanczos"));
    job->SetWidth(SU_PIXELS, 2560);
    job->SetHeight(SU_PIXELS, 2048);
    batch->SetCurrentImage(job);
    txUpdateViewHint hint(HINT_EVERYTHING, nullptr);
    batch->UpdateAllViews(nullptr, &hint);

    ASSERT_TRUE(nav->HasImageGeometry());
    EXPECT_EQ(nav->GetSourceSize(), basalt::Point(1280, 1024));
    EXPECT_EQ(nav->GetOutputSize(), basalt::Point(2560, 2048));
    const basalt::IxaImage scaled(nav->GetPreviewImage(), true);
    const wxImage before = guitest::Screenshot(frame, false);
    guitest::SaveShot(before, "frame_scaled_view");

    // The frame's own timer polls; the gauge shows while the render runs.
    bool gaugeShown = false;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            gaugeShown = gaugeShown || frame->GetGauge()->IsShown();
            return gaugeShown && !frame->GetGauge()->IsShown() && nav->GetRenderThread() == nullptr;
        },
        60000));

    // The rendered result differs from the quick enlargement it replaced.
    const basalt::IxaImage& preview = nav->GetPreviewImage();
    ASSERT_EQ(preview.GetWidth(), scaled.GetWidth());
    long changed = 0, total = 0;
    for (int y = 0; y < preview.GetHeight(); y += 4)
        for (int x = 0; x < preview.GetWidth(); x += 4, ++total)
            changed += preview.GetPixelARGB(x, y) != scaled.GetPixelARGB(x, y);
    EXPECT_GT(changed, total / 4);

    // On the screen: the preview window shows the preview image, and the
    // overview shows the photo with its navigation box.
    PreviewWindow* window = nav->GetPreviewWindow();
    const wxImage shot = guitest::Screenshot(window);
    guitest::SaveShot(guitest::Screenshot(frame, false), "frame_preview");
    int same = 0;
    for (int i = 0; i < 20; ++i) {
        const int x = 10 + i * (shot.GetWidth() - 20) / 20, y = 10 + i * (shot.GetHeight() - 20) / 20;
        const uint32_t argb = preview.GetPixelARGB(x, y);
        same += shot.GetRed(x, y) == ((argb >> 16) & 0xFF) && shot.GetGreen(x, y) == ((argb >> 8) & 0xFF) &&
                shot.GetBlue(x, y) == (argb & 0xFF);
    }
    EXPECT_GE(same, 18);
    const wxImage overview = guitest::Screenshot(nav->GetNavigationWindow());
    EXPECT_NE(overview.GetRed(20, 50), 0xB8);
}

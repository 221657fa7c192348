// The settled preview at 100 % shows the pixels the saved file has at that
// place, away from the output's top-left corner too: film grain, generated
// detail and kernel phases follow the output, not the visible region.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/image.h"
#include "basalt/imagerect.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "imagecodec/imageloader.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"
#include "support/enginerun.h"
#include "support/previewframe.h"
#include "support/tempdir.h"
#include "support/testenv.h"
#include "support/testphoto.h"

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
    // and with output pixels between source pixels.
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

    // Settled: the frame's timer started the render, and its end was
    // presented.
    bool started = false;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            started = started || nav->GetRenderThread() != nullptr;
            return started && nav->GetRenderThread() == nullptr && !nav->IsRendering();
        },
        240000))
        << "the preview settles";
    guitest::Pump(300);
    const wxImage shot = guitest::Screenshot(nav->GetPreviewWindow());
    guitest::SaveShot(shot, std::string("preview_at_100_") + GetParam());

    ResizeSaveBase save(false);
    save.Start(job, true);
    save.Wait();
    ASSERT_TRUE(save.GetResult()) << "the file is saved";
    const std::unique_ptr<basalt::IxaImage> saved = DecodeFileRgb8(dir.Path("saved.png"));
    ASSERT_NE(saved, nullptr);

    // Every preview pixel that shows the output against the file's pixel.
    constexpr int kCorner = 4;
    int largest = 0;
    long compared = 0;
    for (int py = 0; py < shot.GetHeight(); ++py)
        for (int px = 0; px < shot.GetWidth(); ++px) {
            // The theme rounds the window's corners.
            const int w = shot.GetWidth(), h = shot.GetHeight();
            if ((px < kCorner || px >= w - kCorner) && (py < kCorner || py >= h - kCorner))
                continue;
            const basalt::PointD o = nav->ConvertPoint(basalt::PointD(px + 0.5, py + 0.5), kNavPreview, kNavOutput);
            const int ox = int(std::floor(o.x)), oy = int(std::floor(o.y));
            if (ox < 0 || oy < 0 || ox >= saved->GetWidth() || oy >= saved->GetHeight())
                continue;
            // The format's name reads the pixel as a little-endian number:
            // red comes first in memory.
            const uint8_t* rgb = saved->GetRow(oy) + size_t(ox) * 3;
            const int want[3] = {rgb[0], rgb[1], rgb[2]};
            const int got[3] = {shot.GetRed(px, py), shot.GetGreen(px, py), shot.GetBlue(px, py)};
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(got[c] - want[c]));
            ++compared;
        }
    EXPECT_GT(compared, 100000) << "the preview shows the output";
    EXPECT_LE(largest, 1) << "the preview differs from the saved file";
    std::printf("[ preview ] %s: largest difference %d over %ld pixels\n", GetParam(), largest, compared);
    EXPECT_TRUE(answers.Records().empty()) << "no dialog was expected";
}

INSTANTIATE_TEST_SUITE_P(Methods, PreviewAgainstFile, testing::Values("lattixmax", "lattix", "lanczos", "nn"));

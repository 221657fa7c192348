// The application's navigator on a job of a batch document: the live
// preview equals the saved result, the preview run's reporting rules, and
// how the navigator follows the document's updates.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "basalt/file.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/resizesavebase.h"
#include "guitest/guitest.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/memcodec.h"
#include "panels/previewprogress.h"
#include "panels/previewresizer.h"
#include "panels/tximagenavigator.h"
#include "support/enginerun.h"
#include "support/jobfixture.h"
#include "support/previewframe.h"
#include "support/rawcodec.h"
#include "support/testphoto.h"

using basalt::IxaImage;

namespace {

class RecordingProgress : public PreviewProgress {
public:
    void ShowProgress() override { ++shown; }
    void SetProgress(float fraction) override { fractions.push_back(fraction); }
    void HideProgress() override { ++hidden; }
    int shown = 0, hidden = 0;
    std::vector<float> fractions;
};

struct AppNavigator : testing::Test {
    commontest::JobFixture f;
    wxFrame* frame = nullptr;
    txImageNavigator* nav = nullptr;
    BatchDoc* batch = nullptr;
    RecordingProgress& progress = *new RecordingProgress;  // the navigator's

    void SetUp() override
    {
        protest::RegisterPreviewEngine();
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(10, 10), wxSize(500, 300));
        auto* side = new wxPanel(frame);
        nav = txImageNavigator::Create(frame, 149, 100, side);
        nav->SetProgressDisplay(std::unique_ptr<PreviewProgress>(&progress));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(side, 0, wxEXPAND);
        row->Add(nav->GetOuterSizer(), 1, wxEXPAND);
        frame->SetSizer(row);
        frame->Show();
        EXPECT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); }));
        frame->Layout();
        guitest::Pump(100);
        batch = new BatchDoc;
        nav->SetDocument(batch);
    }
    void TearDown() override
    {
        // The batch document goes with its last view.
        delete nav;
        frame->Destroy();
        guitest::Pump(50);
        Filter::UnregisterAll();
    }
    // A 160 x 120 pattern resized to 400 x 300 with the method.
    FilterDoc* NewJob(const char* method, const char* name = "src.trw")
    {
        FilterDoc* job = f.NewJob(false);
        rawcodec::WritePatternFile(f.dir.Path(name), 160, 120, basalt::PixelFormat(basalt::PixelFormatBgr24));
        EXPECT_TRUE(job->LoadImage(f.dir.Path(name), ""));
        job->SetMethodByIndex(commontest::MethodIndex(method));
        job->SetWidth(SU_PIXELS, 400);
        job->SetHeight(SU_PIXELS, 300);
        return job;
    }
    void Select(std::vector<FilterDoc*> jobs, int flags = HINT_EVERYTHING)
    {
        auto* list = new basalt::DynList<FilterDoc>;
        for (FilterDoc* job : jobs)
            list->Append(job);
        batch->SetBatchMode(true);
        batch->SetSelectedDocs(list);
        txUpdateViewHint hint(flags, nullptr);
        batch->UpdateAllViews(nullptr, &hint);
    }
    // Polls as the frame's timer does until a render was presented whole.
    bool RenderOnce()
    {
        nav->RequestRender();
        const int before = progress.hidden;
        return guitest::WaitFor(
            [&] {
                nav->Poll();
                guitest::Pump(100);
                return progress.hidden > before && nav->GetRenderThread() == nullptr;
            },
            20000);
    }
};

// A navigator without windows that records what is presented.
class RecordingNavigator : public IxaImageNavigator {
public:
    std::vector<int> presented;
    uint32_t GetTimeMs() override { return 0; }
    void Sleep(int) override {}
    basalt::IxaThread* CreateRenderThread() override { return nullptr; }
    bool IsRenderThreadRunning(basalt::IxaThread*) override { return false; }
    void PresentRenderedRows(int rows) override { presented.push_back(rows); }
};

}  // namespace

TEST_F(AppNavigator, ThePreviewAtFullSizeEqualsTheSavedResult)
{
    // The kernel methods with their unsharp mask and the network method:
    // the visible region, rendered with its margin, has the pixels of the
    // whole image.
    for (const char* method : {"lanczos", "bicubic", "mitchell", "lattixxl"}) {
        FilterDoc* job = NewJob(method);
        job->SetOutputFormat("png");
        job->SetOutputFileName(wxFileName(wxString::FromUTF8(f.dir.Root().string()), "saved.png"));
        job->SetFileExistsAction(2);
        {
            ResizeSaveBase save;
            save.Start(job, false);
            ASSERT_TRUE(save.GetResult()) << method;
        }
        std::unique_ptr<IxaImage> saved = DecodeFile(f.dir.Path("saved.png"));
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->GetWidth(), 400);

        Select({job});
        ASSERT_EQ(nav->GetZoom(), 1.0);
        ASSERT_TRUE(RenderOnce()) << method;
        // The preview shows a part of the output one to one.
        const basalt::RectD visible = nav->GetVisibleRect(kNavOutput);
        ASSERT_LT(visible.width, 400);
        ASSERT_LT(visible.height, 300);
        const IxaImage& preview = nav->GetPreviewImage();
        int worst = 0;
        for (int y = 0; y < int(visible.height); y += 3)
            for (int x = 0; x < int(visible.width); x += 3) {
                const basalt::PointD p = nav->ConvertPoint(
                    basalt::PointD(int(visible.x) + x + 0.5, int(visible.y) + y + 0.5), kNavOutput, kNavPreview);
                const uint32_t a = preview.GetPixelARGB(int(p.x), int(p.y));
                const uint32_t b = saved->GetPixelARGB(int(visible.x) + x, int(visible.y) + y);
                for (int c = 0; c < 24; c += 8)
                    worst = std::max(worst, std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)));
            }
        EXPECT_LE(worst, 1) << method;
        Select({});
    }
}

TEST_F(AppNavigator, ARenderDrivesTheGaugeAndHidesItAtTheEnd)
{
    FilterDoc* job = NewJob("lanczos");
    Select({job});
    ASSERT_TRUE(RenderOnce());
    EXPECT_EQ(progress.shown, progress.hidden);
    EXPECT_GE(progress.shown, 1);
}

TEST_F(AppNavigator, TwoSelectedJobsDisableThePanelAndOneShowsItsSelectionAgain)
{
    FilterDoc* first = NewJob("lanczos", "a.trw");
    FilterDoc* second = NewJob("lanczos", "b.trw");
    basalt::ImageRect stored;
    stored.InitAbsolute(10, 20, 30, 40);
    first->SetSelection(stored);
    Select({first});
    EXPECT_TRUE(nav->GetPanel()->IsEnabled());
    EXPECT_TRUE(nav->HasImageGeometry());
    EXPECT_EQ(nav->GetSelection().width, 30.f);

    Select({first, second});
    EXPECT_FALSE(nav->GetPanel()->IsEnabled());
    EXPECT_FALSE(nav->HasSourceImage());
    EXPECT_FALSE(nav->HasSelection());

    Select({first});
    EXPECT_TRUE(nav->GetPanel()->IsEnabled());
    EXPECT_EQ(nav->GetSourceSize(), basalt::Point(160, 120));
    EXPECT_EQ(nav->GetSelection().x, 10.f);
    EXPECT_EQ(nav->GetSelection().height, 40.f);
}

TEST_F(AppNavigator, SettingsChangesKeepThePhotoAndSizeChangesTheOutput)
{
    FilterDoc* job = NewJob("lanczos");
    Select({job});
    nav->SetZoom(2.0);
    nav->SetSelection([] {
        basalt::ImageRect r;
        r.InitAbsolute(5, 5, 20, 20);
        return r;
    }());
    // A method change: same photo, zoom and selection; a render is due.
    Select({job}, 0x8);
    EXPECT_EQ(nav->GetZoom(), 2.0);
    EXPECT_TRUE(nav->HasSelection());
    EXPECT_EQ(nav->GetOutputSize(), basalt::Point(400, 300));
    // The size alone: the output changes and the selection goes.
    job->SetWidth(SU_PIXELS, 320);
    job->SetHeight(SU_PIXELS, 240);
    Select({job}, 0x4);
    EXPECT_EQ(nav->GetOutputSize(), basalt::Point(320, 240));
    EXPECT_EQ(nav->GetSourceSize(), basalt::Point(160, 120));
    EXPECT_FALSE(nav->HasSelection());
}

TEST_F(AppNavigator, AStopHintOnlyStopsTheRender)
{
    FilterDoc* job = NewJob("lanczos");
    Select({job});
    nav->RestartRendering();
    txUpdateViewHint hint(HINT_JOB_CHANGING, nullptr);
    batch->UpdateAllViews(nullptr, &hint);
    EXPECT_EQ(nav->GetRenderThread(), nullptr);
    EXPECT_EQ(nav->GetSourceSize(), basalt::Point(160, 120));
}

TEST(PreviewResizerReports, RowsArePresentedInStepsOfMoreThan24Rows)
{
    RecordingNavigator nav;
    RecordingProgress progress;
    PreviewResizer* run = new PreviewResizer(&nav, &progress);
    IxaImage region(100, 240, basalt::PixelFormat(basalt::PixelFormatBgr24));
    run->SetTarget(&region, {0, 0});
    run->GetOutputScanLine(240);  // every row handed out
    struct Report {
        float progress, completed;
        int presented;  // -1: nothing presented
    };
    // 24 rows of 240 are a step of 0.1.
    const std::vector<Report> reports = {
        {0.01f, 0.01f, 2},   // the first report always
        {0.05f, 0.05f, -1},  // a small step is skipped once
        {0.06f, 0.06f, -1},  // ... but not twice: acted on, yet 0.05 of rows is not due
        {0.20f, 0.20f, 48},  // a large step
        {0.35f, 0.25f, -1},  // progress due, rows not
        {0.50f, 0.50f, 120},
    };
    for (const Report& r : reports) {
        const size_t before = nav.presented.size();
        EXPECT_FALSE(run->OnProgress(r.progress, r.completed));
        if (r.presented < 0)
            EXPECT_EQ(nav.presented.size(), before) << r.progress;
        else
            EXPECT_EQ(nav.presented.back(), r.presented) << r.progress;
    }
    EXPECT_EQ(progress.fractions, (std::vector<float>{0.01f, 0.06f, 0.20f, 0.35f, 0.50f}));
    // An abort between reports stops the run at the next one.
    nav.SetAbortFlag(1);
    const size_t before = nav.presented.size();
    EXPECT_TRUE(run->OnProgress(0.9f, 0.9f));
    EXPECT_EQ(nav.presented.size(), before);
    run->Destroy();
    EXPECT_EQ(progress.hidden, 1);
}

TEST(PreviewResizerReports, OnlyRowsAlreadyWrittenArePresented)
{
    RecordingNavigator nav;
    PreviewResizer* run = new PreviewResizer(&nav, nullptr);
    IxaImage region(100, 200, basalt::PixelFormat(basalt::PixelFormatBgr24));
    run->SetTarget(&region, {0, 0});
    run->GetOutputScanLine(30);  // rows 0 to 29 are done, row 30 is being written
    run->OnProgress(0.5f, 0.5f);
    EXPECT_EQ(nav.presented.back(), 30);
    run->Destroy();
}

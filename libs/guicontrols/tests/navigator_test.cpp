// The navigator core without windows: view model, work images, and the
// render hand-shake with a real render thread and a test clock.
#include <atomic>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "guicontrols/imgnav.h"

using basalt::IxaImage;
using basalt::PixelFormat;
using basalt::Point;
using basalt::PointD;
using basalt::Rect;
using basalt::RectD;

namespace {

// Initialises the toolkit once around all tests, without an application object, so navigator code
// that needs the toolkit runs without windows.
struct ToolkitBase : testing::Environment {
    void SetUp() override { wxInitialize(); }
    void TearDown() override { wxUninitialize(); }
};
// Google Test takes ownership of the environment; the pointer is kept only to register it at
// static initialisation.
[[maybe_unused]] testing::Environment* const g_toolkit = testing::AddGlobalTestEnvironment(new ToolkitBase);

// A navigator whose clock the test sets, whose renderer fills the region
// with one colour (or waits for the abort flag), and that counts threads.
class TestNavigator : public IxaImageNavigator {
public:
    // Returned by GetTimeMs, so every timing decision Poll makes follows the values the test
    // assigns here.
    uint32_t clock = 0;
    // Atomic because RenderRegion, which increments renders, runs on the render thread while the
    // test reads the counts.
    std::atomic<int> threadsMade{0}, threadsDeleted{0}, renders{0};
    // When set, RenderRegion keeps running until an abort is requested, so the test can stop a
    // render that is still in progress.
    std::atomic<bool> blockUntilAbort{false};
    // Opaque green in ARGB, distinct from the red photo, so a rendered region can be told apart
    // from the scaled source.
    uint32_t renderColour = 0xFF00FF00;
    int viewChanges = 0;
    std::vector<int> presented;

    // Rendering is stopped before the members are destroyed, because the render thread may still
    // be reading blockUntilAbort and renderColour.
    ~TestNavigator() override { StopRendering(); }

    uint32_t GetTimeMs() override { return clock; }
    void Sleep(int ms) override { basalt::IxaThread::Sleep(uint32_t(ms)); }
    basalt::IxaThread* CreateRenderThread() override
    {
        auto* thread = new NavigatorRenderThread(this, true);
        ++threadsMade;
        thread->Start(3);
        return thread;
    }
    // A null thread counts as not running, so the navigator can ask before it has ever made one.
    bool IsRenderThreadRunning(basalt::IxaThread* thread) override { return thread && thread->IsRunning(); }
    void DeleteRenderThread(basalt::IxaThread* thread) override
    {
        if (!thread)
            return;
        basalt::DeleteThread(thread);
        ++threadsDeleted;
    }
    void RenderRegion(qvNavSourceImage&, IxaImage& target, Point) override
    {
        ++renders;
        // Sleeps 1 ms between checks so the loop does not spin the processor while it waits for
        // the abort.
        while (blockUntilAbort.load() && !IsAbortRequested())
            basalt::IxaThread::Sleep(1);
        // The whole target is filled whatever the region's position, so every rendered pixel has
        // renderColour.
        target.FillRect(0, 0, target.GetWidth(), target.GetHeight(), renderColour, basalt::IxaDrawFilled);
    }
    void OnViewChanged() override { ++viewChanges; }
    void PresentRenderedRows(int rows) override
    {
        presented.push_back(rows);
        // The base class is still called, so recording the row count does not stop the rows from
        // reaching the preview.
        IxaImageNavigator::PresentRenderedRows(rows);
    }
    // Polls every 300 ms of the test clock until the thread finished or
    // the limit is reached; returns the clock at the first render start.
    void WaitForRenderEnd()
    {
        // Sleeps 1 ms of real time per round, up to 2000 rounds, so a render that never ends
        // leaves the status at kNavRendering and the caller's assertions fail instead of hanging.
        for (int i = 0; i < 2000 && GetRenderStatus() == kNavRendering; ++i)
            basalt::IxaThread::Sleep(1);
    }
};

// The caller owns the returned image; without a format argument it is 24-bit BGR and has no alpha.
IxaImage* SolidImage(int w, int h, uint32_t argb, int format = basalt::PixelFormatBgr24)
{
    auto* image = new IxaImage(w, h, PixelFormat(format));
    image->FillRect(0, 0, w, h, argb, basalt::IxaDrawFilled);
    return image;
}

uint32_t Rgb(const IxaImage& image, int x, int y)
{
    // Masks off the alpha byte so comparisons are of colour only, e.g. 0xFFFF0000 becomes
    // 0xFF0000.
    return image.GetPixelARGB(x, y) & 0xFFFFFF;
}

struct NavigatorTest : testing::Test {
    std::unique_ptr<IxaImage> photo{SolidImage(400, 300, 0xFFFF0000)};
    // Members are destroyed in reverse order, so the navigator stops its thread before the photo
    // it renders from is freed.
    TestNavigator nav;  // after the photo: it may still render from it
    void Show(int previewW = 200, int previewH = 100)
    {
        nav.SetNavigationWindowSize(149, 100);
        nav.SetPreviewWindowSize(uint32_t(previewW), uint32_t(previewH));
        const qvNavSourceImage source(photo.get());
        nav.SetSource(&source, -1, -1, true, true);
    }
};

}  // namespace

TEST_F(NavigatorTest, ZoomIsClampedToItsRange)
{
    Show();
    struct Case {
        double asked, kept;
    };
    // Zero and negative zooms rise to the lower bound 1e-5, a huge zoom falls to 1e5, and values
    // in range, the bound itself included, are kept exactly.
    for (const Case c : {Case{0, 1e-5}, Case{-3, 1e-5}, Case{1e9, 1e5}, Case{2, 2}, Case{1e-5, 1e-5}}) {
        nav.SetZoom(c.asked);
        EXPECT_EQ(nav.GetZoom(), c.kept) << c.asked;
    }
}

TEST_F(NavigatorTest, OverviewFitsLargePhotosAndCentresSmallOnes)
{
    struct Case {
        int w, h;
        Rect expected;
    };
    // Traced for the 149 x 100 window: 400 x 300 is limited by height to 133 x 100, centred at x =
    // (149 - 133) / 2 = 8; 1490 x 500 scales by 0.1 to 149 x 50 at y = 25; 60 x 40 is not enlarged
    // and sits at (44, 30); 149 x 100 fills the window.
    for (const Case c : {Case{400, 300, Rect(8, 0, 133, 100)}, Case{1490, 500, Rect(0, 25, 149, 50)},
                         Case{60, 40, Rect(44, 30, 60, 40)}, Case{149, 100, Rect(0, 0, 149, 100)}}) {
        std::unique_ptr<IxaImage> image(SolidImage(c.w, c.h, 0xFFFF0000));
        TestNavigator n;
        n.SetNavigationWindowSize(149, 100);
        n.SetPreviewWindowSize(200, 100);
        const qvNavSourceImage source(image.get());
        n.SetSource(&source, -1, -1, true, true);
        EXPECT_EQ(n.GetOverviewRect(), c.expected) << c.w << "x" << c.h;
    }
}

TEST_F(NavigatorTest, NavigationBoxHasATwoToneOutlineAndAMinimumSize)
{
    Show();
    // At zoom 1000 the visible part is smaller than 5 pixels in the overview, so the box drawn is
    // its minimum size rather than the true one.
    nav.SetZoom(1000);  // a tiny visible part
    const Rect box = RoundRect(nav.GetVisibleRect(kNavNavigation));
    ASSERT_LT(box.width, 5);
    const IxaImage& boxed = nav.GetBoxedOverviewImage();
    // The 5 x 5 box: black around it, white on its edge, the photo inside.
    EXPECT_EQ(Rgb(boxed, box.x - 1, box.y - 1), 0x000000u);
    EXPECT_EQ(Rgb(boxed, box.x + 5, box.y + 5), 0x000000u);
    EXPECT_EQ(Rgb(boxed, box.x, box.y), 0xFFFFFFu);
    EXPECT_EQ(Rgb(boxed, box.x + 4, box.y + 4), 0xFFFFFFu);
    EXPECT_EQ(Rgb(boxed, box.x + 2, box.y + 2), 0xFF0000u);
    // The black ring is one pixel wide, so box.x + 6 lies beyond it and shows the photo again.
    EXPECT_EQ(Rgb(boxed, box.x + 6, box.y + 6), 0xFF0000u);
}

TEST(NavigatorCheckerboard, SquaresOfEightStartGreyAtTheOrigin)
{
    IxaImage image(32, 32, PixelFormat(basalt::PixelFormatBgr24));
    image.FillRect(0, 0, 32, 32, 0xFF123456, basalt::IxaDrawFilled);
    // The rectangle covers columns 0 to 23 only; column 24 keeps the original fill.
    IxaImageNavigator::FillCheckerboard(image, Rect(0, 0, 24, 32));
    struct Case {
        int x, y;
        uint32_t rgb;
    };
    // Squares are 8 pixels: (0,0) and (7,7) lie in the first, grey square; (8,0) and (0,8) in
    // light neighbours; (23,23) is square (2,2), grey; (23,31) is square (2,3), light.
    for (const Case c : {Case{0, 0, 0xB8B8B8}, Case{7, 7, 0xB8B8B8}, Case{8, 0, 0xF0F0F0}, Case{0, 8, 0xF0F0F0},
                         Case{8, 8, 0xB8B8B8}, Case{23, 23, 0xB8B8B8}, Case{23, 31, 0xF0F0F0}, Case{24, 0, 0x123456}})
        EXPECT_EQ(Rgb(image, c.x, c.y), c.rgb) << c.x << "," << c.y;

    // With alpha the pattern darkens by up to 47 levels towards the bottom.
    IxaImage argb(16, 96, PixelFormat(basalt::PixelFormatArgb32));
    IxaImageNavigator::FillCheckerboard(argb, Rect(0, 0, 16, 96));
    EXPECT_EQ(Rgb(argb, 0, 0), 0xB8B8B8u);
    // Row 95 lies in a light square and row 87 in a grey one; the darkening grows with the row, 43
    // levels at row 87 and 47 at the last row.
    EXPECT_EQ(Rgb(argb, 0, 95), 0xF0F0F0u - 47 * 0x010101u);
    EXPECT_EQ(Rgb(argb, 0, 87), 0xB8B8B8u - 43 * 0x010101u);
}

TEST_F(NavigatorTest, ConversionsRoundTripBetweenEverySpace)
{
    Show();
    nav.SetZoom(1.75);
    nav.SetViewCentre(0.3, 0.6);
    const PointD p(37.25, 81.5);
    for (int from = 0; from <= 4; ++from)
        for (int to = 0; to <= 4; ++to) {
            // The point is first taken from source into `from`, then into `to`, and finally back
            // to source below, so each pair of the five spaces is checked in both directions.
            const PointD there = nav.ConvertPoint(nav.ConvertPoint(p, kNavSource, from), from, to);
            const PointD back = nav.ConvertPoint(there, to, kNavSource);
            EXPECT_NEAR(back.x, p.x, 1e-6) << from << "->" << to;
            EXPECT_NEAR(back.y, p.y, 1e-6) << from << "->" << to;
        }
}

TEST_F(NavigatorTest, CentreIsClampedAndCentredWhenTheOutputFits)
{
    Show();
    // At zoom 0.1 the 400 x 300 photo is 40 x 30 in the preview and fits whole, so the centre
    // asked for is replaced by the middle.
    nav.SetZoom(0.1);  // 40 x 30 in a 200 x 100 window
    nav.SetViewCentre(0.9, 0.1);
    EXPECT_EQ(nav.GetViewCentre(kNavFraction), basalt::PointF(0.5f, 0.5f));
    nav.SetZoom(1);
    // At zoom 1 the view is 200 x 100 output pixels, so the corner centre is moved in until the
    // left edge is 0 and the bottom edge is 300.
    nav.SetViewCentre(0.0, 1.0);  // pushed back so the view stays on the photo
    const RectD v = nav.GetVisibleRect(kNavOutput);
    EXPECT_NEAR(v.x, 0, 1e-9);
    EXPECT_NEAR(v.y + v.height, 300, 1e-9);
    // -1 keeps a coordinate.
    nav.SetViewCentre(0.6, -1);
    // The y centre stays as before: the view's top plus half its 100-row height, as a fraction of
    // the 300 rows.
    EXPECT_NEAR(nav.GetViewCentre(kNavFraction).y, v.y / 300 + 50.0 / 300, 1e-6);
    EXPECT_NEAR(nav.GetViewCentre(kNavFraction).x, 0.6, 1e-6);
}

TEST_F(NavigatorTest, At100PercentTheViewStartsOnAnOutputPixel)
{
    // Preview pixels that straddle two output pixels would blend them: the
    // preview would differ from the saved file.
    Show(201, 101);
    nav.SetZoom(1);
    const double centres[][2] = {{0.6613, 0.6177}, {0.5, 0.5}, {0.3333, 0.71}, {0.4444, 0.3456}};
    for (const auto& c : centres) {
        nav.SetViewCentre(c[0], c[1]);
        const RectD v = nav.GetVisibleRect(kNavOutput);
        EXPECT_NEAR(v.x, std::round(v.x), 1e-6) << c[0];
        EXPECT_NEAR(v.y, std::round(v.y), 1e-6) << c[1];
        // The snap to a whole pixel may shift the view, but only by less than half a pixel from
        // the centre asked for.
        EXPECT_NEAR(v.x, c[0] * 400 - 100, 0.5) << "the view moves by less than half a pixel";
        // The preview's origin maps onto v.x, so its first pixel is exactly the first visible
        // output pixel.
        EXPECT_NEAR(nav.ConvertPoint(basalt::PointD(0, 0), kNavPreview, kNavOutput).x, v.x, 1e-6);
    }
}

TEST_F(NavigatorTest, ResetViewShowsAChangedZoomEvenWhenCentred)
{
    Show();
    nav.SetZoom(2);
    // At zoom 2 the centre is still the middle, so ResetView changes only the zoom; it must still
    // report a view change.
    ASSERT_EQ(nav.GetViewCentre(kNavFraction), basalt::PointF(0.5f, 0.5f));
    const int before = nav.viewChanges;
    nav.ResetView();
    EXPECT_EQ(nav.GetZoom(), 1.0);
    EXPECT_GT(nav.viewChanges, before);
    // Back at zoom 1 a 200-pixel preview shows 200 output pixels.
    EXPECT_NEAR(nav.GetVisibleRect(kNavOutput).width, 200, 1e-9);
}

TEST_F(NavigatorTest, WithoutGeometryEverythingIsEmptyAndCheckerboard)
{
    // A 0 x 0 preview leaves the navigator without geometry, so the visible source rect is empty.
    Show(0, 0);
    EXPECT_FALSE(nav.HasImageGeometry());
    EXPECT_LE(nav.GetVisibleRect(kNavSource).width, 0);
    nav.SetPreviewWindowSize(50, 40);
    // ClearImage fills the preview with the checkerboard: (0,0) is in the first grey square and
    // (9,0) in the light one after it.
    nav.ClearImage();
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 0, 0), 0xB8B8B8u);
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 9, 0), 0xF0F0F0u);
    nav.Poll();
    // Polling without geometry must not start a render thread.
    EXPECT_EQ(nav.threadsMade, 0);
}

TEST_F(NavigatorTest, DraggingTheBoxMovesTheView)
{
    Show();
    nav.SetZoom(2);
    // At zoom 2 the box covers about half the overview in each direction, so it has room to move.
    const Rect box = RoundRect(nav.GetVisibleRect(kNavNavigation));
    // Grabbed inside: the box follows the pointer.
    const int px = box.x + box.width / 2, py = box.y + box.height / 2;
    // Pressed inside the box, the drag keeps the offset from the press, so the box moves by the
    // pointer's 10 and 5 pixels.
    nav.BeginNavigationDrag(px, py, false);
    nav.DragNavigation(px + 10, py + 5);
    nav.EndNavigationDrag();
    const Rect moved = RoundRect(nav.GetVisibleRect(kNavNavigation));
    EXPECT_NEAR(moved.x, box.x + 10, 1);
    EXPECT_NEAR(moved.y, box.y + 5, 1);
    // Pressed outside: the box is centred on the press at once.
    const Rect o = nav.GetOverviewRect();
    // Pressed two pixels inside the overview's bottom-left corner: the box centres there, but is
    // clamped so its left edge is the overview's left edge.
    nav.BeginNavigationDrag(o.x + 2, o.y + o.height - 2, false);
    nav.EndNavigationDrag();
    const basalt::PointF c = nav.GetViewCentre(kNavNavigation);
    const Rect corner = RoundRect(nav.GetVisibleRect(kNavNavigation));
    EXPECT_EQ(corner.x, o.x);  // clamped into the photo
    EXPECT_NEAR(c.y, corner.y + corner.height / 2.0, 1);
    // Dragging the photo in the preview moves the view the other way.
    const basalt::PointF before = nav.GetViewCentre(kNavOutput);
    // In the preview at zoom 2, a 20-pixel move to the left is 10 output pixels, and the centre
    // moves the opposite way, to the right.
    nav.BeginNavigationDrag(100, 50, true);
    nav.DragNavigation(80, 50);
    nav.EndNavigationDrag();
    EXPECT_NEAR(nav.GetViewCentre(kNavOutput).x - before.x, 10, 1e-3);
}

TEST_F(NavigatorTest, DragWithAnEmptyOverviewKeepsTheCentre)
{
    nav.SetPreviewWindowSize(200, 100);
    const qvNavSourceImage source(photo.get());
    // Without SetNavigationWindowSize the overview rect has zero width.
    nav.SetSource(&source, -1, -1, true, true);  // no overview window
    nav.SetZoom(2);
    ASSERT_EQ(nav.GetOverviewRect().width, 0);
    nav.BeginNavigationDrag(5, 5, false);
    nav.DragNavigation(40, 30);
    nav.EndNavigationDrag();
    const basalt::PointF c = nav.GetViewCentre(kNavFraction);
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    // The drag on the empty overview must leave the centre finite and still at the middle.
    EXPECT_EQ(c, basalt::PointF(0.5f, 0.5f));
}

TEST_F(NavigatorTest, ScrollToShowMovesOnlyWhenThePointIsOutside)
{
    Show();
    nav.SetZoom(2);
    // (100, 50) is inside the 200 x 100 preview, so no scroll is needed and the shift returned is
    // zero.
    EXPECT_EQ(nav.ScrollToShow(basalt::PointF(100.f, 50.f), kNavPreview), Point(0, 0));
    const Point moved = nav.ScrollToShow(basalt::PointF(230.f, 50.f), kNavPreview);
    EXPECT_EQ(moved.y, 0);
    // 230 lies 30 pixels past the right edge, so the view shifts about 30 pixels right and not at
    // all vertically.
    EXPECT_NEAR(moved.x, 30, 1);
}

TEST_F(NavigatorTest, ARenderStartsAfterMoreThanTheDelayOfQuiet)
{
    Show();
    nav.clock = 1000;
    nav.Poll();  // stamps the request
    for (uint32_t t : {1300u, 1600u}) {
        nav.clock = t;
        nav.Poll();
        EXPECT_EQ(nav.threadsMade, 0) << t;
    }
    // 1751 - 1000 = 751, the first of these polls past the 750 ms of quiet.
    nav.clock = 1751;  // more than 750 ms after the stamp
    nav.Poll();
    EXPECT_EQ(nav.threadsMade, 1);
    // The wait is in real time; the test clock stays at 1751 until the next assignment.
    nav.WaitForRenderEnd();
    nav.clock = 2051;
    nav.Poll();  // presents the whole region and ends the thread
    EXPECT_EQ(nav.presented.back(), kNavAllRows);
    EXPECT_EQ(nav.threadsDeleted, 1);
    // The preview now shows the renderer's green instead of the scaled red photo.
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 100, 50), 0x00FF00u);
}

TEST_F(NavigatorTest, PanningContinuouslyNeverStartsARender)
{
    Show();
    nav.SetZoom(2);
    // Each step moves the centre and advances the clock 300 ms, so no poll ever sees 750 ms
    // without a change.
    for (int i = 0; i < 20; ++i) {
        nav.clock = uint32_t(i * 300);
        nav.SetViewCentre(0.3 + 0.01 * i, -1);
        nav.Poll();
    }
    EXPECT_EQ(nav.threadsMade, 0);
}

TEST_F(NavigatorTest, TheClockMayWrapAround)
{
    Show();
    nav.clock = 0xFFFFFF00u;
    nav.Poll();
    // Unsigned subtraction wraps: 0x100 - 0xFFFFFF00 is 0x200, 512 ms, still short of the delay.
    nav.clock = 0x00000100u;  // 512 ms later
    nav.Poll();
    EXPECT_EQ(nav.threadsMade, 0);
    nav.clock = 0x00000300u;  // 1024 ms later
    nav.Poll();
    // 0x300 - 0xFFFFFF00 is 0x400, 1024 ms, past the 750 ms delay, so the render starts.
    EXPECT_EQ(nav.threadsMade, 1);
}

TEST_F(NavigatorTest, ADisabledDelayedRenderWaitsThenStartsAtOnce)
{
    Show();
    nav.SetDelayedRenderEnabled(false);
    // With delayed rendering off, 3000 ms of polls start nothing; once it is switched back on, the
    // first poll starts a render at once, since the quiet period has long passed.
    for (uint32_t t = 0; t <= 3000; t += 300) {
        nav.clock = t;
        nav.Poll();
    }
    EXPECT_EQ(nav.threadsMade, 0);
    nav.SetDelayedRenderEnabled(true);
    nav.clock = 3300;
    nav.Poll();
    EXPECT_EQ(nav.threadsMade, 1);
}

TEST_F(NavigatorTest, WithoutAutoPreviewNoRenderStarts)
{
    Show();
    nav.m_autoPreview = false;
    for (uint32_t t = 0; t <= 3000; t += 300) {
        nav.clock = t;
        nav.Poll();
    }
    EXPECT_EQ(nav.threadsMade, 0);
    // Without auto preview the preview keeps the red photo scaled from the source.
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 100, 50), 0xFF0000u);  // the scaled source
}

TEST_F(NavigatorTest, StopAndRestartLeaveNoThreadBehind)
{
    Show();
    // Each render then runs until aborted, so every SetZoom below must stop a live thread, not a
    // finished one.
    nav.blockUntilAbort = true;
    for (int i = 0; i < 10; ++i) {
        nav.RestartRendering();
        ASSERT_NE(nav.GetRenderThread(), nullptr);
        EXPECT_TRUE(nav.IsRendering());
        nav.SetZoom(1.0 + 0.1 * i);  // every change stops the thread first
        EXPECT_EQ(nav.GetRenderThread(), nullptr);
        EXPECT_EQ(nav.GetRenderStatus(), kNavRenderIdle);
        // Each stop also deletes its thread, so the counts made and deleted stay equal after every
        // round.
        EXPECT_EQ(nav.threadsMade.load(), nav.threadsDeleted.load());
    }
    EXPECT_FALSE(IxaImageNavigator::IsStopInProgress());
    // The aborted renders presented nothing.
    EXPECT_TRUE(nav.presented.empty());
}

TEST_F(NavigatorTest, AFinishNotYetPresentedIsDroppedByAViewChange)
{
    Show();
    nav.RestartRendering();
    nav.WaitForRenderEnd();
    ASSERT_EQ(nav.GetRenderStatus(), kNavRenderFinished);
    // The render has finished but has not been presented; the zoom change drops it, so the next
    // Poll presents nothing and the red source stays.
    nav.SetZoom(2);
    nav.Poll();
    EXPECT_TRUE(nav.presented.empty());
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 100, 50), 0xFF0000u);
}

TEST_F(NavigatorTest, TheRenderBufferIsKeptUnlessMoreThanEightTimesTooLarge)
{
    // The photo is 2000 rows high, so even a 301-row window has rows of the photo to fill.
    std::unique_ptr<IxaImage> tall(SolidImage(400, 2000, 0xFFFF0000));
    const qvNavSourceImage source(tall.get());
    auto render = [](TestNavigator& n) {
        n.RestartRendering();
        n.WaitForRenderEnd();
        n.Poll();
    };
    struct Case {
        int previewHeight;
        bool kept;
    };
    // Each case starts from a buffer 300 rows high; the region is one row
    // higher than the window when the view ends between two rows.
    for (const Case c : {Case{40, true}, Case{36, false}, Case{300, true}, Case{301, false}}) {
        TestNavigator n;
        // A 400 x 300 window at zoom 1 gives a first region 300 rows high, the buffer each case
        // starts from.
        n.SetPreviewWindowSize(400, 300);
        n.SetSource(&source, -1, -1, true, true);
        render(n);
        ASSERT_EQ(n.GetRenderImage().GetHeight(), 300);
        n.SetPreviewWindowSize(400, uint32_t(c.previewHeight));
        render(n);
        // The region runs from the floor of the view's top to the ceiling of its bottom, one row
        // more when the view ends between rows.
        const int region = int(std::ceil(n.GetVisibleRect(kNavOutput).y + n.GetVisibleRect(kNavOutput).height)) -
                           int(std::floor(n.GetVisibleRect(kNavOutput).y));
        EXPECT_EQ(n.GetRenderImage().GetHeight(), c.kept ? 300 : region) << c.previewHeight;
        EXPECT_EQ(n.presented.back(), kNavAllRows);
    }
}

TEST_F(NavigatorTest, PartialPresentsShowOnlyTheFinishedRows)
{
    Show();
    nav.RestartRendering();
    nav.WaitForRenderEnd();
    nav.PresentRenderedRows(20);  // the region is 200 x 100 at the top left
    nav.SetAbortFlag(0);
    // Row 19 is the last of the 20 presented rows and shows green; row 20 still shows the scaled
    // red source.
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 50, 19), 0x00FF00u);
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 50, 20), 0xFF0000u);
    EXPECT_EQ(nav.GetLastPresentedRows().height, 20);
}

TEST_F(NavigatorTest, AMarginIsRenderedAroundTheVisiblePartAndNotShown)
{
    nav.SetRenderMargin(10);
    Show();  // the visible output is (100, 100, 200, 100)
    nav.RestartRendering();
    nav.WaitForRenderEnd();
    // The 200 x 100 visible part plus 10 pixels on each side gives 220 x 120.
    EXPECT_EQ(nav.GetRenderImage().GetWidth(), 220);
    EXPECT_EQ(nav.GetRenderImage().GetHeight(), 120);
    // The first 20 rows of the region hold 10 margin rows and 10 visible ones.
    nav.PresentRenderedRows(20);
    // With 10 margin rows above, only preview rows 0 to 9 come from the 20 presented rows.
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 0, 9), 0x00FF00u);
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 199, 9), 0x00FF00u);
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 0, 10), 0xFF0000u);
    // At the output's edge the margin is cut off.
    nav.SetViewCentre(0, 0);
    nav.RestartRendering();
    nav.WaitForRenderEnd();
    EXPECT_EQ(nav.GetRenderImage().GetWidth(), 220);  // kept: large enough
    nav.Poll();
    EXPECT_EQ(Rgb(nav.GetPreviewImage(), 0, 0), 0x00FF00u);
}

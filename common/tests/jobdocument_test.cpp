/*
 * Tests the job document apart from its command line: creation defaults, shared size units, output
 * format and output-path checks, the output pixel size reckoned from the size settings, and the
 * undoable image commands. Jobs come from a shared JobFixture, which also holds an owner document
 * and two views that record the hints sent to them. JobOn loads a header-only source of a given
 * size, so sizes can be worked out without pixel data. Commands are judged through a
 * TransformState snapshot taken before a command, after it, and after undo and redo.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "support/jobfixture.h"
#include "support/logcapture.h"
#include "support/rawcodec.h"

using basalt::ImageRect;
using basalt::RectF;

namespace {

class JobDocument : public ::testing::Test {
protected:
    FilterDoc* JobOn(int width, int height, unsigned resolution = 72)
    {
        FilterDoc* job = f.NewJob();
        EXPECT_TRUE(job->LoadImage(f.HeaderSource("src.trw", width, height, resolution), ""));
        job->SetMethodByIndex(-1);
        return job;
    }
    static std::pair<unsigned, unsigned> Dimensions(FilterDoc* job)
    {
        unsigned w, h;
        // The size comes back through out-parameters; returning a pair lets one expectation
        // compare both sides.
        job->GetOutputPixelDimensions(w, h);
        return {w, h};
    }
    commontest::JobFixture f;
};

// ---------------------------------------------------------------- document

TEST_F(JobDocument, MadeWithoutViewOrDisplayAndStartsCleared)
{
    FilterDoc* job = f.NewJob(false);
    // A fresh job has no size mode, no given size field, no method and file-exists action 0, and
    // OnCreate and OnSaveModified still succeed.
    EXPECT_EQ(job->GetSizeMode(), SM_UNSET);
    for (int i = 0; i < SF_COUNT; ++i)
        EXPECT_FALSE(job->IsGivenAt(i));
    EXPECT_EQ(job->GetMethod(), nullptr);
    EXPECT_EQ(job->GetFileExistsAction(), 0);
    EXPECT_TRUE(job->OnCreate("", 0));
    EXPECT_TRUE(job->OnSaveModified());
    // The class must be registered for the toolkit's dynamic creation under the name
    // ResampleJobMain, and the object made must be a FilterDoc.
    wxObject* made = wxCreateDynamicObject("ResampleJobMain");
    ASSERT_NE(dynamic_cast<FilterDoc*>(made), nullptr);
    delete made;
}

TEST_F(JobDocument, JobsShareOneUnitPerKindOfSize)
{
    FilterDoc* job = f.NewJob();
    // Width and height share one pixel-or-percent unit, so setting the width in percent moves the
    // height's 600 to percent too. SU_NONE keeps the unit already set, and print width and height
    // share one length unit.
    job->SetHeight(SU_PIXELS, 600);
    job->SetWidth(SU_PERCENT, 50);
    EXPECT_EQ(job->GetUnitAt(SF_HEIGHT), SU_PERCENT);
    EXPECT_EQ(job->GetValueAt(SF_HEIGHT), 600);
    job->SetWidth(SU_NONE, 70);
    EXPECT_EQ(job->GetUnitAt(SF_WIDTH), SU_PERCENT);
    job->SetPrintHeight(SU_CM, 10);
    EXPECT_EQ(job->GetUnitAt(SF_PRINT_WIDTH), SU_CM);
}

TEST_F(JobDocument, OutputFormatDropsOneLeadingDot)
{
    FilterDoc* job = f.NewJob();
    // Only one dot is dropped, so ..jpg keeps one and an empty format stays empty.
    for (auto [given, stored] : {std::pair{".jpg", "jpg"}, {"..jpg", ".jpg"}, {"", ""}, {"png", "png"}}) {
        job->SetOutputFormat(given);
        EXPECT_EQ(job->GetOutputFormat(), stored);
    }
}

TEST_F(JobDocument, EditsMarkTheOwnerModified)
{
    FilterDoc* job = f.NewJob();
    // The owner's flag and call count are reset so that only the job's own calls are counted.
    // Modify(false) on the job does not reach the owner; Modify(true) marks it modified.
    f.owner.Modify(false);
    f.owner.modifiedCalls = 0;
    job->Modify(false);
    EXPECT_EQ(f.owner.modifiedCalls, 0);
    job->Modify(true);
    EXPECT_TRUE(f.owner.IsModified());
}

TEST_F(JobDocument, MissingSourceIsRetriedOnlyAfterItChanges)
{
    FilterDoc* job = f.NewJob();
    const std::string path = f.dir.Path("later.trw");
    {
        wxLogNull quiet;
        // Loading a path that does not exist yet fails and leaves no image.
        EXPECT_FALSE(job->LoadImage(path, ""));
        EXPECT_FALSE(job->GetImage().IsOk());
    }
    // Once the file appears, asking for the image loads it, with no new LoadImage call.
    rawcodec::WriteHeaderOnlyFile(path, 10, 10, basalt::PixelFormat(basalt::PixelFormatGray8));
    EXPECT_TRUE(job->GetImage().IsOk());
    // A named source has no file time: a failed open is not retried.
    FilterDoc* named = f.NewJob();
    wxLogNull quiet;
    // A non-empty second argument names the source. The failed open then leaves the image counted
    // as up to date, so it is not tried again.
    EXPECT_FALSE(named->LoadImage(f.dir.Path("none.trw"), "plugin"));
    EXPECT_TRUE(named->IsImageUpToDate());
}

TEST_F(JobDocument, NeverWritesOverItsOwnSource)
{
    FilterDoc* job = JobOn(10, 10);
    const std::string source = job->GetFilename().utf8_string();
    {
        commontest::LogCapture log;
        EXPECT_TRUE(job->OutputWouldOverwriteSource());  // the output starts as the source path
        EXPECT_TRUE(log.Contains("is the source file itself")) << log.Joined();
    }
    // Another name for the same file (a hard link) is the same file too.
    const std::string link = f.dir.Path("link.trw");
    // A hard link gives a second path to the same file, and the check must see through it even
    // with file-exists action 2.
    std::filesystem::create_hard_link(source, link);
    job->SetOutputFileName(wxFileName(link));
    job->SetFileExistsAction(2);
    wxLogNull quiet;
    EXPECT_TRUE(job->OutputWouldOverwriteSource());
    job->SetOutputFileName(wxFileName(f.dir.Path("out.trw")));
    EXPECT_FALSE(job->OutputWouldOverwriteSource());
    // An existing file at the output path that is not the source does not count.
    rawcodec::WriteFile(f.dir.Path("out.trw"), {1, 2, 3});
    EXPECT_FALSE(job->OutputWouldOverwriteSource());
}

// ---------------------------------------------------------------- output size

TEST_F(JobDocument, OutputSizesFromTheSizeSettings)
{
    struct Case {
        const char* name;
        void (*set)(FilterDoc*);
        unsigned width, height;
    };
    // On a 4000 x 3000 source, giving nothing keeps the size, and 50 percent of the width with
    // width leading gives 2000 x 1500 by the 4:3 aspect. Also, 10 inch at 300 dpi gives 3000 x
    // 2250, and a 1000 box fits the source as 1000 x 750. A width of 100000 with no mode is
    // clamped to 30000 while the height of 20 is kept.
    const Case cases[] = {
        {"nothing given", [](FilterDoc*) {}, 4000, 3000},
        {"50 percent", [](FilterDoc* j) { j->SetWidth(SU_PERCENT, 50), j->SetSizeMode(SM_WIDTH_LEADS); }, 2000, 1500},
        {"10 inch at 300 dpi",
         [](FilterDoc* j) {
             j->SetPrintWidth(SU_INCH, 10), j->SetValueAt(SF_RES_X, SU_DPI, 300), j->SetSizeMode(SM_WIDTH_LEADS);
         },
         3000, 2250},
        {"box", [](FilterDoc* j) { j->SetWidth(SU_PIXELS, 1000), j->SetHeight(SU_PIXELS, 1000), j->SetSizeMode(SM_FIT_IN_BOX); },
         1000, 750},
        {"clamped", [](FilterDoc* j) { j->SetWidth(SU_PIXELS, 100000), j->SetHeight(SU_PIXELS, 20) ; }, 30000, 20},
    };
    for (const Case& c : cases) {
        FilterDoc* job = JobOn(4000, 3000);
        c.set(job);
        EXPECT_EQ(Dimensions(job), std::make_pair(c.width, c.height)) << c.name;
    }
}

TEST_F(JobDocument, ResolutionFollowsPixelAndPrintWidth)
{
    FilterDoc* job = JobOn(4000, 3000);
    job->SetWidth(SU_PIXELS, 3000);
    job->SetPrintWidth(SU_INCH, 10);
    double res = 0;
    // Resolution comes from pixel width over print width: 3000 pixels / 10 inch = 300 dpi.
    job->GetOutputResolution(&res, SU_DPI);
    EXPECT_DOUBLE_EQ(res, 300);
    // Giving 200 dpi then makes the pixel width follow it, 10 inch x 200 = 2000, and the size then
    // reports itself incomplete.
    job->SetValueAt(SF_RES_X, SU_DPI, 200);
    EXPECT_EQ(Dimensions(job).first, 2000u);
    EXPECT_FALSE(job->IsSizeComplete());
    // A value given in the asked unit comes back unchanged.
    FilterDoc* percent = JobOn(4000, 3000);
    percent->SetWidth(SU_PERCENT, 50);
    percent->SetValueAt(SF_RES_X, SU_RES_PERCENT, 200);
    double width = 0;
    // Asked in percent, the width returns the 50 given in percent, not a value derived from the
    // 200 percent resolution.
    percent->GetOutputPixelSize(&width, SU_PERCENT, nullptr, SU_NONE);
    EXPECT_EQ(width, 50);
}

TEST_F(JobDocument, MaximumOutputSizeIs65500)
{
    // The global limit is raised so that only the 65500 output-size check is tested. It is set
    // back to 30000 at the end, which the EXPECT failures before it do not skip.
    SetMaxPixelDimension(1000000);
    FilterDoc* job = JobOn(4000, 3000);
    job->SetSizeMode(SM_WIDTH_LEADS);
    job->SetWidth(SU_PIXELS, 65500);
    EXPECT_FALSE(job->ExceedsMaxOutputSize());
    job->SetWidth(SU_PIXELS, 65501);
    EXPECT_TRUE(job->ExceedsMaxOutputSize());
    SetMaxPixelDimension(30000);
}

TEST_F(JobDocument, CropToAspectFollowsTheMode)
{
    FilterDoc* job = JobOn(4000, 3000);
    job->SetWidth(SU_PIXELS, 1000);
    job->SetHeight(SU_PIXELS, 1000);
    // Crop-to-aspect takes the crop aspect from the requested 1000 x 1000, giving 1.0; another
    // mode sets it back to -1.
    job->SetSizeMode(SM_CROP_TO_ASPECT);
    EXPECT_DOUBLE_EQ(job->GetImage().GetTransform().m_cropAspect, 1.0);
    job->SetSizeMode(SM_AS_GIVEN);
    EXPECT_DOUBLE_EQ(job->GetImage().GetTransform().m_cropAspect, -1.0);
}

TEST_F(JobDocument, SwapSidesMovesValuesWithTheirUnits)
{
    FilterDoc* job = JobOn(4000, 3000);
    // The height is cleared so that only the width is given; after the swap the 800 pixels are the
    // height and the leading side follows.
    job->ClearSizeValue(SF_HEIGHT);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    job->SetSizeMode(SM_WIDTH_LEADS);
    job->SwapSides();
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH));
    EXPECT_EQ(job->GetValueAt(SF_HEIGHT), 800);
    EXPECT_EQ(job->GetUnitAt(SF_HEIGHT), SU_PIXELS);
    EXPECT_EQ(job->GetSizeMode(), SM_HEIGHT_LEADS);
}

TEST_F(JobDocument, AdaptSizeUnitsConvertsPrintToPixels)
{
    const int previous = GetSizeUnitMode();
    // Size unit mode 0 holds for this test only and is restored at the end. Under it, 10 inch at
    // 300 dpi becomes 3000 pixels and the print width is cleared.
    SetSizeUnitMode(0);
    FilterDoc* job = JobOn(4000, 3000);
    job->SetPrintWidth(SU_INCH, 10);
    job->SetValueAt(SF_RES_X, SU_DPI, 300);
    job->SetSizeMode(SM_WIDTH_LEADS);
    job->AdaptSizeUnits();
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 3000);
    EXPECT_EQ(job->GetUnitAt(SF_WIDTH), SU_PIXELS);
    EXPECT_FALSE(job->IsGivenAt(SF_PRINT_WIDTH));
    SetSizeUnitMode(previous);
}

// ---------------------------------------------------------------- commands

struct TransformState {
    bool flip;
    float rotation;
    RectF crop;
    double width, height;
    SizeUnit widthUnit, heightUnit;
    int mode;
    // The defaulted comparison makes two snapshots equal only when every field, crop rectangle
    // included, matches.
    bool operator==(const TransformState&) const = default;
};

// Reads the image transform and the job's size settings, copying the crop into a plain RectF.
TransformState StateOf(FilterDoc* job)
{
    const txImageTransform& t = job->GetImage().GetTransform();
    return {t.m_flip,
            t.m_rotation,
            RectF(t.m_crop),
            job->GetValueAt(SF_WIDTH),
            job->GetValueAt(SF_HEIGHT),
            job->GetUnitAt(SF_WIDTH),
            job->GetUnitAt(SF_HEIGHT),
            job->GetSizeMode()};
}

TEST_F(JobDocument, EveryUndoableCommandUndoesAndRedoes)
{
    ImageRect half;
    half.InitRelative(0, 0, 0.5f, 1);
    // The flip and rotate commands get either a view or nullptr as the asking view, covering both
    // routes.
    const std::function<bool(FilterDoc*)> commands[] = {
        [&](FilterDoc* j) { return j->Crop(half, true); },
        [&](FilterDoc* j) { return j->Crop(half, false); },
        [&](FilterDoc* j) { return j->FlipHorizontal(f.firstView); },
        [&](FilterDoc* j) { return j->FlipVertical(nullptr); },
        [&](FilterDoc* j) { return j->RotateLeft(nullptr); },
        [&](FilterDoc* j) { return j->RotateRight(f.firstView); },
    };
    for (size_t i = 0; i < std::size(commands); ++i) {
        FilterDoc* job = JobOn(400, 300);
        job->SetWidth(SU_PIXELS, 200);
        job->SetSizeMode(SM_WIDTH_LEADS);
        // Turning the transform directly, outside the history, makes each command act on a turned
        // image. Undo must return to this turned state.
        job->GetImage().GetTransform().Turn(1, false);  // start from a turned image
        const TransformState before = StateOf(job);
        ASSERT_TRUE(commands[i](job)) << i;
        const TransformState done = StateOf(job);
        // Each command must change the snapshot; otherwise undo and redo would prove nothing.
        EXPECT_FALSE(done == before) << i;
        ASSERT_TRUE(job->GetCommandProcessor()->Undo()) << i;
        EXPECT_TRUE(StateOf(job) == before) << i;
        ASSERT_TRUE(job->GetCommandProcessor()->Redo()) << i;
        EXPECT_TRUE(StateOf(job) == done) << i;
    }
}

TEST_F(JobDocument, HintsGoToTheBatchViewsOrTheAskingView)
{
    FilterDoc* job = JobOn(400, 300);
    ImageRect half;
    half.InitRelative(0, 0, 0.5f, 1);
    ASSERT_TRUE(job->Crop(half, true));
    // A crop sends the first view two hints and the second view one.
    ASSERT_EQ(f.firstView->hints.size(), 2u);
    EXPECT_EQ(f.firstView->hints[0].flags, 0x40000);
    EXPECT_EQ(f.firstView->hints[1].flags, 0x20006);
    ASSERT_EQ(f.secondView->hints.size(), 1u);
    EXPECT_EQ(f.secondView->hints[0].flags, 0x20006);

    f.firstView->hints.clear();
    f.secondView->hints.clear();
    // A flip asked for by the second view sends it the main hint with itself as sender, while the
    // first view gets only the earlier hint.
    ASSERT_TRUE(job->FlipHorizontal(f.secondView));
    ASSERT_EQ(f.secondView->hints.size(), 1u);
    EXPECT_EQ(f.secondView->hints[0].flags, 0x20002);
    EXPECT_EQ(f.secondView->hints[0].sender, f.secondView);
    ASSERT_EQ(f.firstView->hints.size(), 1u);  // only the before-hint
    EXPECT_EQ(f.firstView->hints[0].flags, 0x40000);

    f.secondView->hints.clear();
    // A reload sends the second view one hint that carries the job as its second object.
    ASSERT_TRUE(job->ReloadImage());
    ASSERT_EQ(f.secondView->hints.size(), 1u);
    EXPECT_EQ(f.secondView->hints[0].flags, 0xA0006);
    EXPECT_EQ(f.secondView->hints[0].secondObject, job);
}

TEST_F(JobDocument, FlipOfATurnedImageMirrorsTheDisplay)
{
    FilterDoc* job = JobOn(400, 300);
    // After a right turn, a horizontal flip leaves the flip set with rotation 270, so the picture
    // is mirrored as it is shown.
    ASSERT_TRUE(job->RotateRight(nullptr));
    ASSERT_TRUE(job->FlipHorizontal(nullptr));
    EXPECT_TRUE(job->GetImage().GetTransform().m_flip);
    EXPECT_EQ(job->GetImage().GetTransform().m_rotation, 270);
}

TEST_F(JobDocument, RotatedSizeTurnsTheWholeSourceAndIgnoresTheCrop)
{
    FilterDoc* job = JobOn(400, 300);
    ImageRect half;
    half.InitRelative(0, 0, 0.5f, 1);
    ASSERT_TRUE(job->Crop(half, false));
    int w = -1, h = -1;
    // The rotated size is the whole 400 x 300 source even after cropping to the left half. Each
    // right turn swaps the sides, and an image with nothing loaded gives 0 x 0.
    job->GetImage().GetRotatedSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(400, 300));
    ASSERT_TRUE(job->RotateRight(nullptr));
    job->GetImage().GetRotatedSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(300, 400));
    ASSERT_TRUE(job->RotateRight(nullptr));
    job->GetImage().GetRotatedSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(400, 300));
    txImage empty;
    empty.GetRotatedSize(w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
}

TEST_F(JobDocument, CropScalesAbsoluteSizesOnly)
{
    FilterDoc* job = JobOn(400, 300);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 2000);
    job->SetValueAt(SF_HEIGHT, SU_PERCENT, 50);
    ImageRect half;
    half.InitRelative(0, 0, 0.5f, 1);
    // Cropping with false leaves the pixel width at 2000. Cropping with true scales it by the part
    // kept, 2000 x 0.5 = 1000, while the percent height stays 50.
    ASSERT_TRUE(job->Crop(half, false));
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 2000);
    ASSERT_TRUE(job->Crop(half, true));
    EXPECT_EQ(job->GetValueAt(SF_WIDTH), 1000);
    EXPECT_EQ(job->GetValueAt(SF_HEIGHT), 50);
    ASSERT_TRUE(job->GetCommandProcessor()->Undo());
    // Undo restores the width only within rounding, hence the tolerance.
    EXPECT_NEAR(job->GetValueAt(SF_WIDTH), 2000, 0.01);
}

TEST_F(JobDocument, RefusedCommandsChangeNothing)
{
    FilterDoc* job = JobOn(400, 300);
    ImageRect empty;
    // A relative width of 0 makes this crop rectangle empty, so the crop is refused.
    empty.InitRelative(0.2f, 0.2f, 0, 0.5f);
    const TransformState before = StateOf(job);
    EXPECT_FALSE(job->Crop(empty, true));
    // Turning is refused while the navigator is stopping; the flag is cleared again before the
    // checks.
    SetNavigatorStopping(true);
    EXPECT_FALSE(job->RotateRight(nullptr));
    SetNavigatorStopping(false);
    // Refused commands leave no history and send no hints.
    EXPECT_TRUE(StateOf(job) == before);
    EXPECT_FALSE(job->GetCommandProcessor()->CanUndo());
    EXPECT_TRUE(f.secondView->hints.empty());
}

TEST_F(JobDocument, ResetStartsANewHistory)
{
    FilterDoc* job = JobOn(400, 300);
    job->SetWidth(SU_PIXELS, 100);
    ASSERT_TRUE(job->RotateRight(nullptr));
    // Reset turns rotation back to 0, clears the given sizes and leaves nothing to undo, with an
    // undo label naming the reset as not undoable.
    ASSERT_TRUE(job->ResetImage());
    EXPECT_EQ(job->GetImage().GetTransform().m_rotation, 0);
    EXPECT_FALSE(job->IsGivenAt(SF_WIDTH) || job->IsGivenAt(SF_HEIGHT));
    auto* processor = static_cast<qvCommandProcessor*>(job->GetCommandProcessor());
    EXPECT_FALSE(processor->CanUndo());
    // BeforeFirst('\t') drops any accelerator text that follows a tab in the label.
    EXPECT_EQ(processor->GetUndoLabel().BeforeFirst('\t'), "Can't Undo Reset Image");
    EXPECT_EQ(processor->GetRedoLabel().BeforeFirst('\t'), "Redo");
    // A command with an empty name is shown as Unnamed command in the undo label.
    struct Nameless : wxCommand {
        Nameless() : wxCommand(true, "") {}
        bool Do() override { return true; }
        bool Undo() override { return true; }
    };
    processor->Submit(new Nameless, true);
    EXPECT_EQ(processor->GetUndoLabel().BeforeFirst('\t'), "Undo Unnamed command");
}

}  // namespace

// The user's size edits on jobs: typed values, new units, the aspect
// choice and standard sizes, and the edits refused for an output beyond
// the largest output image.
#include <gtest/gtest.h>

#include <vector>

#include "common/filterdoc.h"
#include "common/sizeedits.h"
#include "common/standardsizes.h"
#include "support/jobfixture.h"

namespace {

// One size field as the tests state it: which field (an SF_ index), its unit and its value. JobOn
// takes a list of these to set up a job, and ExpectFields takes one to state what a job holds
// after an edit.
struct Field {
    int index;
    SizeUnit unit;
    double value;
};

class SizeEdits : public ::testing::Test {
protected:
    // Makes a job on a header-only source of the given size and resolution, then sets the size
    // mode, each given field in list order and, after all of them, the leading side.
    FilterDoc* JobOn(int width, int height, unsigned resolution, int mode, const std::vector<Field>& given,
                     int leadingSide = 0)
    {
        FilterDoc* job = f.NewJob();
        // m_made counts up, so each source gets its own name (src0.trw, src1.trw and so on) even
        // when one test makes several jobs.
        EXPECT_TRUE(job->LoadImage(f.HeaderSource("src" + std::to_string(m_made++) + ".trw", width, height,
                                                  resolution),
                                   ""));
        job->SetMethodByIndex(-1);
        job->SetSizeMode(mode);
        for (const Field& g : given)
            job->SetValueAt(g.index, g.unit, g.value);
        job->SetLeadingSide(leadingSide);
        return job;
    }
    // The job's given fields are exactly these.
    static void ExpectFields(FilterDoc* job, const std::vector<Field>& expected, const char* name)
    {
        // Walks every field index: an index missing from expected must not be given, and its value
        // is printed on failure; a listed index must match in value to within 1e-9 and in unit.
        for (int i = 0; i < SF_COUNT; ++i) {
            const Field* wanted = nullptr;
            // When expected names an index twice, the loop keeps the last entry, so that is the
            // one checked.
            for (const Field& e : expected)
                wanted = e.index == i ? &e : wanted;
            if (!wanted) {
                EXPECT_FALSE(job->IsGivenAt(i)) << name << ": field " << i << " = " << job->GetValueAt(i);
                continue;
            }
            EXPECT_NEAR(job->GetValueAt(i), wanted->value, 1e-9) << name << ": field " << i;
            EXPECT_EQ(job->GetUnitAt(i), wanted->unit) << name << ": field " << i;
        }
    }
    // A change record with only one field given; every other field stays cleared, as a new
    // txSizeSettings starts with value -1 and SU_NONE.
    static txSizeSettings Typed(int index, SizeUnit unit, double value)
    {
        txSizeSettings change;
        change.SetValueAt(index, unit, value);
        return change;
    }
    // A change record holding units but no values for a pair of fields; the cases show
    // ChangeFields then converts the job's given values into the new unit, for example 800 pixels
    // at 100 dpi into 8 inches.
    static txSizeSettings NewUnit(int widthField, int heightField, SizeUnit unit)
    {
        txSizeSettings change;
        change.SetUnitAt(widthField, unit);
        change.SetUnitAt(heightField, unit);
        return change;
    }
    // Reads the job's output size in pixels as a (width, height) pair; both start at zero, so a
    // call that sets nothing compares as {0, 0}.
    static std::pair<unsigned, unsigned> Output(FilterDoc* job)
    {
        unsigned w = 0, h = 0;
        job->GetOutputPixelDimensions(w, h);
        return {w, h};
    }

    commontest::JobFixture f;

private:
    // Counter for the source names JobOn makes; each test gets a new fixture, so names start again
    // at src0.trw.
    int m_made = 0;
};

// The application allows sides up to a million pixels, so typed sizes
// reach the output limit.
struct LimitGuard {
    // The default member initialiser runs before the constructor body, so previous holds the limit
    // from before the raise, and the destructor puts it back for later tests.
    int previous = GetMaxPixelDimension();
    LimitGuard() { SetMaxPixelDimension(1000000); }
    ~LimitGuard() { SetMaxPixelDimension(previous); }
};

TEST_F(SizeEdits, TypedValuesAndNewUnits)
{
    // All four pixel and print sides given; the first two cases type one side over them: in
    // width-leads mode only the typed print width stays, while in stretch mode only the pixel
    // width, the other kind of width, is dropped.
    const std::vector<Field> all = {{SF_WIDTH, SU_PIXELS, 101},
                                    {SF_HEIGHT, SU_PIXELS, 102},
                                    {SF_PRINT_WIDTH, SU_INCH, 4},
                                    {SF_PRINT_HEIGHT, SU_INCH, 3}};
    // Resolution cases on a 1200 x 900 source: at 300 dpi, typing 150 dpi halves the pixels to 600
    // x 450; 50 % of the source resolution does the same; a 254 dpi source is 100 dpcm, so 50 dpcm
    // is half again. With no source resolution (0) the pixels stay 400 x 300 and only the
    // resolution is stored.
    struct Case {
        const char* name;
        int w, h;
        unsigned res;
        int mode;
        std::vector<Field> given;
        txSizeSettings change;
        std::vector<Field> after;
        int modeAfter;
    } cases[] = {
        {"a width in a constrained mode drops every other side", 400, 300, 72, SM_WIDTH_LEADS, all,
         Typed(SF_PRINT_WIDTH, SU_INCH, 6), {{SF_PRINT_WIDTH, SU_INCH, 6}}, SM_WIDTH_LEADS},
        {"a width when stretching drops only the other kind of width", 400, 300, 72, SM_AS_GIVEN, all,
         Typed(SF_PRINT_WIDTH, SU_INCH, 5),
         {{SF_HEIGHT, SU_PIXELS, 102}, {SF_PRINT_WIDTH, SU_INCH, 5}, {SF_PRINT_HEIGHT, SU_INCH, 3}}, SM_AS_GIVEN},
        {"a height leads from then on", 400, 300, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 800}},
         Typed(SF_HEIGHT, SU_PIXELS, 900), {{SF_HEIGHT, SU_PIXELS, 900}}, SM_HEIGHT_LEADS},
        {"half the resolution halves the pixels", 1200, 900, 300, SM_AS_GIVEN,
         {{SF_WIDTH, SU_PIXELS, 1200}, {SF_HEIGHT, SU_PIXELS, 900}, {SF_RES_X, SU_DPI, 300}},
         Typed(SF_RES_X, SU_DPI, 150),
         {{SF_WIDTH, SU_PIXELS, 600}, {SF_HEIGHT, SU_PIXELS, 450}, {SF_RES_X, SU_DPI, 150}}, SM_AS_GIVEN},
        {"a resolution percentage scales from the source's", 1200, 900, 300, SM_AS_GIVEN,
         {{SF_WIDTH, SU_PIXELS, 1200}, {SF_HEIGHT, SU_PIXELS, 900}}, Typed(SF_RES_X, SU_RES_PERCENT, 50),
         {{SF_WIDTH, SU_PIXELS, 600}, {SF_HEIGHT, SU_PIXELS, 450}, {SF_RES_X, SU_RES_PERCENT, 50}}, SM_AS_GIVEN},
        {"the source's resolution in the typed unit", 1200, 900, 254, SM_AS_GIVEN,
         {{SF_WIDTH, SU_PIXELS, 1200}, {SF_HEIGHT, SU_PIXELS, 900}}, Typed(SF_RES_X, SU_DPCM, 50),
         {{SF_WIDTH, SU_PIXELS, 600}, {SF_HEIGHT, SU_PIXELS, 450}, {SF_RES_X, SU_DPCM, 50}}, SM_AS_GIVEN},
        {"no source resolution leaves the pixels", 400, 300, 0, SM_AS_GIVEN,
         {{SF_WIDTH, SU_PIXELS, 400}, {SF_HEIGHT, SU_PIXELS, 300}}, Typed(SF_RES_X, SU_DPI, 150),
         {{SF_WIDTH, SU_PIXELS, 400}, {SF_HEIGHT, SU_PIXELS, 300}, {SF_RES_X, SU_DPI, 150}}, SM_AS_GIVEN},
        {"pixels to inches converts and drops the pixels", 400, 300, 100, SM_WIDTH_LEADS,
         {{SF_WIDTH, SU_PIXELS, 800}}, NewUnit(SF_PRINT_WIDTH, SF_PRINT_HEIGHT, SU_INCH),
         {{SF_PRINT_WIDTH, SU_INCH, 8}}, SM_WIDTH_LEADS},
        {"inches to percent of the pixel size", 400, 300, 100, SM_AS_GIVEN,
         {{SF_PRINT_WIDTH, SU_INCH, 2}, {SF_PRINT_HEIGHT, SU_INCH, 6}}, NewUnit(SF_WIDTH, SF_HEIGHT, SU_PERCENT),
         {{SF_WIDTH, SU_PERCENT, 50}, {SF_HEIGHT, SU_PERCENT, 200}}, SM_AS_GIVEN},
        {"a new resolution unit converts the given resolution", 400, 300, 100, SM_WIDTH_LEADS,
         {{SF_WIDTH, SU_PIXELS, 800}, {SF_RES_X, SU_DPI, 254}}, NewUnit(SF_RES_X, SF_RES_Y, SU_DPCM),
         {{SF_WIDTH, SU_PIXELS, 800}, {SF_RES_X, SU_DPCM, 100}}, SM_WIDTH_LEADS},
    };
    // Unit cases traced: 800 pixels at 100 dpi is 8 inches, and the pixels are then dropped; 2 x 6
    // inches at 100 dpi is 200 x 600 pixels, which is 50 % of 400 and 200 % of 300; 254 dpi is 100
    // dpcm. Each case runs on a fresh job with an edit over that one job.
    for (const Case& c : cases) {
        FilterDoc* job = JobOn(c.w, c.h, c.res, c.mode, c.given);
        SizeEdit edit({job});
        EXPECT_EQ(edit.ChangeFields(c.change), SizeEditResult::Accepted) << c.name;
        ExpectFields(job, c.after, c.name);
        // Typing a height in width-leads mode is the only case here where the mode changes, to
        // height-leads.
        EXPECT_EQ(job->GetSizeMode(), c.modeAfter) << c.name;
    }
}

TEST_F(SizeEdits, AspectChoices)
{
    // nothingShown stands for empty fields on screen, heightShown for a height field showing 500
    // pixels; ChooseAspect takes a shown value for the side that follows, as the second case
    // checks.
    const txSizeSettings nothingShown;
    txSizeSettings heightShown;
    heightShown.SetValueAt(SF_HEIGHT, SU_PIXELS, 500);
    struct Case {
        const char* name;
        int mode;
        std::vector<Field> given;
        int leadingSide;
        int chosen;
        // Held by reference; both records bound here are locals declared before the array, so they
        // outlive it.
        const txSizeSettings& shown;
        std::vector<Field> after;
        int modeAfter;
        // -1 is the crop aspect when no crop is set; the crop case expects the proportions of the
        // shown output, 800 / 500 = 1.6.
        double cropAspect;
    } cases[] = {
        {"stretching gives the following side the image's proportions", SM_WIDTH_LEADS,
         {{SF_WIDTH, SU_PIXELS, 800}}, SF_WIDTH, SM_AS_GIVEN, nothingShown,
         {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 600}}, SM_AS_GIVEN, -1},
        {"the value shown for the following side is taken", SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 800}}, SF_WIDTH,
         SM_AS_GIVEN, heightShown, {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 500}}, SM_AS_GIVEN, -1},
        {"a percentage follows as the same percentage", SM_HEIGHT_LEADS, {{SF_PRINT_HEIGHT, SU_PRINT_PERCENT, 50}},
         SF_PRINT_HEIGHT, SM_AS_GIVEN, nothingShown,
         {{SF_PRINT_WIDTH, SU_PRINT_PERCENT, 50}, {SF_PRINT_HEIGHT, SU_PRINT_PERCENT, 50}}, SM_AS_GIVEN, -1},
        {"cropping crops to the output's proportions", SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 800}}, SF_WIDTH,
         SM_CROP_TO_ASPECT, heightShown, {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 500}},
         SM_CROP_TO_ASPECT, 800.0 / 500},
        {"constraining keeps the side edited last", SM_CROP_TO_ASPECT,
         {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 500}}, SF_HEIGHT, 1, nothingShown,
         {{SF_HEIGHT, SU_PIXELS, 500}}, SM_HEIGHT_LEADS, -1},
    };
    for (const Case& c : cases) {
        // Every case uses a 400 x 300 source, so stretching from an 800-pixel width gives a
        // following height of 800 * 300 / 400 = 600, and a 50 % print height gives a 50 % print
        // width.
        FilterDoc* job = JobOn(400, 300, 72, c.mode, c.given, c.leadingSide);
        SizeEdit edit({job});
        EXPECT_EQ(edit.ChooseAspect(c.chosen, c.shown), SizeEditResult::Accepted) << c.name;
        ExpectFields(job, c.after, c.name);
        EXPECT_EQ(job->GetSizeMode(), c.modeAfter) << c.name;
        EXPECT_NEAR(job->GetImage().GetTransform().m_cropAspect, c.cropAspect, 1e-9) << c.name;
        // The edit reports a crop when crop-to-aspect is the mode before or after the choice, so
        // leaving crop mode counts as well as entering it.
        EXPECT_EQ(edit.IsCropInvolved(), c.mode == SM_CROP_TO_ASPECT || c.modeAfter == SM_CROP_TO_ASPECT)
            << c.name;
    }
}

TEST_F(SizeEdits, StandardSizes)
{
    // FindStandardSize looks sizes up by name in this list, so it is loaded for the test and
    // cleared at its end.
    LoadStandardSizes();
    struct Case {
        const char* name;
        int w, h;
        const char* size;
        int sizeUnitMode;
        std::vector<Field> after;
        int modeAfter;
    } cases[] = {
        {"paper lies as the photo does", 600, 400, "A4", UC_PIXEL_AND_PRINT,
         {{SF_PRINT_WIDTH, SU_MM, 297}, {SF_PRINT_HEIGHT, SU_MM, 210}, {SF_RES_X, SU_DPI, 300}}, SM_CROP_TO_ASPECT},
        {"and stands as it does", 400, 600, "US Letter", UC_PIXEL_AND_PRINT,
         {{SF_PRINT_WIDTH, SU_INCH, 8.5}, {SF_PRINT_HEIGHT, SU_INCH, 11}, {SF_RES_X, SU_DPI, 300}},
         SM_CROP_TO_ASPECT},
        {"the original size is a print percentage and keeps the mode", 600, 400, "Original Size", UC_PIXEL_AND_PRINT,
         {{SF_PRINT_WIDTH, SU_PRINT_PERCENT, 100}, {SF_PRINT_HEIGHT, SU_PRINT_PERCENT, 100}}, SM_AS_GIVEN},
        {"and a pixel percentage where only pixels are shown", 600, 400, "Original Size", UC_PIXEL,
         {{SF_WIDTH, SU_PERCENT, 100}, {SF_HEIGHT, SU_PERCENT, 100}}, SM_AS_GIVEN},
    };
    for (const Case& c : cases) {
        // Every job starts with 300 dpi given; the paper cases keep it, while Original Size leaves
        // no resolution given.
        FilterDoc* job = JobOn(c.w, c.h, 72, SM_AS_GIVEN, {{SF_RES_X, SU_DPI, 300}});
        const Dimension* size = FindStandardSize(c.size);
        ASSERT_TRUE(size) << c.size;
        SizeEdit edit({job});
        // The paper turns to match the source: the 600 x 400 source gets A4 as 297 x 210 mm, the
        // 400 x 600 one US Letter as 8.5 x 11 inches, both in crop-to-aspect mode. Original Size
        // becomes 100 % of the print size, or of the pixel size under UC_PIXEL, and keeps stretch
        // mode.
        EXPECT_EQ(edit.ChooseStandardSize(*size, c.sizeUnitMode), SizeEditResult::Accepted) << c.name;
        ExpectFields(job, c.after, c.name);
        EXPECT_EQ(job->GetSizeMode(), c.modeAfter) << c.name;
    }
    ClearStandardSizes();
}

TEST_F(SizeEdits, TheLimitIsTheLargestOutputImage)
{
    // The guard lifts the pixel limit to a million, so GetMaxOutputSide, 65500, is the bound that
    // refuses the edit.
    LimitGuard limit;
    EXPECT_EQ(GetMaxOutputSide(), 65500);
    FilterDoc* job = JobOn(4000, 3000, 72, SM_WIDTH_LEADS, {});
    EXPECT_EQ(SizeEdit({job}).ChangeFields(Typed(SF_WIDTH, SU_PIXELS, GetMaxOutputSide())),
              SizeEditResult::Accepted);
    EXPECT_EQ(Output(job).first, unsigned(GetMaxOutputSide()));
    // One pixel over the limit is refused, and the output width stays at the 65500 from the
    // accepted edit.
    EXPECT_EQ(SizeEdit({job}).ChangeFields(Typed(SF_WIDTH, SU_PIXELS, GetMaxOutputSide() + 1)),
              SizeEditResult::Refused);
    EXPECT_EQ(Output(job).first, unsigned(GetMaxOutputSide()));
}

TEST_F(SizeEdits, ARefusedStepPutsBackTheSizeFromBeforeTheEditsFirstStep)
{
    LimitGuard limit;
    FilterDoc* job = JobOn(30000, 30000, 72, SM_WIDTH_LEADS, {});
    SizeEdit edit({job});
    // True for exactly the job list the edit was made on.
    EXPECT_TRUE(edit.IsOn({job}));
    // Typing 400 %, one keystroke at a time.
    EXPECT_EQ(edit.ChangeFields(Typed(SF_PRINT_WIDTH, SU_PRINT_PERCENT, 4)), SizeEditResult::Accepted);
    EXPECT_EQ(Output(job), std::make_pair(1200u, 1200u));
    EXPECT_EQ(edit.ChangeFields(Typed(SF_PRINT_WIDTH, SU_PRINT_PERCENT, 40)), SizeEditResult::Accepted);
    EXPECT_EQ(edit.ChangeFields(Typed(SF_PRINT_WIDTH, SU_PRINT_PERCENT, 400)), SizeEditResult::Refused);
    // The refusal restores the job as it was before the first keystroke, not after the 40 % step:
    // no given fields, the full 30000 x 30000 output and width-leads mode.
    ExpectFields(job, {}, "after 400 %");
    EXPECT_EQ(Output(job), std::make_pair(30000u, 30000u));
    EXPECT_EQ(job->GetSizeMode(), SM_WIDTH_LEADS);

    // A refused aspect choice leaves the mode and the crop.
    FilterDoc* wide = JobOn(2000, 1000, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 60000}});
    txSizeSettings tallShown;
    tallShown.SetValueAt(SF_HEIGHT, SU_PIXELS, 70000);
    EXPECT_EQ(SizeEdit({wide}).ChooseAspect(SM_CROP_TO_ASPECT, tallShown), SizeEditResult::Refused);
    EXPECT_EQ(wide->GetSizeMode(), SM_WIDTH_LEADS);
    ExpectFields(wide, {{SF_WIDTH, SU_PIXELS, 60000}}, "refused crop");
    EXPECT_EQ(wide->GetImage().GetTransform().m_cropAspect, -1);
}

TEST_F(SizeEdits, OneJobBeyondTheLimitRefusesTheEditForEveryJob)
{
    LimitGuard limit;
    FilterDoc* large = JobOn(30000, 20000, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 30000}});
    FilterDoc* small = JobOn(1000, 800, 72, SM_HEIGHT_LEADS, {{SF_HEIGHT, SU_PIXELS, 400}}, SF_HEIGHT);
    SizeEdit edit({large, small});
    // IsOn is false for the same jobs in another order and for only one of them.
    EXPECT_FALSE(edit.IsOn({small, large}));
    EXPECT_FALSE(edit.IsOn({large}));
    // 300 % would make the large job 90000 wide, over 65500, so neither job changes, and the small
    // one keeps its height-leads mode and leading side.
    EXPECT_EQ(edit.ChangeFields(Typed(SF_WIDTH, SU_PERCENT, 300)), SizeEditResult::Refused);
    ExpectFields(large, {{SF_WIDTH, SU_PIXELS, 30000}}, "large");
    ExpectFields(small, {{SF_HEIGHT, SU_PIXELS, 400}}, "small");
    EXPECT_EQ(small->GetSizeMode(), SM_HEIGHT_LEADS);
    EXPECT_EQ(small->GetLeadingSide(), SF_HEIGHT);
    // 200 % fits: 30000 x 20000 doubles to 60000 x 40000 and 1000 x 800 to 2000 x 1600, so both
    // jobs take the edit.
    EXPECT_EQ(edit.ChangeFields(Typed(SF_WIDTH, SU_PERCENT, 200)), SizeEditResult::Accepted);
    EXPECT_EQ(Output(large), std::make_pair(60000u, 40000u));
    EXPECT_EQ(Output(small), std::make_pair(2000u, 1600u));
}

} // namespace

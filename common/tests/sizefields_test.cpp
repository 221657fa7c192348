// What the size fields show for selected jobs: common values and units,
// pixel or print sizes, the common mode, and the output's memory size.
#include <gtest/gtest.h>

#include <vector>

#include "common/filterdoc.h"
#include "common/sizefields.h"
#include "support/jobfixture.h"

namespace {

// One given field for a job spec: field index, unit and value.
struct Given {
    int index;
    SizeUnit unit;
    double value;
};

// A source's size and resolution, with the job's size mode and its given fields.
struct JobSpec {
    int w, h;
    unsigned res;
    int mode;
    std::vector<Given> given;
};

class SizeFieldsTest : public ::testing::Test {
protected:
    // Builds one job per spec, in spec order, each on a header-only source with its own name,
    // setting the mode and then each given field.
    std::vector<FilterDoc*> Jobs(const std::vector<JobSpec>& specs)
    {
        std::vector<FilterDoc*> jobs;
        for (const JobSpec& s : specs) {
            FilterDoc* job = f.NewJob();
            EXPECT_TRUE(job->LoadImage(f.HeaderSource("src" + std::to_string(m_made++) + ".trw", s.w, s.h, s.res), ""));
            job->SetMethodByIndex(-1);
            job->SetSizeMode(s.mode);
            for (const Given& g : s.given)
                job->SetValueAt(g.index, g.unit, g.value);
            jobs.push_back(job);
        }
        return jobs;
    }
    commontest::JobFixture f;

private:
    int m_made = 0;
};

// Pixels-and-print mode with its usual units: percent of the print size
// and pixels per inch.
const SizeUnit kDefaults[SF_COUNT] = {SU_PRINT_PERCENT, SU_PRINT_PERCENT, SU_PRINT_PERCENT,
                                      SU_PRINT_PERCENT, SU_DPI,           SU_DPI};
// Pixels-only mode: pixels, and no resolution shown.
const SizeUnit kPixelDefaults[SF_COUNT] = {SU_PIXELS, SU_PIXELS, SU_PIXELS, SU_PIXELS, SU_NONE, SU_NONE};

TEST_F(SizeFieldsTest, CommonValuesUnitsAndModes)
{
    struct Shown {
        int index;
        SizeUnit unit;
        double value;  // -1: empty
    };
    // On 400 x 300, a given 800-pixel width shows a following height of 600; 2 x 1 inches at 100
    // dpi shows as 200 x 100 pixels in pixels-only mode, with the resolution empty. Values that
    // differ between jobs show empty, differing units fall back to the default unit, and
    // stretching beside width or height leading clears sameMode.
    struct Case {
        const char* name;
        std::vector<JobSpec> jobs;
        bool pixelsOnly;
        bool usePixels;
        bool sameMode;
        std::vector<Shown> shown;
    } cases[] = {
        {"nothing given shows the whole source in the default unit",
         {{400, 300, 72, SM_WIDTH_LEADS, {}}}, false, false, true,
         {{SF_PRINT_WIDTH, SU_PRINT_PERCENT, 100}, {SF_PRINT_HEIGHT, SU_PRINT_PERCENT, 100}, {SF_RES_X, SU_DPI, 72}}},
        {"a given width shows in its unit with the following height",
         {{400, 300, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 800}}}}, false, true, true,
         {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 600}}},
        {"different widths show no width, the same height shows",
         {{400, 300, 72, SM_AS_GIVEN, {{SF_WIDTH, SU_PIXELS, 400}, {SF_HEIGHT, SU_PIXELS, 200}}},
          {800, 300, 72, SM_AS_GIVEN, {{SF_WIDTH, SU_PIXELS, 800}, {SF_HEIGHT, SU_PIXELS, 200}}}},
         false, true, true, {{SF_WIDTH, SU_PIXELS, -1}, {SF_HEIGHT, SU_PIXELS, 200}}},
        {"different units show the default unit and no values",
         {{400, 300, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PIXELS, 400}}},
          {400, 300, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PERCENT, 100}}}},
         false, true, true, {{SF_WIDTH, SU_PRINT_PERCENT, -1}, {SF_HEIGHT, SU_PRINT_PERCENT, -1}}},
        {"width or height leading is the same mode, stretching is not",
         {{400, 300, 72, SM_WIDTH_LEADS, {}}, {400, 300, 72, SM_HEIGHT_LEADS, {}}, {400, 300, 72, SM_AS_GIVEN, {}}},
         false, false, false, {{SF_PRINT_WIDTH, SU_PRINT_PERCENT, 100}}},
        {"print sizes show in pixels where only pixels are shown",
         {{400, 300, 100, SM_AS_GIVEN, {{SF_PRINT_WIDTH, SU_INCH, 2}, {SF_PRINT_HEIGHT, SU_INCH, 1}}}}, true,
         true, true, {{SF_WIDTH, SU_PIXELS, 200}, {SF_HEIGHT, SU_PIXELS, 100}, {SF_RES_X, SU_NONE, -1}}},
    };
    for (const Case& c : cases) {
        // Pixels-only cases are read with the pixel defaults and UC_PIXEL, the rest with the
        // pixels-and-print defaults.
        const SizeFields shown = c.pixelsOnly ? ReadSizeFields(Jobs(c.jobs), kPixelDefaults, UC_PIXEL)
                                              : ReadSizeFields(Jobs(c.jobs), kDefaults, UC_PIXEL_AND_PRINT);
        EXPECT_EQ(shown.usePixels, c.usePixels) << c.name;
        EXPECT_EQ(shown.sameMode, c.sameMode) << c.name;
        for (const Shown& s : c.shown) {
            EXPECT_NEAR(shown.values[s.index], s.value, 1e-9) << c.name << ": field " << s.index;
            EXPECT_EQ(shown.units[s.index], s.unit) << c.name << ": field " << s.index;
        }
    }
}

TEST_F(SizeFieldsTest, PercentagesReferToTheLargestSource)
{
    // The maxima are taken per axis across jobs: width 800 and resolution 300 come from the second
    // job, height 900 from the first.
    const SizeFields shown =
        ReadSizeFields(Jobs({{400, 900, 72, SM_WIDTH_LEADS, {}}, {800, 300, 300, SM_WIDTH_LEADS, {}}}), kDefaults,
                       UC_PIXEL_AND_PRINT);
    EXPECT_EQ(shown.maxWidth, 800);
    EXPECT_EQ(shown.maxHeight, 900);
    EXPECT_EQ(shown.maxResolutionX, 300);
    EXPECT_EQ(shown.maxResolutionY, 300);
}

TEST_F(SizeFieldsTest, OutputByteSizeIsTheUncompressedOutput)
{
    const std::vector<FilterDoc*> jobs =
        Jobs({{2560, 1600, 72, SM_WIDTH_LEADS, {}}, {2560, 1600, 72, SM_WIDTH_LEADS, {{SF_WIDTH, SU_PERCENT, 200}}}});
    // Width times height times three: 2560 * 1600 * 3 = 12288000; a 200 % width in width-leads
    // mode doubles both sides, giving 5120 * 3200 * 3 = 49152000.
    EXPECT_EQ(GetOutputByteSize(jobs[0]), 2560 * 1600 * 3);
    EXPECT_EQ(GetOutputByteSize(jobs[1]), 5120 * 3200 * 3);
}

} // namespace

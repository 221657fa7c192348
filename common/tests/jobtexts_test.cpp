/*
 * Tests the texts a job gives about itself: its size text, one-line resize summary, method
 * description and the report it writes to the log. Every job is made on a 4000 x 3000 header-only
 * source with the Lanczos method, so each expected text can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/jobcommandline.h"
#include "support/jobfixture.h"
#include "support/logcapture.h"

namespace {

class JobTexts : public ::testing::Test {
protected:
    FilterDoc* JobOn4000x3000()
    {
        FilterDoc* job = f.NewJob();
        EXPECT_TRUE(job->LoadImage(f.HeaderSource("a.jpg", 4000, 3000), ""));
        job->SetMethodByIndex(FindMethodIndexByName("lanczos"));
        return job;
    }
    commontest::JobFixture f;
};

TEST_F(JobTexts, SizeText)
{
    struct Case {
        void (*set)(FilterDoc*);
        const char* text;
    };
    // 1200 pixels wide on the 4:3 source gives 900 high. With nothing given the text is 100%, and
    // 10 inch at 300 dpi gives 7.5 inch of height.
    const Case cases[] = {
        {[](FilterDoc* j) { j->SetWidth(SU_PIXELS, 1200), j->SetSizeMode(SM_WIDTH_LEADS); }, "1200 pixels x 900 pixels"},
        {[](FilterDoc* j) { j->SetWidth(SU_PERCENT, 50); }, "50%"},
        {[](FilterDoc*) {}, "100%"},
        {[](FilterDoc* j) {
             j->SetPrintWidth(SU_INCH, 10), j->SetValueAt(SF_RES_X, SU_DPI, 300), j->SetSizeMode(SM_WIDTH_LEADS);
         },
         "10 inch x 7.5 inch @ 300 dpi"},
    };
    for (const Case& c : cases) {
        FilterDoc* job = JobOn4000x3000();
        c.set(job);
        EXPECT_EQ(job->FormatSizeText(), c.text);
    }
}

TEST_F(JobTexts, ResizeSummary)
{
    FilterDoc* job = JobOn4000x3000();
    job->SetWidth(SU_PIXELS, 2000);
    job->SetSizeMode(SM_WIDTH_LEADS);
    // 2000 of 4000 is shown as 50%, and a percent width is shown alone. Uneven sides get a
    // percentage each: 2000/4000 and 3000/3000.
    EXPECT_EQ(job->GetResizeSummary(), "Resizing 'a.jpg' to 2000 x 1500 (50%)");
    FilterDoc* percent = JobOn4000x3000();
    percent->SetWidth(SU_PERCENT, 50);
    percent->SetSizeMode(SM_WIDTH_LEADS);
    EXPECT_EQ(percent->GetResizeSummary(), "Resizing 'a.jpg' 50%");
    FilterDoc* uneven = JobOn4000x3000();
    uneven->SetWidth(SU_PIXELS, 2000);
    uneven->SetHeight(SU_PIXELS, 3000);
    uneven->SetSizeMode(SM_AS_GIVEN);
    EXPECT_EQ(uneven->GetResizeSummary(), "Resizing 'a.jpg' to 2000 x 3000 (50% x 100%)");
}

TEST_F(JobTexts, MethodByPresetOrBySettings)
{
    FilterDoc* job = JobOn4000x3000();
    Filter* method = job->GetMethod();
    ASSERT_NE(method, nullptr);
    txMethodPreset* preset = method->FindPreset("With Unsharp masking", false);
    ASSERT_NE(preset, nullptr);
    // The method's values are replaced by the preset's, so the description names the preset. Once
    // parsing changes the settings, the description lists them instead.
    method->DeleteValues();
    method->AppendCopiesOf(*preset);
    EXPECT_EQ(job->DescribeMethod(), "Lanczos (With Unsharp masking)");
    ASSERT_TRUE(method->ParseCommandLine("-in 1.5 -ra 2.5"));
    EXPECT_EQ(job->DescribeMethod(), "Lanczos(in:1.5, ra:2.5)");
}

TEST_F(JobTexts, ReportGoesToTheLog)
{
    FilterDoc* job = JobOn4000x3000();
    job->SetWidth(SU_PIXELS, 2000);
    job->SetSizeMode(SM_WIDTH_LEADS);
    commontest::LogCapture log;
    // The report is searched within the joined log text, not matched by position, so other lines
    // and their order do not matter.
    job->Describe(SU_INCH, SU_DPI, true);
    const std::string all = log.Joined();
    for (const char* line : {"Input Information\n", "\tPixel size: 4000 x 3000\n", "Resize information\n",
                             "\tWhen file exists: Skip file\n", "\tPixel width: 2000 pixels\n",
                             "\tPrint width:Not specified\n", "\tPixel size: 2000 x 1500\n",
                             "\tFormat: Same as input format\n"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\nin\n" << all;
}

}  // namespace

// The original-image facts: memory and file size, pixel format, dimensions
// in the job's absolute unit (or the last one shown), resolution; a dash
// for everything and a disabled panel without a single selected job.

#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/stattext.h>

#include "common/filterdoc.h"
#include "guitest/guitest.h"
#include "panels/originalview.h"
#include "support/viewinframe.h"

namespace {

struct OriginalFixture : protest::ViewInFrameTest<txOriginalView> {
    // The size unit mode is set before the view is shown, so the view is built under it.
    void Make(int sizeUnitMode)
    {
        SetSizeUnitMode(sizeUnitMode);
        ShowView("original", wxSize(300, 200), true);
    }
    void TearDown() override
    {
        // Puts the mode back to 3, the mode that most tests here use, before the view is torn
        // down.
        SetSizeUnitMode(3);
        ViewInFrameTest::TearDown();
    }
    wxString Line(wxStaticText* label) const { return label->GetLabel(); }
};

TEST_F(OriginalFixture, NothingOrSeveralSelectedShowDashes)
{
    Make(3);
    // An empty selection and a selection of two jobs must each give dashes and a disabled panel.
    for (bool several : {false, true}) {
        if (several)
            Select({Job(40, 30, 72), Job(50, 30, 72)});
        else
            Select({});
        EXPECT_EQ(Line(Panel()->GetSizeLabel()), "Size: - / -");
        EXPECT_EQ(Line(Panel()->GetFormatLabel()), "");
        EXPECT_TRUE(Line(Panel()->GetDimensionsLabel()).StartsWith("- x - "));
        EXPECT_EQ(Line(Panel()->GetResolutionLabel()), "-");
        EXPECT_FALSE(Panel()->IsEnabled());
    }
}

TEST_F(OriginalFixture, OneJobShowsItsFactsInItsUnits)
{
    Make(3);
    FilterDoc* job = Job(400, 300, 100);
    job->SetValueAt(SF_WIDTH, SU_PIXELS, 800);
    Select({job});
    EXPECT_TRUE(Panel()->IsEnabled());
    EXPECT_EQ(Line(Panel()->GetDimensionsLabel()), "400 x 300 pixels");
    EXPECT_EQ(Line(Panel()->GetResolutionLabel()), "100 pixels/inch");
    EXPECT_EQ(Line(Panel()->GetFormatLabel()), "24 bit RGB");
    // The memory size: 400 by 300 pixels at 3 bytes a pixel is 360,000 bytes, or 351.56 KB.
    EXPECT_TRUE(Line(Panel()->GetSizeLabel()).StartsWith("Size: 351.56 KB / ")) << Line(Panel()->GetSizeLabel());

    // A print unit: lengths at the image's resolution.
    job->ClearSizeValue(SF_WIDTH);
    job->SetValueAt(SF_PRINT_WIDTH, SU_CM, 10);
    Select({job});
    // At 100 dpi, 400 by 300 pixels is 4 by 3 inches, or 10.16 by 7.62 cm.
    EXPECT_EQ(Line(Panel()->GetDimensionsLabel()), "10.16 x 7.62 cm");

    // Percent: the last absolute unit stays.
    job->ClearSizeValue(SF_PRINT_WIDTH);
    job->SetValueAt(SF_WIDTH, SU_PERCENT, 50);
    // The resolution is given in pixels per centimetre, so the label shows the image's 100 dpi in
    // that unit: 100 / 2.54 = 39.37.
    job->SetValueAt(SF_RES_X, SU_DPCM, 40);
    Select({job});
    EXPECT_EQ(Line(Panel()->GetDimensionsLabel()), "10.16 x 7.62 cm");
    EXPECT_EQ(Line(Panel()->GetResolutionLabel()), "39.37 pixels/cm");
}

TEST_F(OriginalFixture, PixelsOnlyModeHidesResolutionAndKeepsPixels)
{
    // In mode 0, the dimensions stay in pixels even when the job gives a print width in
    // centimetres.
    Make(0);
    FilterDoc* job = Job(400, 300, 100);
    job->SetValueAt(SF_PRINT_WIDTH, SU_CM, 10);
    Select({job});
    EXPECT_EQ(Line(Panel()->GetDimensionsLabel()), "400 x 300 pixels");
    EXPECT_FALSE(Panel()->GetResolutionLabel()->IsShown());
}

TEST_F(OriginalFixture, ZeroFileSizeShowsOnlyTheMemorySize)
{
    Make(3);
    codec::BasicImageInfo info;
    info.SetSize(10, 10);
    info.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatRgb24));
    // The view is fed directly, with a file size of 0. Ten by ten RGB pixels are 300 bytes, and
    // with no file size the label has no " / " part.
    view->Update(&info, 0, true, SU_PIXELS, SU_DPI);
    EXPECT_TRUE(Line(Panel()->GetSizeLabel()).StartsWith("Size: 300"));
    EXPECT_FALSE(Line(Panel()->GetSizeLabel()).Contains("/"));
}

} // namespace

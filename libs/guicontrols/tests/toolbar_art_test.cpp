// The built-in tool pictures and the alpha flattening of toolbar bitmaps,
// without a display.
#include <gtest/gtest.h>

#include <wx/image.h>

#include "basalt/utils.h"
#include "guicontrols/toolart.h"
#include "guicontrols/toolbar.h"

namespace {

void EnsurePng()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

struct FlattenCase {
    unsigned char alpha;
    unsigned char red, green, blue;
    unsigned char wantRed, wantGreen, wantBlue;
};

} // namespace

TEST(ToolBarFlattening, EdgesBlendOntoGreyAndClearPixelsTurnMagenta)
{
    // u = alpha - 1; channel = (u * value + (249 - u) * 176) / 249, truncated.
    const FlattenCase cases[] = {
        {0, 10, 20, 30, 255, 0, 255},       // clear: the mask colour
        {1, 10, 20, 30, 255, 0, 255},       // nearly clear: also masked
        {2, 0, 249, 100, 175, 176, 175},    // barely there: almost all grey
        {125, 0, 255, 176, 88, 215, 176},   // half: 124 parts colour, 125 parts grey
        {249, 0, 255, 40, 0, 254, 40},      // one step short of opaque
        {250, 0, 255, 40, 0, 255, 40},      // opaque enough: kept
        {255, 255, 0, 255, 255, 0, 255},    // opaque magenta stays magenta
    };
    wxImage image(int(std::size(cases)), 1);
    image.SetAlpha();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        image.SetRGB(i, 0, cases[i].red, cases[i].green, cases[i].blue);
        image.SetAlpha(i, 0, cases[i].alpha);
    }
    FlattenAlphaToMask(image);
    EXPECT_FALSE(image.HasAlpha());
    ASSERT_TRUE(image.HasMask());
    EXPECT_EQ(image.GetMaskRed(), 255);
    EXPECT_EQ(image.GetMaskGreen(), 0);
    EXPECT_EQ(image.GetMaskBlue(), 255);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(image.GetRed(i, 0), cases[i].wantRed) << "alpha " << int(cases[i].alpha);
        EXPECT_EQ(image.GetGreen(i, 0), cases[i].wantGreen) << "alpha " << int(cases[i].alpha);
        EXPECT_EQ(image.GetBlue(i, 0), cases[i].wantBlue) << "alpha " << int(cases[i].alpha);
    }
}

TEST(ToolBarFlattening, AnImageWithoutAlphaIsLeftAsItIs)
{
    wxImage image(2, 2);
    image.SetRGB(0, 0, 1, 2, 3);
    FlattenAlphaToMask(image);
    EXPECT_FALSE(image.HasMask());
    EXPECT_EQ(image.GetRed(0, 0), 1);
}

TEST(ToolArtPictures, EveryPictureDecodesAtItsSize)
{
    EnsurePng();
    for (size_t i = 0; i < size_t(ToolArt::Count); ++i) {
        const auto art = ToolArt(i);
        const bool palette = art >= ToolArt::Navigation;
        wxImage image;
        ASSERT_TRUE(basalt::LoadImageFromBlob(image, GetToolArt(art), wxBITMAP_TYPE_PNG)) << i;
        const int size = palette ? 16 : 64;
        EXPECT_EQ(image.GetWidth(), size) << i;
        EXPECT_EQ(image.GetHeight(), size) << i;
        if (!palette) {
            // Soft edges need alpha, and a picture must not be empty.
            ASSERT_TRUE(image.HasAlpha()) << i;
            int opaque = 0;
            for (int p = 0; p < size * size; ++p)
                opaque += image.GetAlpha()[p] == 255;
            EXPECT_GT(opaque, size * size / 8) << i;
            continue;
        }
        // Palette pictures are opaque pixel art whose background is magenta.
        EXPECT_FALSE(image.HasAlpha()) << i;
        int magenta = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                magenta += image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 255;
        EXPECT_GT(magenta, 0) << i;
        EXPECT_LT(magenta, size * size) << i;
    }
}

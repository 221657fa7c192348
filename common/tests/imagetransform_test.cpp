/*
 * Tests how txImageTransform handles rotation, flipping, cropping and aspect fitting on a known
 * image size. TransformFor builds a transform from a basic image info with the requested width and
 * height, so pixel results can be predicted. The tests cover quarter-turn snapping, parsing of
 * crop text and its log messages, the command-line form, the pixel rectangle fitted to a crop
 * aspect, round trips of normalized rectangles, and which fields change the hash.
 */
#include <gtest/gtest.h>

#include "common/imagetransform.h"
#include "imagecodec/imageinfo.h"
#include "support/logcapture.h"
#include "support/testenv.h"

using basalt::Rect;
using basalt::RectF;

namespace {

// ResetFromImageSize comes last so the transform takes its pixel crop from this size: a 1000 by
// 1000 image gives a full pixel crop of Rect(0, 0, 1000, 1000).
txImageTransform TransformFor(int width, int height)
{
    codec::BasicImageInfo info;
    info.Set(width, height, basalt::PixelFormat(basalt::PixelFormatRgb24), 72, 72);
    txImageTransform t;
    t.ResetFromImageSize(info);
    return t;
}

TEST(ImageTransform, RotationSnapsToQuarterTurns)
{
    // The cases show rounding to the nearest quarter turn, with halves going up (45 becomes 90)
    // and the angle wrapped into 0 to 270: -90 becomes 270, 360 becomes 0, and 179.9 becomes 180.
    const struct {
        double degrees;
        float snapped;
    } cases[] = {{44, 0}, {45, 90}, {300, 270}, {-90, 270}, {360, 0}, {90, 90}, {179.9, 180}};
    for (const auto& c : cases) {
        txImageTransform t;
        t.SetFlipAndRotation(false, c.degrees);
        EXPECT_EQ(t.m_rotation, c.snapped) << c.degrees;
    }
}

// The text is x;y;width;height in fractions of the image. A rectangle that runs past the image is
// clipped to it: 0.5;0.5;1;1 keeps width and height 0.5. Refused text leaves the whole-image crop
// and logs exactly one record.
TEST(ImageTransform, CropTextSetsClipsOrRefuses)
{
    commontest::EnsureToolkit();
    const struct {
        const char* text;
        bool accepted;
        RectF crop;
        const char* message;
    } cases[] = {
        {"0.1;0.2;0.5;0.5", true, {0.1f, 0.2f, 0.5f, 0.5f}, nullptr},
        {"0.5;0.5;1;1", true, {0.5f, 0.5f, 0.5f, 0.5f}, nullptr},
        {"0.1;0.2;0.5", false, {}, "Invalid2 rectangle format (\"0.1;0.2;0.5\")"},
        {"0.1;x;0.5;0.5", false, {}, "Invalid rectangle format (\"0.1;x;0.5;0.5\")"},
        {"0.1;0.2;0.5;", false, {}, "Invalid rectangle format"},
        // No overlap with the image leaves a crop without area: refused.
        {"2;2;1;1", false, {}, "Empty crop rectangle"},
        {"0.1;0.2;0;0.5", false, {}, "Empty crop rectangle"},
    };
    for (const auto& c : cases) {
        // A fresh capture in each pass, so every case's record count starts at zero.
        commontest::LogCapture log;
        txImageTransform t = TransformFor(1000, 1000);
        t.SetCropRectFromString(c.text);
        EXPECT_EQ(t.m_crop.set, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(t.m_crop.x, c.crop.x) << c.text;
            EXPECT_FLOAT_EQ(t.m_crop.y, c.crop.y) << c.text;
            EXPECT_FLOAT_EQ(t.m_crop.width, c.crop.width) << c.text;
            EXPECT_FLOAT_EQ(t.m_crop.height, c.crop.height) << c.text;
            EXPECT_TRUE(log.records.empty()) << log.Joined();
        } else {
            // A refusal leaves the crop in its reset state: full normalized width and the full
            // 1000 by 1000 pixel rectangle.
            EXPECT_EQ(t.m_crop.width, 1.0f) << c.text;
            EXPECT_EQ(t.m_pixelCrop, Rect(0, 0, 1000, 1000)) << c.text;
            ASSERT_EQ(log.records.size(), 1u) << c.text;
            // Only a substring is matched, so the message may carry more text than the case lists.
            EXPECT_NE(log.records[0].text.find(c.message), std::string::npos) << log.records[0].text;
            EXPECT_EQ(log.records[0].function, "SetCropRectFromString");
        }
    }
}

TEST(ImageTransform, CommandLineForm)
{
    txImageTransform t = TransformFor(100, 100);
    // An untouched transform writes no options at all.
    EXPECT_EQ(t.ToCommandLine(), "");
    t.SetCrop(RectF(0.1f, 0.2f, 0.5f, 0.5f));
    t.SetFlipAndRotation(true, 90);
    // Each option ends with a space, and the rotation is written with two decimals.
    EXPECT_EQ(t.ToCommandLine(), "--crop=\"0.1;0.2;0.5;0.5\" --fliphorz --rotate=\"90.00\" ");
}

// Fits the crop aspect inside the pixel crop and centres it. With 4000 by 3000 and aspect 2, the
// height is 4000 / 2 = 2000 and the top is (3000 - 2000) / 2 = 500.
TEST(ImageTransform, AspectFitOfThePixelCrop)
{
    txImageTransform t = TransformFor(4000, 3000);
    t.m_cropAspect = 2;
    EXPECT_EQ(t.GetCropPixelRect(true), Rect(0, 500, 4000, 2000));
    // With false the aspect is ignored and the full pixel crop comes back.
    EXPECT_EQ(t.GetCropPixelRect(false), Rect(0, 0, 4000, 3000));
    // One quarter turn: the wanted aspect is that of the turned crop.
    t.Turn(1, false);
    // After the turn, the source rectangle needs width:height 1:2. The full height 3000 gives
    // width 1500, centred at (4000 - 1500) / 2 = 1250. Turned, that is 3000 by 1500.
    EXPECT_EQ(t.GetCropPixelRect(true), Rect(1250, 0, 1500, 3000));
    int w, h;
    t.GetRotatedCropSize(true, w, h);
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 1500);
}

TEST(ImageTransform, MapNormalizedRectRoundTripsForEveryOrientation)
{
    // g covers all eight orientations: bit 2 chooses the flip and the low two bits give the number
    // of quarter turns.
    for (int g = 0; g < 8; ++g) {
        txImageTransform t;
        t.SetFlipAndRotation(g >= 4, (g & 3) * 90);
        RectF r(0.1f, 0.2f, 0.3f, 0.4f);
        // false maps forward and true maps back, so applying both must return the rectangle within
        // float tolerance.
        t.MapNormalizedRect(r, false);
        t.MapNormalizedRect(r, true);
        EXPECT_NEAR(r.x, 0.1f, 1e-6) << g;
        EXPECT_NEAR(r.y, 0.2f, 1e-6) << g;
        EXPECT_NEAR(r.width, 0.3f, 1e-6) << g;
        EXPECT_NEAR(r.height, 0.4f, 1e-6) << g;
    }
    txImageTransform t;
    t.SetFlipAndRotation(false, 90);
    RectF r(0, 0, 0.5f, 0.25f);  // top-left corner goes to the top-right
    t.MapNormalizedRect(r, false);
    // A quarter turn maps (x, y, w, h) to (1 - y - h, x, h, w): 1 - 0 - 0.25 = 0.75, with the
    // sides swapped.
    EXPECT_EQ(r, RectF(0.75f, 0, 0.25f, 0.5f));
}

// Two transforms built the same way hash the same. The crop rectangle is left out of the hash, but
// a turn changes it.
TEST(ImageTransform, HashFollowsTurnsFlipAndAspectButNotTheCrop)
{
    txImageTransform a = TransformFor(100, 100), b = TransformFor(100, 100);
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    b.SetCrop(RectF(0.1f, 0.1f, 0.5f, 0.5f));
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    b.Turn(1, false);
    EXPECT_NE(a.ComputeHash(), b.ComputeHash());
    txImageTransform c = a;
    c.m_cropAspect = 2;
    txImageTransform d = c;
    // With a crop aspect set, d differs from c only in placement, and the two hashes must differ.
    d.m_placement.x = 0.5;
    EXPECT_NE(c.ComputeHash(), d.ComputeHash());
}

}  // namespace

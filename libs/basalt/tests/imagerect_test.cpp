/*
 * Checks the image rectangle, a float rectangle carrying an absolute flag (pixel units, or
 * fractions of the image when 0) and a set flag, and TransformImageRect, which maps one through
 * quarter turns and then an optional left-right mirror of a w by h image. Abs and Rel build set
 * rectangles of either kind, and Same compares all four coordinates and both flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "basalt/imagerect.h"

namespace basalt {

// Prints both flags too, so a failed case shows which part differs.
void PrintTo(const ImageRect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height
        << (r.absolute ? " abs" : " rel") << (r.set ? " set}" : " unset}");
}

namespace {

ImageRect Abs(float x, float y, float w, float h) {
    ImageRect r;
    r.InitAbsolute(x, y, w, h);
    return r;
}

ImageRect Rel(float x, float y, float w, float h) {
    ImageRect r;
    r.InitRelative(x, y, w, h);
    return r;
}

// Exact comparison of every field; the RectF comparisons below cover only the coordinates.
bool Same(const ImageRect& a, const ImageRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.absolute == b.absolute && a.set == b.set;
}

TEST(ImageRect, Construction) {
    const ImageRect def;
    EXPECT_TRUE(Same(def, ImageRect()));
    // A default image rectangle is absolute and unset with the same -1 size as a default RectF.
    EXPECT_EQ(static_cast<const RectF&>(def), RectF(0, 0, -1, -1));
    EXPECT_EQ(def.absolute, 1);
    EXPECT_FALSE(def.set);

    ImageRect crop = Abs(1, 2, 3, 4);
    // Resets an already set rectangle to the -1 size, relative and unset.
    crop.InitEmptyRelative();
    EXPECT_EQ(static_cast<const RectF&>(crop), RectF(0, 0, -1, -1));
    EXPECT_EQ(crop.absolute, 0);
    EXPECT_FALSE(crop.set);

    const ImageRect rel = Rel(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(rel.absolute, 0);
    EXPECT_TRUE(rel.set);

    ImageRect copy;
    copy.CopyConstruct(rel);
    EXPECT_TRUE(Same(copy, rel));
}

TEST(ImageRect, AssignKeepsOwnAbsoluteFlag) {
    ImageRect target;
    target.InitEmptyRelative();
    // Assign takes the coordinates and marks the target set but leaves its own absolute flag at 0.
    target.Assign(Abs(5, 6, 7, 8));
    EXPECT_EQ(static_cast<const RectF&>(target), RectF(5, 6, 7, 8));
    EXPECT_EQ(target.absolute, 0);
    EXPECT_TRUE(target.set);
}

// A quarter turn gives x' = h - y - height and y' = x with width and height swapped: (1,2,3,4) in
// 10x20 becomes (20-2-4, 1, 4, 3) = (14,1,4,3); three turns give x' = y, y' = w - x - width.
TEST(TransformImageRect, Examples) {
    const struct {
        const char* name;
        ImageRect in;
        unsigned w, h;
        int turns;
        bool mirror;
        ImageRect expected;
    } cases[] = {
        {"identity", Abs(1, 2, 3, 4), 10, 20, 0, false, Abs(1, 2, 3, 4)},
        {"quarter turn", Abs(0, 0, 1, 1), 10, 20, 1, false, Abs(19, 0, 1, 1)},
        {"half turn relative", Rel(0, 0, 0.5f, 1), 10, 10, 2, false, Rel(0.5f, 0, 0.5f, 1)},
        {"five turns act as one", Abs(0, 0, 1, 1), 10, 20, 5, false, Abs(19, 0, 1, 1)},
        {"minus one acts as three", Abs(0, 0, 1, 1), 10, 20, -1, false, Abs(0, 9, 1, 1)},
        {"three turns", Abs(0, 0, 1, 1), 10, 20, 3, false, Abs(0, 9, 1, 1)},
        {"mirror", Abs(0, 0, 2, 1), 10, 10, 0, true, Abs(8, 0, 2, 1)},
        {"quarter turn then mirror", Abs(0, 0, 2, 1), 10, 20, 1, true, Abs(0, 0, 1, 2)},
        {"half turn of a block", Abs(1, 2, 3, 4), 10, 20, 2, false, Abs(6, 14, 3, 4)},
        {"quarter turn of a block", Abs(1, 2, 3, 4), 10, 20, 1, false, Abs(14, 1, 4, 3)},
    };
    for (const auto& c : cases) {
        ImageRect out;
        // The mirror applies after the turn, x' = width of the turned image - x - rect width: the
        // turned (19,0,1,2) in a 20-wide image becomes (0,0,1,2). Relative rectangles use 1 as
        // both sizes, so a half turn of 0,0,0.5,1 gives x = 1-0-0.5.
        TransformImageRect(out, c.in, c.w, c.h, c.turns, c.mirror);
        EXPECT_TRUE(Same(out, c.expected)) << c.name << ": " << ::testing::PrintToString(out);
    }
}

TEST(TransformImageRect, UnsetStaysUnset) {
    ImageRect in;
    in.InitEmptyRelative();
    ImageRect out = Abs(1, 1, 1, 1);
    // An unset input yields an unset output that also takes the input's absolute flag, overwriting
    // what out held.
    TransformImageRect(out, in, 10, 10, 1, false);
    EXPECT_FALSE(out.set);
    EXPECT_EQ(out.absolute, 0);
}

// Turning repeatedly, tracking the image size, returns to the start.
TEST(TransformImageRect, FourQuarterTurnsAndTwoMirrorsGiveTheOriginal) {
    const ImageRect starts[] = {Abs(0, 0, 1, 1), Abs(3, 5, 4, 2), Abs(0, 0, 10, 20), Abs(9, 19, 1, 1)};
    for (const ImageRect& start : starts) {
        ImageRect r = start;
        unsigned w = 10, h = 20;
        for (int i = 0; i < 4; ++i) {
            ImageRect next;
            TransformImageRect(next, r, w, h, 1, false);
            r = next;
            // Each quarter turn swaps the image's width and height, so the next turn must be given
            // the swapped size.
            std::swap(w, h);
        }
        EXPECT_TRUE(Same(r, start)) << ::testing::PrintToString(r);

        ImageRect m1, m2;
        TransformImageRect(m1, start, 10, 20, 0, true);
        TransformImageRect(m2, m1, 10, 20, 0, true);
        EXPECT_TRUE(Same(m2, start));

        // Turning by one and then by three is the identity too.
        ImageRect t1, t3;
        TransformImageRect(t1, start, 10, 20, 1, false);
        // After one turn the image is 20 wide and 10 high, the size the three-turn call needs.
        TransformImageRect(t3, t1, 20, 10, 3, false);
        EXPECT_TRUE(Same(t3, start));
    }
}

TEST(TransformImageRect, ResultMayAliasTheInput) {
    ImageRect r = Abs(0, 0, 1, 1);
    // Output and input are the same object; the result must equal the separate-object quarter
    // turn.
    TransformImageRect(r, r, 10, 20, 1, false);
    EXPECT_TRUE(Same(r, Abs(19, 0, 1, 1)));
}

TEST(TransformImageRect, NonFiniteInputGivesNoUndefinedConversion) {
    ImageRect out;
    // Passes as long as both calls return; covers NaN and huge coordinates and a zero image size
    // with a relative rectangle.
    TransformImageRect(out, Abs(NAN, 1e30f, -1e30f, 2), 10, 10, 1, true);
    TransformImageRect(out, Rel(0, 0, 1, 1), 0, 0, 1, false);
    SUCCEED();
}

}  // namespace
}  // namespace basalt

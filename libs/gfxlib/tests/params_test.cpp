// Parameter declarations, typed reads and writes, and the text form.

#include <gtest/gtest.h>

#include "gfxlib/filterparams.h"

namespace gfx {
namespace {

// Tests FilterParams, which parses a declaration text of "type Name;" entries, each followed by
// "property=value;" entries that belong to the latest declaration. Typed getters clamp stored
// values to each parameter's min and max, and can also rescale them to a caller's range. Setters
// convert between numeric kinds, while text kinds ignore numeric writes. ToText and GetValueText
// give the text form, escaping separators with backslashes. Define replaces all declarations and
// resets values to their defaults. Here "def=30" with "max=100" stores 30; reading with scale 1
// maps the 0..100 range onto 0..1, giving 0.3.
TEST(FilterParams, DeclarationsGiveNamesTypesAndDefaults)
{
    FilterParams p("double Amount; max=100; def=30;");
    ASSERT_EQ(p.GetCount(), 1);
    EXPECT_STREQ(p.GetName(0), "Amount");
    EXPECT_EQ(p.GetType(0), ParamDouble);
    EXPECT_DOUBLE_EQ(p.GetDouble(0, 0), 30.0);
    EXPECT_DOUBLE_EQ(p.GetDouble(0, 1), 0.3);
    EXPECT_STREQ(p.ToText(), "Amount=30");
}

TEST(FilterParams, DeclarationSyntax)
{
    // Type words match in any case ("Int"), names may contain spaces, and a repeated property such
    // as "Def" does not override the first. The lone word "nonsense" and the empty entry add no
    // parameter, as the count of 4 shows.
    FilterParams p("Int OCLNeuralOptimalEvals; def=1024; min=16; max=1073741824;"
                   "double OCLSpeedRatio; def=1.0; min=0.5;max=1000;"
                   "bool Reduce Artifacts; def=1; Def=0;"
                   "min = 0;"
                   "nonsense;;");
    ASSERT_EQ(p.GetCount(), 4);
    EXPECT_EQ(p.GetType(0), ParamInt);
    EXPECT_EQ(p.GetInt(0), 1024);
    EXPECT_EQ(p.GetMax(0), 1073741824);
    EXPECT_EQ(p.GetType(1), ParamDouble);
    // Property names match without regard to case.
    EXPECT_DOUBLE_EQ(p.GetPropertyDouble(1, "MAX", 0), 1000.0);
    EXPECT_STREQ(p.GetName(2), "Reduce Artifacts");
    EXPECT_EQ(p.GetInt(2), 1);  // the first "def" counts
    // "min = 0" declares a parameter of the unknown type word "min".
    EXPECT_EQ(p.GetType(3), ParamUnknown);
    EXPECT_STREQ(p.GetName(3), "= 0");
    // FindParam also ignores case and returns -1 for an unknown name.
    EXPECT_EQ(p.FindParam("reduce artifacts"), 2);
    EXPECT_EQ(p.FindParam("missing"), -1);
}

TEST(FilterParams, PropertyBeforeTheFirstDeclarationIsIgnored)
{
    FilterParams p("def=5; int A;");
    ASSERT_EQ(p.GetCount(), 1);
    // The "def=5" before any declaration is dropped, so the int keeps its default of 0.
    EXPECT_EQ(p.GetInt(0), 0);
}

TEST(FilterParams, IntegerReadsByType)
{
    // U has max below min, which leaves it unbounded. The opt and angle parameters get implicit
    // ranges (0..100 and 0..360, as ItemsAndPropertyFallbacks reads).
    FilterParams p("pct P; int I; min=10; max=20; int U; min=0; max=-1; angle A; bool B; opt O; items=a|b|c;"
                   "color C; def=#FF8000; double D; min=-5; max=5;");
    struct Case {
        const char* name;
        int32_t stored;
        int32_t scale;
        int32_t expected;
    };
    // With a nonzero scale the value is mapped from min..max onto 0..scale and truncated. P: 50 of
    // 0..100 at scale 255 is 127.5, giving 127. I: 15 of 10..20 at scale 100 is 50. U is never
    // scaled, so 5000 stays 5000. Angles wrap into 0..359: 725 gives 5, and -30 gives 330. Bools
    // read as 0 or 1, and the color's -1 passes through unchanged.
    const Case cases[] = {
        {"P", 150, 0, 100},   {"P", 150, 255, 255}, {"P", 50, 255, 127},  {"P", -3, 0, 0},
        {"I", 5, 0, 10},      {"I", 15, 0, 15},     {"I", 15, 100, 50},   {"I", 99, 0, 20},
        {"U", -7, 0, -7},     {"U", 5000, 255, 5000},
        {"A", 725, 0, 5},     {"A", -30, 0, 330},   {"A", 360, 0, 0},
        {"B", 7, 0, 1},       {"B", 0, 0, 0},       {"O", 200, 0, 100},   {"C", -1, 0, -1},
        {"D", 3, 0, 3},       {"D", -9, 0, -5},
    };
    for (const Case& c : cases) {
        p.SetIntByName(c.name, c.stored);
        EXPECT_EQ(p.GetIntByName(c.name, c.scale), c.expected) << c.name << " " << c.stored << " " << c.scale;
    }
}

TEST(FilterParams, DoubleReadsByType)
{
    FilterParams p("pct P; int I; min=10; max=20; angle A; double D; double W; min=2; max=1; bool B;");
    p.SetIntByName("P", 150);
    // Even clamped to 100, the value is rescaled to the requested 2.0, giving the top of the
    // range.
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("P"), 100.0);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("P", 2.0), 2.0);
    p.SetIntByName("I", 15);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("I", 1.0), 0.5);
    p.SetIntByName("A", 450);
    // 450 wraps to 90, and 90 of 360 at scale 1.0 is 0.25.
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("A", 1.0), 0.25);
    p.SetDoubleByName("D", 2.0);  // bounds 0 and 1 by default
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("D"), 1.0);
    p.SetDoubleByName("W", 17.5);  // max below min: unbounded, never scaled
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("W", 3.0), 17.5);
    p.SetBoolByName("B", true);
    // A bool reads as 1.0 whatever the scale, and an unknown name reads as 0.0.
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("B", 10.0), 1.0);
    EXPECT_DOUBLE_EQ(p.GetDoubleByName("nothing"), 0.0);
}

TEST(FilterParams, CrossTypeWritesConvert)
{
    FilterParams p("int I; max=-1; double D; max=100; text T; def=hello;");
    // A double written to an int truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    p.SetDouble(0, 2.9);
    EXPECT_EQ(p.GetInt(0), 2);
    p.SetDouble(0, -2.9);
    EXPECT_EQ(p.GetInt(0), -2);
    p.SetDouble(0, 1e300);  // beyond int32: saturates instead of overflowing
    // With max -1 below min, the saturated value is kept instead of clamped.
    EXPECT_EQ(p.GetInt(0), 2147483647);
    p.SetInt(1, 7);
    EXPECT_DOUBLE_EQ(p.GetDouble(1), 7.0);
    p.SetInt(2, 5);  // ignored
    EXPECT_STREQ(p.GetText(2), "hello");
    p.SetInt(9, 5);  // out of range: ignored
    p.SetIntByName("nothing", 5);
    // A whole double prints without a fraction ("D=7"), and the lines are joined by newlines in
    // declaration order.
    EXPECT_STREQ(p.ToText(), "I=2147483647\nD=7\nT=hello");
}

TEST(FilterParams, WritesLandAfterVariableLengthValues)
{
    // A text and a font value before the int move its place in the block.
    FilterParams p("text T; def=abc; font F; color=#00FF00; int I; max=1000; aspectratio R; def=1.5|p; histogram H;");
    p.SetIntByName("I", 321);
    EXPECT_EQ(p.GetIntByName("I"), 321);
    EXPECT_STREQ(p.GetText(0), "abc");
    FilterFontValue font;
    ASSERT_TRUE(p.GetFont(1, font));
    EXPECT_STREQ(font.face, "Arial");
    EXPECT_EQ(font.size, 25);
    EXPECT_EQ(font.color, 0x00FF00);
    const FilterAspectRatio r = p.GetAspectRatio(3);
    EXPECT_DOUBLE_EQ(r.ratio, 1.5);
    EXPECT_EQ(r.orientation, 1);
    int32_t levels[3] = {};
    ASSERT_TRUE(p.GetHistogram(4, levels));
    // The third level of the default histogram is 255, matching the default text "1|0|128|255"
    // below.
    EXPECT_EQ(levels[2], 255);
}

TEST(FilterParams, TextFormOfEveryType)
{
    FilterParams p("int I; def=-4; min=-10; pct P; def=42; bool B; def=yes; angle A; def=-30;"
                   "opt O; items=One|Two=2|Three; def=1; color C; def=#FFFFFF; double D; max=10; def=2.125;"
                   "pos Where; font F; text T; def=x|y=z; aspectratio R; def=1.5|P; histogram H;"
                   "gui_label Label; weird X; seed S;");
    // "def=1" on the opt selects its second item, "Two=2", whose "=" is escaped; "yes" reads as 1
    // and -30 wraps to 330. A pos with no default is 32768|32768, the middle of the 0..65536 range
    // that GetPos scales. gui_label and the unknown type word give empty text.
    const char* expected[] = {"-4", "42", "1", "330", "Two\\=2", "#FFFFFF", "2.125", "32768|32768",
                              "FONTv1|Arial|25|#FFFFFF|#0|#0", "x\\|y\\=z", "1.5\\|P", "1|0|128|255", "", ""};
    for (int i = 0; i < 14; ++i)
        EXPECT_STREQ(p.GetValueText(i), expected[i]) << p.GetName(i);
    // An index past the end gives empty text, not a failure.
    EXPECT_STREQ(p.GetValueText(99), "");
    // The seed is a number; its value is fresh for each definition.
    EXPECT_FALSE(p.GetValueText(14).IsEmpty());
}

TEST(FilterParams, TextValuesAreEscaped)
{
    FilterParams p("text T;");
    // Each of "=", ";", "|" and backslash gets a backslash in front, and a newline becomes
    // backslash-n.
    EXPECT_STREQ(EscapeParamText("a=b;c|d\\e\nf"), "a\\=b\\;c\\|d\\\\e\\nf");
    // A text parameter with no default holds "Text".
    EXPECT_STREQ(p.ToText(), "T=Text");
}

TEST(FilterParams, ToTextSkipsLabelsAndFiltersByName)
{
    FilterParams p("int Radius; max=50; def=3; gui_label Hint; double Sharpness; def=0.5; pct Other; def=9;");
    EXPECT_STREQ(p.ToText(), "Radius=3\nSharpness=0.5\nOther=9");
    // The filter list matches names in any case, but output keeps declaration order and still
    // skips labels.
    EXPECT_STREQ(p.ToText("Sharpness|radius"), "Radius=3\nSharpness=0.5");
    EXPECT_STREQ(p.ToText("nothing"), "");
}

TEST(FilterParams, PositionsScaleBySize)
{
    FilterParams p("pos P; def=16384|49152; int I; def=5;");
    const basalt::Point raw = p.GetPos(0, 0, 0);
    EXPECT_EQ(raw.x, 16384);
    EXPECT_EQ(raw.y, 49152);
    // Coordinates scale as value * size / 65536: 16384 of 400 is 100, and 49152 of 200 is 150. A
    // size of 0 returns the raw value.
    const basalt::Point scaled = p.GetPos(0, 400, 200);
    EXPECT_EQ(scaled.x, 100);
    EXPECT_EQ(scaled.y, 150);
    FilterParams q("pos P; def=100;");
    // A default with a single number still gives a y of 100.
    EXPECT_EQ(q.GetPos(0, 0, 0).y, 100);
}

TEST(FilterParams, SeedsAreFreshAndIgnoreDef)
{
    FilterParams a("seed S; def=5;");
    FilterParams b("seed S; def=5;");
    FilterParams c("seed S; def=5;");
    // The check asks only that three fresh seeds are not all 5 and not all equal, so a chance
    // match of two still passes.
    const bool allFive = a.GetInt(0) == 5 && b.GetInt(0) == 5 && c.GetInt(0) == 5;
    EXPECT_FALSE(allFive);
    EXPECT_FALSE(a.GetInt(0) == b.GetInt(0) && b.GetInt(0) == c.GetInt(0));
}

TEST(FilterParams, RedefiningForgetsValues)
{
    FilterParams p("int A; max=100; def=1;");
    p.SetInt(0, 50);
    // The 50 written before is lost: after Define, each parameter holds its declared default.
    p.Define("int A; max=100; def=1; int B; def=2;");
    EXPECT_EQ(p.GetInt(0), 1);
    EXPECT_EQ(p.GetInt(1), 2);
    p.Define("");
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_STREQ(p.ToText(), "");
}

TEST(FilterParams, ItemsAndPropertyFallbacks)
{
    FilterParams p("opt Mode; items=Fast|Good; x=; angle Turn;");
    basalt::Strings items;
    p.GetItems(0, items);
    ASSERT_EQ(items.Count(), 2u);
    EXPECT_STREQ(items[1], "Good");
    // An empty property value counts as absent, so the fallback is returned.
    EXPECT_STREQ(p.GetPropertyText(0, "x", "fallback"), "fallback");
    EXPECT_EQ(p.GetPropertyInt(0, "missing", -3), -3);
    EXPECT_EQ(p.GetMax(1), 360);
    // The angle's implicit maximum is 360, and the opt's is 100.
    EXPECT_EQ(p.GetMax(0), 100);
    // An index with no parameter returns the fallback as well.
    EXPECT_STREQ(p.GetPropertyText(7, "items", "none"), "none");
}

}  // namespace
}  // namespace gfx

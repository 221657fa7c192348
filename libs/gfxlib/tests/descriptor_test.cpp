// Filter descriptor texts and the number syntaxes they use.

#include <gtest/gtest.h>

#include <string>

#include "gfxlib/filterdescriptor.h"

namespace gfx {
namespace {

using basalt::PixelFormat;

// Builds a descriptor from key/value pairs; an empty value makes a flag.
std::string Descriptor(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    // Each field is \x01 followed by the key and, only when the value is not empty, \x02 and the
    // value.
    std::string text;
    for (const auto& [key, value] : fields) {
        text += '\x01';
        text += key;
        if (*value) {
            text += '\x02';
            text += value;
        }
    }
    return text;
}

TEST(FilterDefinition, PassThroughDescriptorGetsOneInputOneOutputAndDefaultFormats)
{
    // With only an id, the definition falls back to one input, one output and two formats.
    const FilterDefinition d("\x01id\x02" "0xA004");
    EXPECT_EQ(d.GetId(), 0xA004);
    EXPECT_TRUE(d.GetName().IsEmpty());
    EXPECT_TRUE(d.GetParamsText().IsEmpty());
    ASSERT_EQ(d.GetInputNames().Count(), 1u);
    EXPECT_STREQ(d.GetInputNames()[0], "Input 1");
    ASSERT_EQ(d.GetOutputNames().Count(), 1u);
    EXPECT_STREQ(d.GetOutputNames()[0], "Output 1");
    // The default formats are PixelFormat(22) and a custom entry whose lcmsType is 0.
    ASSERT_EQ(d.GetFormatCount(), 2);
    EXPECT_TRUE(d.GetFormats()[0] == PixelFormat(22));
    EXPECT_TRUE(d.GetFormats()[1].IsCustom());
    EXPECT_EQ(d.GetFormats()[1].lcmsType, 0u);
    // -1 means no precopy input, and the unique-inputs bit mask is empty.
    EXPECT_EQ(d.m_precopyInput, -1);
    EXPECT_EQ(d.m_uniqueInputs, 0);
    EXPECT_EQ(d.GetFlags(), 0);
}

TEST(FilterDefinition, NameAndParamsAreTrimmedFieldValues)
{
    // The name value has a leading space and a trailing tab, which are dropped; the params text is
    // kept whole.
    const std::string text = "\x01id\x02" "0xA00A\x01name\x02 Reduce Jpeg Artifacts\t\x01params\x02"
                             "double Amount; max=100; def=30;";
    const FilterDefinition d(text.c_str());
    EXPECT_EQ(d.GetId(), 0xA00A);
    EXPECT_STREQ(d.GetName(), "Reduce Jpeg Artifacts");
    EXPECT_STREQ(d.GetParamsText(), "double Amount; max=100; def=30;");
}

TEST(FilterDefinition, FlagsAreTrimmedAndCaseInsensitiveButNotSplit)
{
    struct Case {
        const char* flag;
        int32_t expected;
    };
    // Flags are whole keys: surrounding whitespace and case are ignored, but "over partition"
    // keeps its inner space and matches nothing, and an unknown key adds no bit.
    const Case cases[] = {
        {"overpartition", FilterFlagOverPartition},
        {"  OverPartition\t", FilterFlagOverPartition},
        {"over partition", 0},
        {"nothreading", FilterFlagNoThreading},
        {"CUSTOMPARTITION", FilterFlagCustomPartition},
        {"animated", FilterFlagAnimated},
        {"masking", FilterFlagMasking},
        {"colors_only", FilterFlagColorsOnly},
        {"noblockpartition", FilterFlagNoBlockPartition},
        {"unknownflag", 0},
    };
    for (const Case& c : cases) {
        // Each flag is written as a key with no value.
        const FilterDefinition d(Descriptor({{"id", "1"}, {c.flag, ""}}).c_str());
        EXPECT_EQ(d.GetFlags(), c.expected) << c.flag;
    }
}

TEST(FilterDefinition, FieldsWithUnexpectedPiecesAreSkipped)
{
    // Three pieces, an unknown key and an empty field change nothing.
    const std::string text = "\x01name\x02" "a\x02" "b\x01whatever\x02" "5\x01\x01id\x02" "7\x01\x02\x02";
    const FilterDefinition d(text.c_str());
    EXPECT_EQ(d.GetId(), 7);
    EXPECT_TRUE(d.GetName().IsEmpty());
    EXPECT_EQ(d.GetInputCount(), 1);
}

TEST(FilterDefinition, InputDeclarationsReplaceTheDefaultInput)
{
    const FilterDefinition numbered(Descriptor({{"input_num", "3"}}).c_str());
    ASSERT_EQ(numbered.GetInputCount(), 3);
    EXPECT_STREQ(numbered.GetInputNames()[2], "Input 3");

    // Named inputs come first and numbered ones follow, named by their own count: "Source" and
    // "Mask" plus one more called "Input 1", three in all.
    const FilterDefinition named(Descriptor({{"input_names", "Source|Mask"}, {"input_num", "1"}}).c_str());
    ASSERT_EQ(named.GetInputCount(), 3);
    EXPECT_STREQ(named.GetInputNames()[0], "Source");
    EXPECT_STREQ(named.GetInputNames()[2], "Input 1");

    // A declaration of zero inputs is still a declaration.
    const FilterDefinition none(Descriptor({{"input_num", "0"}}).c_str());
    EXPECT_EQ(none.GetInputCount(), 0);
}

TEST(FilterDefinition, PrecopyAndUniqueInputsLookUpInputNames)
{
    // Four inputs in all: three numbered, then "Mask" at index 3. unique_nrs sets bits 0 and 2 and
    // drops 7 as out of range; unique_names adds bit 3 for "Mask" and nothing for "Nothing",
    // giving 0b1101.
    const FilterDefinition d(Descriptor({{"input_num", "3"},
                                         {"precopy_nr", "1"},
                                         {"unique_nrs", "0|2|7"},
                                         {"input_names", "Mask"},
                                         {"unique_names", "Mask|Nothing"}})
                                 .c_str());
    EXPECT_EQ(d.m_precopyInput, 1);
    EXPECT_EQ(d.m_uniqueInputs, 0b1101);

    const FilterDefinition byName(Descriptor({{"input_names", "A|B"}, {"precopy_name", "B"}}).c_str());
    EXPECT_EQ(byName.m_precopyInput, 1);
    // No input is named "B" here, so the precopy input stays -1.
    const FilterDefinition missing(Descriptor({{"precopy_name", "B"}}).c_str());
    EXPECT_EQ(missing.m_precopyInput, -1);
    // allunique sets the mask to -1, every bit.
    const FilterDefinition all(Descriptor({{"allunique", ""}}).c_str());
    EXPECT_EQ(all.m_uniqueInputs, -1);
}

TEST(FilterDefinition, ParamsSubstituteTexturesAndBlendModes)
{
    // %TEXTURES and %BLENDMODES are replaced by |-separated lists of names.
    const FilterDefinition d(Descriptor({{"params", "opt Texture; items=%TEXTURES; opt Mode; items=%BLENDMODES"}}).c_str());
    const std::string params = d.GetParamsText().c_str();
    EXPECT_NE(params.find("items=Canvas 1|Canvas 2|Canvas 3|Cracks|Crosshatch|Sandstone 1|Sandstone 2|"
                          "Stitching 1|Stitching 2;"),
              std::string::npos);
    EXPECT_NE(params.find("items=Normal|Darken|"), std::string::npos);
    EXPECT_NE(params.find("|Hard Light|Gamma"), std::string::npos);
    // Case-sensitive: a lower-case marker stays as it is.
    const FilterDefinition lower(Descriptor({{"params", "opt T; items=%textures"}}).c_str());
    EXPECT_STREQ(lower.GetParamsText(), "opt T; items=%textures");
}

TEST(FilterDefinition, ResourceTexturesArePrefixedWithTheFolder)
{
    // useres_textures appends nine texture names, each prefixed with the textures folder, after
    // the explicit image: 1 + 9 = 10 entries.
    const FilterDefinition d(Descriptor({{"useresimg", "a.jpg"}, {"useres_textures", ""}}).c_str());
    ASSERT_EQ(d.m_resourceImages.Count(), 10u);
    EXPECT_STREQ(d.m_resourceImages[0], "a.jpg");
    EXPECT_STREQ(d.m_resourceImages[1], "textures\\Canvas 1");
    EXPECT_STREQ(d.m_resourceImages[9], "textures\\Stitching 2");
}

TEST(FilterDefinition, FormatTableIsIndexedByDepthThenModel)
{
    // Four models with two depths each give eight entries, the two depths of one model side by
    // side, plus a trailing custom entry: nine.
    const FilterDefinition d(Descriptor({{"colormodels", "GRAY|RGB|LAB|ARGB"}, {"bitsperchannel", "8|16"}}).c_str());
    ASSERT_EQ(d.GetFormatCount(), 9);
    const PixelFormat* f = d.GetFormats();
    EXPECT_TRUE(f[0] == PixelFormat(10));  // GRAY 8
    EXPECT_TRUE(f[1] == PixelFormat(11));  // GRAY 16
    EXPECT_TRUE(f[2] == PixelFormat(20));  // RGB 8
    EXPECT_TRUE(f[3] == PixelFormat(25));  // RGB 16
    EXPECT_EQ(f[4].lcmsType, 0xA0019u);    // Lab 8
    EXPECT_EQ(f[5].lcmsType, 0xA001Au);    // Lab 16
    EXPECT_TRUE(f[6] == PixelFormat(22));
    EXPECT_TRUE(f[7] == PixelFormat(27));
    EXPECT_TRUE(f[8].IsCustom());

    // Unsupported combinations still take their place but are invalid: XYZ 12 at index 0 is
    // invalid, and CMYK 16 at index 3 is PixelFormat(28); 2 * 2 + 1 = 5 entries.
    const FilterDefinition odd(Descriptor({{"colormodels", "XYZ|CMYK"}, {"bitsperchannel", "12|16"}}).c_str());
    ASSERT_EQ(odd.GetFormatCount(), 5);
    EXPECT_FALSE(odd.GetFormats()[0].IsValid());
    EXPECT_TRUE(odd.GetFormats()[3] == PixelFormat(28));
}

TEST(DescriptorSyntax, Integers)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Parsing stops at the first character it can't use ("12ab" gives 12, "5-3" gives 5, "#12#34"
    // gives 0x12). "#" and "0x" mark hex, case-insensitive true/yes and false/no are words, and a
    // leading space or "#-1" gives 0.
    const Case cases[] = {
        {"0xA004", 0xA004}, {"42", 42},      {"-17", -17},   {"#ff", 255},    {"#FFFFFF", 0xFFFFFF},
        {"#12#34", 0x12},   {"true", 1},     {"YES", 1},     {"no", 0},       {"False", 0},
        {"", 0},            {"12ab", 12},    {"0x1f", 31},   {"5-3", 5},      {"1073741824", 1073741824},
        {" 7", 0},          {"-0x10", -16},  {"ab", 0},      {"#-1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDescriptorInt(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(ParseDescriptorInt(nullptr), 0);
}

TEST(DescriptorSyntax, Doubles)
{
    struct Case {
        const char* text;
        double expected;
    };
    // A comma counts as a decimal point and leading spaces are skipped. A trailing minus negates
    // ("3-" gives -3), reading stops at a second separator ("1,000.5" is read as 1.000, giving
    // 1.0), and no exponent is read ("1e5" gives 1.0).
    const Case cases[] = {
        {"2.5", 2.5},  {"2,5", 2.5},   {"  -1.25", -1.25}, {"3-", -3.0},  {"+4", 4.0},  {"1.2.3", 1.2},
        {"1 2", 1.0},  {"", 0.0},      {"x", 0.0},         {".5", 0.5},   {"1,000.5", 1.0}, {"--2", 0.0},
        {"0.3", 0.3},  {"1e5", 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseDescriptorDouble(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace gfx

// The method framework on a method of the tests' own: rows, values, the
// settings text, checksums, presets and the registry.

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "basalt/hash.h"
#include "common/filter.h"
#include "common/previewcache.h"

namespace {

// Six rows in a fixed order: a switch, two parameters, a group, a parameter and an on/off row. The
// tests read the fourth and fifth fields as the clamping range (Amount 0 to 5, Level -50 to 100,
// Smooth 0 to 1) and the last two as the short and long keys. The group has empty keys and never
// appears in the settings text. Value and state indexes everywhere below follow this row order.
const FilterSettingInfo kTestRows[] = {
    {1, "Boost", FSI_SWITCH, -1, 1, 0, L"noboost", L"disable-boost"},
    {1, "Amount", FSI_PARAMETER, 0, 5, 0, L"am", L"amount"},
    {1, "Spread", FSI_PARAMETER, 0, 10, 0, L"sp", L"spread"},
    {1, "Extras", FSI_GROUP, -1, 1, 0, L"", L""},
    {1, "Level", FSI_PARAMETER, -50, 100, 0, L"le", L"level"},
    {1, "Smooth", FSI_ON_OFF, 0, 1, 0, L"sm", L"smooth"},
};

// Counts change-hook calls, as the interface's controls see them.
class CountingValue : public txMethodSettingValue {
public:
    using txMethodSettingValue::txMethodSettingValue;
    // Each call bumps the counter. The hook test expects a call for state changes and for a
    // whole-value replacement, but not for SetValue.
    void OnChanged() override { ++m_changes; }
    int m_changes = 0;
};

// A complete Filter whose rows and presets come from kTestRows. The code and key are parameters so
// the registry tests can register several distinct methods, and resampling does nothing.
class TestMethod : public Filter {
public:
    // The default key is what ToCommandLine writes after "-m", giving "-m testmethod -s ...".
    explicit TestMethod(uint32_t code = MethodCode("test"), const char* key = "testmethod")
        : m_code(code), m_key(key) {}

    // Rows are added before presets because each preset's values are set by row index.
    // Registration runs this once per method: registering the same object again still leaves 4
    // presets and 6 values.
    void InitSettingsAndPresets() override
    {
        for (const FilterSettingInfo& row : kTestRows)
            AddSettingRow(&row);
        // The first enabled preset, and so the default. Its values give the prototype's text "-am
        // 1 -sp 2.5 -le 50 -sm 0", and the group's value is 1.
        AddBuiltIn("Plain", {1, 1, 2.5f, 1, 50, 0}, {1, 1, 1, 1, 1, 1});
        // Boost's state 0 turns the switch off, and its dependents Amount and Spread are off with
        // it.
        AddBuiltIn("Bold", {0, 1, 2.5f, 1, 80, 1}, {0, 0, 0, 1, 1, 1});
        // Level -20 is what the default-preset test reads back once "Quiet" is named the default.
        AddBuiltIn("Quiet", {1, 0.5f, 1, 1, -20, 0}, {1, 1, 1, 1, 1, 1});
    }
    uint32_t GetCode() const override { return m_code; }
    float GetProgress() const override { return 0.0f; }
    // Copies keep the code and key, so a working copy made by the registry reports the same key as
    // the registered method.
    Filter* NewInstance() const override { return new TestMethod(m_code, m_key); }
    void Resample(gfx::ImageAccessor*, const basalt::RectF&, gfx::ImageAccessor*,
                  const basalt::Rect&, ResizeBase*, bool, int32_t) override {}
    wxString GetDisplayName() const override { return "Test Method"; }
    wxString GetKey() const override { return m_key; }

private:
    // Values and states are stored by position from 0 upward, in the row order of kTestRows.
    void AddBuiltIn(const char* name, std::initializer_list<float> values,
                    std::initializer_list<int> states)
    {
        // Built-ins made here end up flagged enabled and translated but not user-made, as the
        // registration test checks.
        txMethodPreset* preset = NewBuiltInPreset(name);
        int i = 0;
        for (float v : values)
            preset->SetValue(i++, v);
        i = 0;
        for (int s : states)
            preset->SetState(i++, s);
        AddPreset(preset);
    }

    uint32_t m_code;
    // Held as a pointer, so the text must outlive the method; every caller here passes a string
    // literal.
    const char* m_key;
};

class MethodFramework : public ::testing::Test {
protected:
    // Every test starts with exactly this one method in the registry, at id 0. Register returns
    // the registry's method count.
    void SetUp() override
    {
        m_method = new TestMethod;
        ASSERT_EQ(Filter::Register(m_method, nullptr), 1);
    }
    // The registry is global, so it is emptied after every test, including the methods a test
    // registered itself.
    void TearDown() override { Filter::UnregisterAll(); }

    // A working copy with all six values set.
    std::unique_ptr<Filter> Working(std::initializer_list<float> values,
                                    std::initializer_list<int> states)
    {
        // A working copy of method 0, starting from its default preset; the caller owns it.
        std::unique_ptr<Filter> m(Filter::CreateMethod(0));
        int i = 0;
        for (float v : values)
            m->SetValue(i++, v);
        i = 0;
        for (int s : states)
            m->SetState(i++, s);
        return m;
    }

    TestMethod* m_method = nullptr;
};

TEST_F(MethodFramework, RegistrationBuildsRowsPresetsAndValues)
{
    EXPECT_EQ(Filter::GetMethodCount(), 1);
    EXPECT_EQ(Filter::GetMethod(0), m_method);
    EXPECT_EQ(m_method->GetMethodId(), 0);
    EXPECT_EQ(m_method->GetSettingCount(), 6);
    // The row pointer is the kTestRows entry itself, so rows are referenced rather than copied.
    EXPECT_EQ(m_method->GetSettingInfo(4), &kTestRows[4]);
    // Registration also creates the shared preview cache, and UnregisterAll removes it again.
    EXPECT_NE(Filter::GetPreviewCache(), nullptr);

    // Built-in presets, then "Custom-made", made from the first enabled one.
    ASSERT_EQ(m_method->GetPresetCount(), 4);
    // "Custom-made" is appended after the three built-ins.
    const txMethodPreset* custom = m_method->GetPresetAt(3);
    EXPECT_EQ(custom->GetStoredName(), "Custom-made");
    // Unlike the built-ins, it carries PRESET_USER_MADE.
    EXPECT_EQ(custom->GetFlags(), PRESET_USER_MADE | PRESET_ENABLED | PRESET_TRANSLATED);
    EXPECT_TRUE(custom->EqualValues(*m_method->GetPresetAt(0)));
    EXPECT_EQ(m_method->GetPresetAt(1)->GetFlags(), PRESET_ENABLED | PRESET_TRANSLATED);

    // The prototype carries the default preset's values.
    EXPECT_TRUE(m_method->EqualValues(*m_method->GetPresetAt(0)));
    // The switch is on, so "-noboost" is absent. The group has no keys, so only the four parameter
    // and on/off rows are written.
    EXPECT_EQ(m_method->FormatCommandLine(false), "-am 1 -sp 2.5 -le 50 -sm 0");
}

TEST_F(MethodFramework, RegisteringTwiceAddsNothing)
{
    auto* second = new TestMethod(MethodCode("tst2"), "second");
    // Register returns the count after adding. Passing an object that is already registered
    // returns the unchanged count and builds nothing again.
    EXPECT_EQ(Filter::Register(second, nullptr), 2);
    EXPECT_EQ(Filter::Register(m_method, nullptr), 1);
    EXPECT_EQ(Filter::Register(second, nullptr), 2);
    EXPECT_EQ(Filter::GetMethodCount(), 2);
    EXPECT_EQ(m_method->GetPresetCount(), 4);
    EXPECT_EQ(m_method->GetValueCount(), 6);
    // The id is the method's position in the registry.
    EXPECT_EQ(second->GetMethodId(), 1);
}

TEST_F(MethodFramework, UnregisterAllEmptiesTheRegistry)
{
    Filter::UnregisterAll();
    EXPECT_EQ(Filter::GetMethodCount(), 0);
    EXPECT_EQ(Filter::GetPreviewCache(), nullptr);
    EXPECT_EQ(Filter::GetSettingRows(0), nullptr);
    EXPECT_EQ(Filter::GetMethod(0), nullptr);
    // With no methods, even the default-method request (-1) yields nullptr.
    EXPECT_EQ(Filter::CreateMethod(-1), nullptr);
    // A new registration starts again from id 0.
    auto* again = new TestMethod;
    // Ids restart from 0.
    EXPECT_EQ(Filter::Register(again, nullptr), 1);
    EXPECT_EQ(again->GetMethodId(), 0);
}

TEST_F(MethodFramework, SettingsTextInBothForms)
{
    struct Case {
        std::initializer_list<float> values;
        std::initializer_list<int> states;
        const char* shortText;
        const char* longText;
    } cases[] = {
        {{1, 1, 2.5f, 1, 50, 0}, {1, 1, 1, 1, 1, 1}, "-am 1 -sp 2.5 -le 50 -sm 0",
         "--amount=1 --spread=2.5 --level=50 --smooth=0"},
        {{0, 1, 2.5f, 1, 50, 1}, {0, 0, 0, 1, 1, 1}, "-noboost -am 1 -sp 2.5 -le 50 -sm 1",
         "--disable-boost --amount=1 --spread=2.5 --level=50 --smooth=1"},
        // A switch with value 1 but state 0 is off; on/off needs state and value.
        {{1, 0.12345f, 10, 1, -7.5f, 1}, {0, 1, 1, 1, 1, 0},
         "-noboost -am 0.1235 -sp 10 -le -7.5 -sm 0",
         "--disable-boost --amount=0.1235 --spread=10 --level=-7.5 --smooth=0"},
        {{1.9f, 1, 1, 1, 0, 1.7f}, {1, 1, 1, 1, 1, 1}, "-am 1 -sp 1 -le 0 -sm 1",
         "--amount=1 --spread=1 --level=0 --smooth=1"},
    };
    // Parameter rows are written whatever their state, as the second case (Amount and Spread off)
    // shows. 0.12345 is written with four decimals as 0.1235, and the on/off value 1.7 in the last
    // case is written as 1.
    for (const Case& c : cases) {
        auto m = Working(c.values, c.states);
        EXPECT_EQ(m->FormatCommandLine(false), c.shortText);
        EXPECT_EQ(m->FormatCommandLine(true), c.longText);
        EXPECT_EQ(m->ToCommandLine(), wxString("-m testmethod -s \"") + c.shortText + "\"");
    }
}

TEST_F(MethodFramework, ParsingSwitches)
{
    auto m = Working({1, 3, 4, 1, 20, 1}, {1, 1, 1, 1, 1, 1});
    // Parsing "-noboost" zeroes the switch's state and value and turns off its two dependent rows.
    ASSERT_TRUE(m->ParseCommandLine("-noboost"));
    // The switch and its dependent rows go off; values are kept; rows after
    // the group are not dependents.
    EXPECT_EQ(m->GetSettingState(0), 0);
    EXPECT_EQ(m->GetSettingValue(0), 0);
    EXPECT_EQ(m->GetSettingState(1), 0);
    EXPECT_EQ(m->GetSettingValue(1), 3);
    EXPECT_EQ(m->GetSettingState(2), 0);
    EXPECT_EQ(m->GetSettingValue(2), 4);
    EXPECT_EQ(m->GetSettingState(4), 1);

    // An empty text turns the switch back on and leaves its rows alone.
    ASSERT_TRUE(m->ParseCommandLine(""));
    EXPECT_EQ(m->GetSettingState(0), 1);
    EXPECT_EQ(m->GetSettingValue(0), 1);
    EXPECT_EQ(m->GetSettingState(1), 0);
    EXPECT_EQ(m->GetSettingValue(1), 3);

    ASSERT_TRUE(m->ParseCommandLine("--disable-boost"));
    EXPECT_FALSE(m->IsOn(0));
}

TEST_F(MethodFramework, ParsingParametersClampsAndKeepsStates)
{
    struct Case {
        const char* text;
        int row;
        float value;
    } cases[] = {
        {"-am 2.25", 1, 2.25f},
        {"-am 9", 1, 5},
        {"-am -1", 1, 0},
        {"--amount=4.5", 1, 4.5f},
        {"-le -80", 4, -50},
        {"-le 1e9", 4, 100},
        {"-sm 0.4", 5, 0},
        {"-sm 3", 5, 1},
        {"-sm 1", 5, 1},
        {"--smooth=0", 5, 0},
        {"-sp 7 -am 1", 2, 7},
    };
    // Out-of-range numbers are clamped to the row's range: "-am 9" gives 5 and "-le 1e9" gives
    // 100. An on/off row takes 0.4 as 0 and 3 as 1, and several keys may share one text.
    for (const Case& c : cases) {
        // Spread (row 2) starts off, so the test can see that setting a value never turns a row
        // on.
        auto m = Working({1, 1, 1, 1, 1, 0.5f}, {1, 1, 0, 1, 1, 0});
        ASSERT_TRUE(m->ParseCommandLine(c.text)) << c.text;
        EXPECT_FLOAT_EQ(m->GetSettingValue(c.row), c.value) << c.text;
        EXPECT_EQ(m->GetSettingState(2), 0) << c.text;   // states never change
    }

    // Texts that are no number leave the value.
    for (const char* text : {"-am abc", "-am nan", "-le inf", "-am \"\""}) {
        // These texts still parse successfully. "inf" is left out rather than clamped to 100.
        auto m = Working({1, 3, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1});
        ASSERT_TRUE(m->ParseCommandLine(text)) << text;
        EXPECT_EQ(m->GetSettingValue(1), 3) << text;
        EXPECT_EQ(m->GetSettingValue(4), 1) << text;
    }
}

TEST_F(MethodFramework, RejectedTextChangesNothing)
{
    // An unknown short or long key, a key missing its number, a leftover word and a switch given a
    // value each reject the whole text.
    for (const char* text : {"-xx 1", "-am", "-am 1 stray", "--bogus", "-noboost=1", "-sm"}) {
        auto m = Working({0, 3, 4, 1, 20, 1}, {0, 1, 1, 1, 1, 1});
        // The copy is taken before parsing, so the comparison covers every value.
        std::unique_ptr<Filter> before(m->CloneWithSettings());
        EXPECT_FALSE(m->ParseCommandLine(text)) << text;
        EXPECT_TRUE(m->EqualValues(*before)) << text;
        // An accepted text without "-noboost" would switch Boost back on, so a switch still at 0
        // shows that nothing was applied.
        EXPECT_EQ(m->GetSettingState(0), 0) << text;
        EXPECT_EQ(m->GetSettingValue(0), 0) << text;
    }
}

TEST_F(MethodFramework, WrittenTextReadsBack)
{
    for (bool longForm : {false, true}) {
        // These values need at most four decimals, which the writer keeps, so the parsed floats
        // equal the written ones exactly.
        auto from = Working({1, 1.2345f, 9.5f, 1, -12.25f, 1}, {1, 1, 1, 1, 1, 1});
        // The target starts with the switch off and the other values at 0, so each value must come
        // from the text.
        auto to = Working({0, 0, 0, 1, 0, 0}, {0, 1, 1, 1, 1, 1});
        ASSERT_TRUE(to->ParseCommandLine(from->FormatCommandLine(longForm)));
        EXPECT_TRUE(to->EqualValues(*from)) << from->FormatCommandLine(longForm);
    }
}

TEST_F(MethodFramework, Checksum)
{
    auto m = Working({1, 2, 3, 1, 4, 1}, {0, 0, 0, 0, 0, 0});
    // Only rows whose state is 1 contribute. With every state 0 the checksum is 0, and changing a
    // value does not move it.
    EXPECT_EQ(m->ComputeChecksum(), 0u);
    m->SetValue(1, 4.5f);
    EXPECT_EQ(m->ComputeChecksum(), 0u);

    m->SetState(1, 1);
    const float value = 4.5f;
    const uint32_t hash = basalt::HashBytes(&value, 4);
    // With row 1 alone counted, the result is the 4-byte hash of 4.5f rotated left by 11 bits
    // within 32 bits, plus 666.
    EXPECT_EQ(m->ComputeChecksum(), ((hash << 11) | (hash >> 21)) + 666);

    // Order and values matter; states other than 1 do not count.
    auto a = Working({1, 2, 3, 1, 4, 1}, {1, 1, 1, 1, 1, 1});
    auto b = Working({1, 3, 2, 1, 4, 1}, {1, 1, 1, 1, 1, 1});
    EXPECT_NE(a->ComputeChecksum(), b->ComputeChecksum());
    auto c = Working({1, 2, 3, 1, 4, 1}, {1, 1, 1, 1, 1, 2});
    auto d = Working({1, 2, 3, 1, 4, 0}, {1, 1, 1, 1, 1, 2});
    // Row 5 has state 2 in both, so its differing values do not count. In a it has state 1, which
    // is why a and c differ.
    EXPECT_EQ(c->ComputeChecksum(), d->ComputeChecksum());
    EXPECT_NE(a->ComputeChecksum(), c->ComputeChecksum());
}

TEST_F(MethodFramework, ValueEquality)
{
    auto a = Working({1, 2, 3, 1, 4, 1}, {1, 0, 1, 1, 1, 1});
    auto b = Working({1, 9, 3, 1, 4, 1}, {1, 0, 1, 1, 1, 1});
    EXPECT_TRUE(a->EqualValues(*b));   // values of rows that are off are ignored
    b->SetState(1, 1);
    EXPECT_FALSE(a->EqualValues(*b));
    b->SetValue(1, 2);
    b->SetState(1, 0);
    EXPECT_TRUE(a->EqualValues(*b));

    // NaN compares unequal to itself, so two NaN values make the copies differ even though both
    // hold NaN.
    a->SetValue(4, std::numeric_limits<float>::quiet_NaN());
    b->SetValue(4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(a->EqualValues(*b));

    // The constructor argument is the method id. This object holds no values, and a different
    // count of values is never equal.
    txMethodSettings shorter(0);
    EXPECT_FALSE(a->EqualValues(shorter));
}

TEST_F(MethodFramework, RowsAndValueAccess)
{
    auto m = Working({1, 2, 3, 1, 4, 1}, {1, 1, 1, 1, 1, 1});
    // The switch governs the two rows after it, the group governs the two after it, and a
    // parameter governs none.
    EXPECT_EQ(m->CountDependentRows(0), 2);
    EXPECT_EQ(m->CountDependentRows(3), 2);
    EXPECT_EQ(m->CountDependentRows(1), 0);
    // True while the switch's value and state are 1. An unknown key reads as off and as value 0.
    EXPECT_TRUE(m->IsOnByKey(L"noboost"));
    EXPECT_TRUE(m->IsOnByKey(L"sm"));
    EXPECT_FALSE(m->IsOnByKey(L"none"));
    EXPECT_EQ(m->GetValueByKey(L"le"), 4);
    EXPECT_EQ(m->GetValueByKey(L"none"), 0);

    // Indexes past the values are ignored and read as 0.
    m->SetValue(6, 5);
    m->SetState(-1, 1);
    EXPECT_EQ(m->GetSettingValue(6), 0);
    EXPECT_EQ(m->GetSettingState(99), 0);
    EXPECT_FALSE(m->IsOn(6));
}

TEST_F(MethodFramework, ChangeHookRunsForStatesNotForValues)
{
    // A settings object with no rows, built directly so that one value object can be watched.
    txMethodSettings settings(0);
    auto* value = new CountingValue(&kTestRows[1], 1, 2.0f);
    settings.AddValue(value);
    // SetValue changes only the value and runs no hook.
    settings.SetValue(0, 3);
    EXPECT_EQ(value->m_changes, 0);
    settings.SetState(0, 0);
    EXPECT_EQ(value->m_changes, 1);
    // Replacing the whole value runs the hook on the object added earlier and carries over the
    // value 4.
    settings.SetSettingValue(0, txMethodSettingValue(&kTestRows[1], 1, 4.0f));
    EXPECT_EQ(value->m_changes, 2);
    EXPECT_EQ(settings.GetSettingValue(0), 4);
}

TEST_F(MethodFramework, CopiesKeepIdAndValues)
{
    auto m = Working({0, 2, 3, 1, 4, 1}, {0, 0, 0, 1, 1, 1});
    // Clone keeps the method id but no values. CloneWithSettings copies the values too, and the
    // copy holds its own.
    std::unique_ptr<Filter> plain(m->Clone());
    EXPECT_EQ(plain->GetMethodId(), 0);
    EXPECT_EQ(plain->GetValueCount(), 0);

    std::unique_ptr<Filter> copy(m->CloneWithSettings());
    EXPECT_TRUE(copy->EqualValues(*m));
    EXPECT_EQ(copy->FormatCommandLine(false), m->FormatCommandLine(false));
    copy->SetValue(4, 99);
    EXPECT_EQ(m->GetSettingValue(4), 4);   // copies own their values

    txMethodSettings target(42);
    // CopyValuesTo replaces the target's id, 42 here, with the source's 0, as well as copying its
    // values.
    m->CopyValuesTo(&target);
    EXPECT_EQ(target.GetMethodId(), 0);
    EXPECT_TRUE(target.EqualValues(*m));
}

TEST_F(MethodFramework, PresetsListsAndLookups)
{
    auto* mine = new txMethodPreset(0, "Mine");
    // A user preset goes in before "Custom-made", which stays last. It gets the user-made and
    // enabled flags but not translated.
    m_method->AddCustomPreset(mine);
    EXPECT_EQ(mine->GetFlags(), PRESET_USER_MADE | PRESET_ENABLED);
    ASSERT_EQ(m_method->GetPresetCount(), 5);
    EXPECT_EQ(m_method->GetPresetAt(3), mine);
    EXPECT_EQ(m_method->GetPresetAt(4)->GetStoredName(), "Custom-made");

    // SetFlags replaces all flags, so dropping PRESET_ENABLED leaves Bold disabled, one preset of
    // five.
    m_method->GetPresetAt(1)->SetFlags(PRESET_TRANSLATED);   // "Bold" disabled
    basalt::DynList<txMethodPreset> enabled, all, builtIn;
    m_method->GetEnabledPresets(enabled);
    m_method->GetAllPresets(all);
    m_method->GetBuiltInPresets(builtIn);
    EXPECT_EQ(enabled.Count(), 4u);
    EXPECT_EQ(all.Count(), 5u);
    ASSERT_EQ(builtIn.Count(), 3u);
    EXPECT_EQ(builtIn.Get(2)->GetStoredName(), "Quiet");

    // FindPreset sees disabled presets and FindEnabledPreset does not. With false, "bold" is not
    // found, so that lookup is case-sensitive.
    EXPECT_EQ(m_method->FindPreset("Bold", false), m_method->GetPresetAt(1));
    EXPECT_EQ(m_method->FindEnabledPreset("Bold", false), nullptr);
    EXPECT_EQ(m_method->FindPreset("bold", false), nullptr);
    EXPECT_EQ(m_method->FindPreset("Mine", true), mine);
    EXPECT_EQ(m_method->FindPreset("Nothing", true), nullptr);
    enabled.Clear();
    all.Clear();
    builtIn.Clear();
}

TEST_F(MethodFramework, DefaultPresetFollowsTheNameAndEnabledPresets)
{
    EXPECT_EQ(m_method->GetDefaultPreset(), m_method->GetPresetAt(0));
    // The name chooses the default only while it names an enabled preset.
    m_method->SetDefaultPresetName("Quiet");
    EXPECT_EQ(m_method->GetDefaultPresetName(), "Quiet");
    EXPECT_EQ(m_method->GetDefaultPreset(), m_method->GetPresetAt(2));

    // Request -1 asks for the default method's working copy, which starts from the default
    // preset's values.
    std::unique_ptr<Filter> working(Filter::CreateMethod(-1));
    EXPECT_TRUE(working->EqualValues(*m_method->GetPresetAt(2)));
    EXPECT_EQ(working->GetValueByKey(L"le"), -20);

    // A disabled or unknown name falls back to the first enabled preset.
    m_method->GetPresetAt(2)->SetFlags(0);
    EXPECT_EQ(m_method->GetDefaultPreset(), m_method->GetPresetAt(0));
    m_method->SetDefaultPresetName("Nothing");
    m_method->GetPresetAt(0)->SetFlags(0);
    // With the name unknown and Plain disabled, the first enabled preset is now Bold at index 1.
    EXPECT_EQ(m_method->GetDefaultPreset(), m_method->GetPresetAt(1));
    // An index past the registry yields nullptr.
    EXPECT_EQ(Filter::CreateMethod(7), nullptr);
}

TEST_F(MethodFramework, DefaultMethodPrefersTheLattixFamily)
{
    // With only the test method registered, it is the default.
    EXPECT_EQ(Filter::GetDefaultMethodIndex(), 0);
    Filter::Register(new TestMethod(MethodCode("latx"), "l"), nullptr);
    Filter::Register(new TestMethod(MethodCode("ltxl"), "xl"), nullptr);
    Filter::Register(new TestMethod(MethodCode("latx"), "l2"), nullptr);
    // Among 'latx' at 1 and 3 and 'ltxl' at 2, the 'ltxl' method wins.
    EXPECT_EQ(Filter::GetDefaultMethodIndex(), 2);   // 'ltxl' comes before 'latx'
    Filter::Register(new TestMethod(MethodCode("ltx2"), "x2"), nullptr);
    // 'ltx2' ranks above both, even though it was registered last.
    EXPECT_EQ(Filter::GetDefaultMethodIndex(), 4);
    std::unique_ptr<Filter> m(Filter::CreateMethod(-1));
    // The default-method copy is the one registered with key "x2".
    EXPECT_EQ(m->GetKey(), "x2");
}

TEST(MethodCodes, FirstCharacterIsTheHighByte)
{
    // Four characters pack into 32 bits with the first in the top byte. The two spaces of "nn  "
    // fill the low bytes.
    EXPECT_EQ(MethodCode("ltmx"), 0x6C746D78u);
    EXPECT_EQ(MethodCode("nn  "), 0x6E6E2020u);
}

} // namespace

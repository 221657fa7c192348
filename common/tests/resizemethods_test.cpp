// The twelve registered methods: identities, rows, presets and their
// settings texts, and what the registry keeps in the settings store.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "common/resizemethods.h"
#include "support/testenv.h"

namespace {

using commontest::ReadWholeFile;
using commontest::ScopedConfigHome;
using commontest::TestAppServices;

// Checks the resize-method registry that start-up builds from the product settings store: the
// twelve methods in order with their keys, names, four-character codes and row counts, their
// setting rows, built-in presets and the settings texts those presets give, and parsing into a
// method. The fixture registers the methods against the test's settings home and reloads disabled
// presets. Restart saves default presets, unregisters everything and registers again, so tests
// that write the store can check what survives. Code packs four characters into one 32-bit value,
// first character in the highest byte, to compare with GetCode.
uint32_t Code(const char* c)
{
    uint32_t code = 0;
    // Exactly four bytes are read, so every code literal below has four characters; "nn  " keeps
    // its two spaces as the low bytes.
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | static_cast<unsigned char>(c[i]);
    return code;
}

class ResizeMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The toolkit is set up before Start opens the store and registers the methods that every
        // test reads through Method.
        commontest::EnsureToolkit();
        Start();
    }
    // Empties the registry so the next test starts from the methods its own SetUp registers.
    void TearDown() override { Filter::UnregisterAll(); }

    // Start-up as the application does it: register with the store, then
    // read the disabled presets.
    void Start()
    {
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        ASSERT_TRUE(store);
        CreateResizeMethods(store.get());
        // The store is only held for registration; it is released before the disabled presets are
        // reloaded.
        store.reset();
        ReloadDisabledPresetsForAllMethods();
    }
    // Acts like an exit and a fresh start. Default presets are written first so that the new store
    // reads them back. UnregisterAll drops the method objects, so the tests fetch Filter pointers
    // again through Method after each Restart.
    void Restart()
    {
        Filter::SaveDefaultPresets();
        Filter::UnregisterAll();
        Start();
    }
    static Filter* Method(const char* key)
    {
        // Linear search by key; an unknown key gives null.
        for (int i = 0; i < Filter::GetMethodCount(); ++i) {
            if (Filter::GetMethod(i)->GetKey() == key)
                return Filter::GetMethod(i);
        }
        return nullptr;
    }
    static wxString PresetNames(const Filter* method)
    {
        wxString names;
        // Joins the stored names in GetPresetAt order with '|' and no trailing separator, e.g.
        // three presets give "A|B|C".
        for (int i = 0; i < method->GetPresetCount(); ++i)
            names << (i ? "|" : "") << method->GetPresetAt(i)->GetStoredName();
        return names;
    }
    static void WriteProduct(const wxString& path, const wxString& key, const wxString& value)
    {
        // The store object is destroyed at the end of the call and wxFileConfig flushes it then,
        // so a following Restart reads the written value.
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        store->SetPath(path);
        store->Write(key, value);
    }

    // Provides the product file that the tests read back with ReadWholeFile; as a member it exists
    // before SetUp runs.
    ScopedConfigHome m_home;
    TestAppServices m_services;
};

TEST_F(ResizeMethods, TwelveMethodsInRegistryOrder)
{
    // One row per method in registry order. rows is both the setting count and the value count of
    // that method.
    struct Identity {
        const char* key;
        const char* name;
        const char* code;
        int rows;
    } methods[] = {
        {"lattixmax", "Lattix Max", "ltmx", 7}, {"lattixxl", "Lattix XL", "ltxl", 8},
        {"lattix", "Lattix", "latx", 8},         {"lanczos", "Lanczos", "lanc", 3},
        {"bicubic", "Bicubic", "bicu", 3},       {"bspline", "B-Spline", "bspl", 3},
        {"catmullrom", "Catmull-Rom", "ctmr", 3}, {"mitchell", "Mitchell", "mtch", 3},
        {"bell", "Bell", "bell", 3},             {"hermite", "Hermite", "hrmt", 3},
        {"bilinear", "Bilinear", "bili", 3},     {"nn", "Nearest Neighbour", "nn  ", 3},
    };
    // The table index is also the method id and the index CreateMethod takes, e.g. 1 is lattixxl
    // in the tests below.
    ASSERT_EQ(Filter::GetMethodCount(), 12);
    for (int i = 0; i < 12; ++i) {
        const Filter* m = Filter::GetMethod(i);
        EXPECT_EQ(m->GetMethodId(), i);
        EXPECT_EQ(m->GetKey(), methods[i].key);
        EXPECT_EQ(m->GetDisplayName(), methods[i].name);
        EXPECT_EQ(m->GetCode(), Code(methods[i].code)) << methods[i].key;
        EXPECT_EQ(m->GetSettingCount(), methods[i].rows) << methods[i].key;
        EXPECT_EQ(m->GetValueCount(), methods[i].rows) << methods[i].key;
        // A clone keeps the key and the id of the method it was made from.
        std::unique_ptr<Filter> copy(m->Clone());
        EXPECT_EQ(copy->GetKey(), methods[i].key);
        EXPECT_EQ(copy->GetMethodId(), i);
    }
    EXPECT_EQ(Filter::GetDefaultMethodIndex(), 0);
    // -1 asks for the default method; the default index is 0, so this is the first entry,
    // lattixmax.
    std::unique_ptr<Filter> working(Filter::CreateMethod(-1));
    EXPECT_EQ(working->GetKey(), "lattixmax");
}

TEST_F(ResizeMethods, RowTables)
{
    const Filter* max = Method("lattixmax");
    const Filter* xl = Method("lattixxl");
    const Filter* lattix = Method("lattix");
    const Filter* lanczos = Method("lanczos");
    // Row 0 of a kernel method is the unsharp-masking switch that -nousm turns off. Rows 1 and 2
    // have maxima 5 and 10.
    EXPECT_EQ(wxString(lanczos->GetSettingInfo(0)->longKey), "disable-unsharpmasking");
    EXPECT_EQ(lanczos->GetSettingInfo(1)->maximum, 5);
    EXPECT_EQ(lanczos->GetSettingInfo(2)->maximum, 10);
    EXPECT_EQ(lattix->GetSettingInfo(3)->kind, FSI_GROUP);
    EXPECT_EQ(wxString(lattix->GetSettingInfo(7)->longKey), "anti-aliasing");
    EXPECT_EQ(lattix->GetSettingInfo(7)->kind, FSI_ON_OFF);
    EXPECT_EQ(wxString(xl->GetSettingInfo(6)->shortKey), "eb");
    EXPECT_EQ(wxString(max->GetSettingInfo(6)->longKey), "artifactreduction");
    // Lattix has 8 rows: row 0 with two dependents and the group at row 3 with four. Together with
    // rows 0 and 3 that accounts for all eight.
    EXPECT_EQ(lattix->CountDependentRows(0), 2);
    EXPECT_EQ(lattix->CountDependentRows(3), 4);
}

TEST_F(ResizeMethods, BuiltInPresetsInOrder)
{
    EXPECT_EQ(PresetNames(Method("lanczos")),
              "With Unsharp masking|Without Unsharp masking|Custom-made");
    EXPECT_EQ(PresetNames(Method("lattix")),
              "Generic|Photo - Regular|Photo - Detailed|Photo - Soft|Photo - Portrait|"
              "Photo - Grained|Graphics - Regular|Graphics - Strong Edges|Text|Custom-made");
    EXPECT_EQ(PresetNames(Method("lattixxl")),
              "Generic|Photo - Soft|Photo - Detailed|Graphics|Reduce noise/artifacts|Text|"
              "Downsize|Custom-made");
    EXPECT_EQ(PresetNames(Method("lattixmax")),
              "Generic|Photo - Soft|Photo - Detailed|Photo - Extra Detailed|Graphics - Soft|"
              "Graphics - Detailed|Graphics - Extra Detailed|Reduce JPEG Artifacts - Light|"
              "Reduce JPEG Artifacts - Medium|Reduce JPEG Artifacts - Heavy|"
              "Reduce JPEG Artifacts - Extreme|Granular|Downsize|Custom-made");
    // In every method the last preset, Custom-made, has flags 7 and the others have flags 6.
    // Custom-made holds the same values as the first preset, and so does a method straight after
    // start-up.
    for (int i = 0; i < Filter::GetMethodCount(); ++i) {
        const Filter* m = Filter::GetMethod(i);
        const int last = m->GetPresetCount() - 1;
        EXPECT_EQ(m->GetPresetAt(last)->GetFlags(), 7);
        EXPECT_TRUE(m->GetPresetAt(last)->EqualValues(*m->GetPresetAt(0))) << m->GetKey();
        EXPECT_TRUE(m->EqualValues(*m->GetPresetAt(0))) << m->GetKey();
        for (int p = 0; p < last; ++p)
            EXPECT_EQ(m->GetPresetAt(p)->GetFlags(), 6);
    }
}

TEST_F(ResizeMethods, PresetSettingsTexts)
{
    // Expected short-form texts. -nousm comes first when unsharp masking is off, then each value
    // row in order with its short key. The nn row shows that a plain kernel method has the same
    // two presets as lanczos.
    struct Case {
        const char* key;
        const char* preset;
        const char* text;
    } cases[] = {
        {"lanczos", "With Unsharp masking", "-in 1 -ra 2.5"},
        {"lanczos", "Without Unsharp masking", "-nousm -in 1 -ra 2.5"},
        {"nn", "Without Unsharp masking", "-nousm -in 1 -ra 2.5"},
        {"lattixxl", "Generic", "-nousm -in 1 -ra 2.5 -sh 90 -de 20 -eb 40 -db 30"},
        {"lattixxl", "Photo - Soft", "-in 1 -ra 2.5 -sh 75 -de 20 -eb 10 -db 10"},
        {"lattixxl", "Downsize", "-nousm -in 1 -ra 2.5 -sh 10 -de 0 -eb 0 -db 0"},
        {"lattix", "Generic", "-in 1 -ra 2.5 -de 5 -st 50 -se 40 -aa 0"},
        {"lattix", "Photo - Portrait", "-in 2.25 -ra 2.75 -de 15 -st 75 -se 65 -aa 0"},
        {"lattix", "Text", "-in 3 -ra 3.5 -de 0 -st 100 -se 100 -aa 1"},
        {"lattixmax", "Generic", "-nousm -in 1 -ra 2.5 -sh 90 -fg 20 -ar 0"},
        {"lattixmax", "Graphics - Detailed", "-in 1 -ra 1.5 -sh 100 -fg 15 -ar 0"},
        {"lattixmax", "Graphics - Extra Detailed", "-in 1.5 -ra 2.5 -sh 100 -fg 25 -ar 0"},
        {"lattixmax", "Reduce JPEG Artifacts - Extreme",
         "-nousm -in 1 -ra 2.5 -sh 70 -fg 20 -ar 90"},
    };
    for (const Case& c : cases) {
        const txMethodPreset* preset = Method(c.key)->FindPreset(c.preset, false);
        ASSERT_NE(preset, nullptr) << c.key << " " << c.preset;
        EXPECT_EQ(preset->FormatCommandLine(false), c.text) << c.key << " " << c.preset;
    }
    // The preset without unsharp masking also switches rows 1 and 2 off, yet its text still prints
    // -in and -ra.
    const txMethodPreset* without = Method("bicubic")->FindPreset("Without Unsharp masking", false);
    EXPECT_EQ(without->GetSettingState(1), 0);
    EXPECT_EQ(without->GetSettingState(2), 0);
}

TEST_F(ResizeMethods, LongFormAndJobCommandLine)
{
    // A fresh lattixxl holds its Generic values. The long form writes --key=value for each row and
    // the switch as a bare flag.
    std::unique_ptr<Filter> xl(Filter::CreateMethod(1));
    EXPECT_EQ(xl->FormatCommandLine(true),
              "--disable-unsharpmasking --intensity=1 --radius=2.5 --sharpness=90 --detail=20 "
              "--edgeboost=40 --detailboost=30");
    // ToCommandLine puts the method key first and quotes the short-form text as one -s argument.
    EXPECT_EQ(xl->ToCommandLine(),
              "-m lattixxl -s \"-nousm -in 1 -ra 2.5 -sh 90 -de 20 -eb 40 -db 30\"");
}

TEST_F(ResizeMethods, ParsingIntoTheMethods)
{
    std::unique_ptr<Filter> kernel(Filter::CreateMethod(3));
    // Values are clamped to the row's maximum: -in 9 becomes 5 on lanczos.
    ASSERT_TRUE(kernel->ParseCommandLine("-in 9"));
    EXPECT_EQ(kernel->GetSettingValue(1), 5);
    // -nousm switches rows 1 and 2 off but keeps their values, so -in 5 from the previous parse
    // still prints.
    ASSERT_TRUE(kernel->ParseCommandLine("-nousm"));
    EXPECT_EQ(kernel->GetSettingState(0), 0);
    EXPECT_EQ(kernel->GetSettingValue(0), 0);
    EXPECT_EQ(kernel->GetSettingState(1), 0);
    EXPECT_EQ(kernel->GetSettingValue(1), 5);
    EXPECT_EQ(kernel->GetSettingState(2), 0);
    EXPECT_EQ(kernel->GetSettingValue(2), 2.5);
    EXPECT_EQ(kernel->FormatCommandLine(false), "-nousm -in 5 -ra 2.5");
    // An empty text turns unsharp masking back on (state and value 1) but leaves row 1 off.
    ASSERT_TRUE(kernel->ParseCommandLine(""));
    EXPECT_EQ(kernel->GetSettingState(0), 1);
    EXPECT_EQ(kernel->GetSettingValue(0), 1);
    EXPECT_EQ(kernel->GetSettingState(1), 0);

    std::unique_ptr<Filter> lattix(Filter::CreateMethod(2));
    // The on-off row takes 0.4 as off and 3 as on.
    ASSERT_TRUE(lattix->ParseCommandLine("-aa 0.4"));
    EXPECT_EQ(lattix->GetSettingValue(7), 0);
    ASSERT_TRUE(lattix->ParseCommandLine("-aa 3"));
    EXPECT_EQ(lattix->GetSettingValue(7), 1);
    // Long and short keys mix in one text. -st 120 is clamped down to 100 and --detail=-4 up to 0,
    // so rows have a lower bound as well.
    ASSERT_TRUE(lattix->ParseCommandLine("--anti-aliasing=0 -st 120 --detail=-4"));
    EXPECT_EQ(lattix->GetSettingValue(7), 0);
    EXPECT_EQ(lattix->GetSettingValue(5), 100);
    EXPECT_EQ(lattix->GetSettingValue(4), 0);

    // A text the parser rejects changes nothing.
    const wxString before = lattix->FormatCommandLine(false);
    // Rejected because lattix has no -sh row, and in the next text because -in lacks its value.
    // The -nousm placed before -sh is not applied either, as the unchanged text shows.
    EXPECT_FALSE(lattix->ParseCommandLine("-nousm -sh 50"));
    EXPECT_FALSE(lattix->ParseCommandLine("-in"));
    EXPECT_EQ(lattix->FormatCommandLine(false), before);
}

TEST_F(ResizeMethods, ChecksumOfValuesThatAreAllOff)
{
    std::unique_ptr<Filter> m(Filter::CreateMethod(0));
    // With every row off the checksum is 0. Changing the value of a row that is off keeps it 0, so
    // only rows that are on contribute.
    for (int i = 0; i < m->GetValueCount(); ++i)
        m->SetState(i, 0);
    EXPECT_EQ(m->ComputeChecksum(), 0u);
    m->SetValue(4, 12);
    EXPECT_EQ(m->ComputeChecksum(), 0u);
    m->SetState(4, 1);
    EXPECT_NE(m->ComputeChecksum(), 0u);
}

TEST_F(ResizeMethods, CustomPresetComesBackAfterARestart)
{
    Filter* lattix = Method("lattix");
    auto* soft = new txMethodPreset(lattix->GetMethodId(), "Soft");
    ASSERT_TRUE(soft->ParseCommandLine("-nousm -in 2 -ra 3 -de 7 -st 60 -se 30 -aa 1"));
    lattix->AddCustomPreset(soft);
    // SaveCustomPreset writes the preset as its own group under the lattix key, with the
    // short-form text as Settings.
    lattix->SaveCustomPreset(soft);

    const std::string file = ReadWholeFile(m_home.ProductFile());
    // In the file, the space in the group name is escaped with a backslash.
    EXPECT_NE(file.find("[Custom\\ presets/lattix/Soft]"), std::string::npos) << file;
    EXPECT_NE(file.find("Settings=-nousm -in 2 -ra 3 -de 7 -st 60 -se 30 -aa 1"),
              std::string::npos)
        << file;

    Restart();
    lattix = Method("lattix");
    const int count = lattix->GetPresetCount();
    // Ten built-ins plus Soft. A loaded custom preset is placed just before Custom-made, which
    // stays last.
    ASSERT_EQ(count, 11);
    const txMethodPreset* back = lattix->GetPresetAt(count - 2);
    EXPECT_EQ(back->GetStoredName(), "Soft");
    // A preset loaded from the store has flags 3, against 6 for built-ins and 7 for Custom-made.
    EXPECT_EQ(back->GetFlags(), 3);
    EXPECT_EQ(back->FormatCommandLine(false), "-nousm -in 2 -ra 3 -de 7 -st 60 -se 30 -aa 1");
    EXPECT_EQ(lattix->GetPresetAt(count - 1)->GetStoredName(), "Custom-made");
    // Other methods are unaffected: lattixxl keeps its eight presets.
    EXPECT_EQ(Method("lattixxl")->GetPresetCount(), 8);

    // Deleting it removes the group; built-in presets and "Custom-made",
    // which has no group, cannot be deleted.
    EXPECT_FALSE(lattix->DeleteCustomPresetConfig(0));
    EXPECT_FALSE(lattix->DeleteCustomPresetConfig(count - 1));
    EXPECT_FALSE(lattix->DeleteCustomPresetConfig(count));
    // Index 0 is a built-in, so the count stays the same; count - 2 is Soft, whose deletion
    // shortens the list.
    lattix->DeleteCustomPreset(0);
    EXPECT_EQ(lattix->GetPresetCount(), count);
    lattix->DeleteCustomPreset(count - 2);
    EXPECT_EQ(lattix->GetPresetCount(), count - 1);
    EXPECT_EQ(lattix->FindPreset("Soft", false), nullptr);
    // The group is removed from the file as well as from memory, and after a restart lattix is
    // back to ten presets.
    EXPECT_EQ(ReadWholeFile(m_home.ProductFile()).find("Soft"), std::string::npos);
    Restart();
    EXPECT_EQ(Method("lattix")->GetPresetCount(), 10);
}

TEST_F(ResizeMethods, StoredGroupsWithoutSettingsAreSkipped)
{
    // A group without a Settings key is skipped on load; Good is read and placed before
    // Custom-made.
    WriteProduct("/Custom presets/bell/Empty", "Other", "x");
    WriteProduct("/Custom presets/bell/Good", "Settings", "-in 3");
    Restart();
    const Filter* bell = Method("bell");
    EXPECT_EQ(PresetNames(bell), "With Unsharp masking|Without Unsharp masking|Good|Custom-made");
    EXPECT_EQ(bell->FindPreset("Good", false)->GetSettingValue(1), 3);
}

TEST_F(ResizeMethods, DisabledPresetsAreHidden)
{
    // DisabledPresets is split at '|'; a name that matches no preset is ignored.
    WriteProduct("/Resize Methods/lattix", "DisabledPresets", "Photo - Soft|Text|No such preset");
    Restart();
    const Filter* lattix = Method("lattix");
    // Disabled presets are still found by FindPreset but not by FindEnabledPreset. Ten presets
    // minus two disabled leaves the 8 enabled ones counted below.
    EXPECT_FALSE(lattix->FindPreset("Photo - Soft", false)->IsEnabled());
    EXPECT_FALSE(lattix->FindPreset("Text", false)->IsEnabled());
    EXPECT_TRUE(lattix->FindPreset("Generic", false)->IsEnabled());
    EXPECT_EQ(lattix->FindEnabledPreset("Text", false), nullptr);
    basalt::DynList<txMethodPreset> enabled;
    lattix->GetEnabledPresets(enabled);
    EXPECT_EQ(enabled.Count(), 8u);
    // The list is per method, so lattixxl's Text stays enabled.
    EXPECT_TRUE(Method("lattixxl")->FindPreset("Text", false)->IsEnabled());
}

TEST_F(ResizeMethods, DefaultPresetIsStoredAtExit)
{
    // The name reaches the file only when Restart calls SaveDefaultPresets. After the restart,
    // CreateMethod(1) starts from the Graphics values instead of Generic.
    Method("lattixxl")->SetDefaultPresetName("Graphics");
    Restart();
    EXPECT_NE(ReadWholeFile(m_home.ProductFile()).find("DefaultPreset=Graphics"),
              std::string::npos);
    std::unique_ptr<Filter> xl(Filter::CreateMethod(1));
    EXPECT_EQ(xl->FormatCommandLine(false), "-nousm -in 1 -ra 2.5 -sh 100 -de 0 -eb 80 -db 10");

    // An empty name deletes the entry again.
    Method("lattixxl")->SetDefaultPresetName("");
    Restart();
    EXPECT_EQ(ReadWholeFile(m_home.ProductFile()).find("DefaultPreset"), std::string::npos);
}

TEST_F(ResizeMethods, PresetNamesCannotAddressOtherGroups)
{
    Filter* bell = Method("bell");
    // Names with dots, slashes, percent signs and a newline, which the store would otherwise read
    // as path steps, escapes or line breaks.
    const char* const names[] = {"..", "../../Resize Methods/bell", "a/b", ".", "100%", "x\ny",
                                 "%2F"};
    for (const char* name : names) {
        auto* preset = new txMethodPreset(bell->GetMethodId(), name);
        preset->ParseCommandLine("-in 4");
        bell->AddCustomPreset(preset);
        bell->SaveCustomPreset(preset);
    }
    bell->SetDefaultPresetName("Without Unsharp masking");
    // A group of another method, written directly, to check that no bell name reaches it.
    WriteProduct("/Custom presets/lanczos/Keep", "Settings", "-in 2");

    Restart();
    bell = Method("bell");
    for (const char* name : names) {
        const txMethodPreset* back = bell->FindPreset(wxString::FromUTF8(name), false);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->GetSettingValue(1), 4) << name;
    }
    // Three built-ins plus the seven custom presets.
    EXPECT_EQ(bell->GetPresetCount(), 3 + 7);
    // The default name stored for bell survives the '../../Resize Methods/bell' preset being
    // saved.
    EXPECT_EQ(bell->GetDefaultPresetName(), "Without Unsharp masking");

    // Deleting each one removes its own group only.
    for (const char* name : names) {
        const wxString wanted = wxString::FromUTF8(name);
        basalt::DynList<txMethodPreset> all;
        bell->GetAllPresets(all);
        // DeleteCustomPreset takes an index into the full preset list, so each preset's index is
        // looked up through GetAllPresets.
        const int index = static_cast<int>(all.Find(bell->FindPreset(wanted, false)));
        bell->DeleteCustomPreset(index);
        EXPECT_EQ(bell->FindPreset(wanted, false), nullptr) << name;
    }
    Restart();
    EXPECT_EQ(Method("bell")->GetPresetCount(), 3);
    EXPECT_EQ(Method("bell")->GetDefaultPresetName(), "Without Unsharp masking");
    // The lanczos group survives all seven deletions.
    EXPECT_NE(Method("lanczos")->FindPreset("Keep", false), nullptr);
}

TEST(PresetGroupNames, EscapeAndBack)
{
    // '/', a name made only of dots, '%' itself and newline become % and two hex digits. Dots
    // inside a longer name stay as they are.
    struct Case {
        const char* name;
        const char* group;
    } cases[] = {
        {"Soft", "Soft"},
        {"Photo - Soft", "Photo - Soft"},
        {"a/b", "a%2Fb"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"a..b", "a..b"},
        {"100%", "100%25"},
        {"%2F", "%252F"},
        {"x\ny", "x%0Ay"},
        {"", ""},
    };
    // Each pair converts both ways, so the escaping is reversible, including for the empty name.
    for (const Case& c : cases) {
        EXPECT_EQ(PresetNameToGroup(c.name), c.group) << c.name;
        EXPECT_EQ(GroupToPresetName(c.group), c.name) << c.group;
    }
    // A % not followed by two hex digits is kept as it stands, so such group names load unchanged.
    EXPECT_EQ(GroupToPresetName("50%"), "50%");
    EXPECT_EQ(GroupToPresetName("%zz"), "%zz");
}

} // namespace

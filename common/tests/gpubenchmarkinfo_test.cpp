// Device benchmark records: what they store, how the per-class values are
// found and interpolated, and that every device keeps its own record.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/filename.h>

#include "basalt/settings.h"
#include "common/gpubenchmarkinfo.h"
#include "common/storedbenchmarkrecord.h"
#include "support/testenv.h"

namespace {

using commontest::ScopedConfigHome;

// Each test gets a new m_home. Its ConfigDir holds the Quorvane/Common.conf that the file tests
// below read and compare.
class GpuBenchmarkInfoTest : public testing::Test {
protected:
    void SetUp() override { commontest::EnsureToolkit(); }

    // The raw integer stored under the record's group, or def when absent.
    static long Stored(const GpuBenchmarkInfo& info, const char* key, long def = -12345)
    {
        // Reads the raw stored integer through the shared config and releases it. The default
        // -12345 marks a missing entry in the key-presence test.
        wxFileConfig* store = basalt::GetCommonConfig();
        long value = def;
        store->Read(info.GetGroup() + "/" + key, &value, def);
        basalt::ReleaseCommonConfig();
        return value;
    }
    // Writes a raw entry without going through GpuBenchmarkInfo, so a test can lay out a record as
    // it would be found on disk.
    static void Store(const wxString& path, long value)
    {
        basalt::GetCommonConfig()->Write(path, value);
        basalt::ReleaseCommonConfig();
    }

    // A record with different values in every field and class.
    static void FillDistinct(GpuBenchmarkInfo& info, int seed)
    {
        // The seed is added to every figure so records saved under different keys never match, and
        // an odd seed sets the driver-error flag. For example, seed 1 gives class 2 the optimal
        // width 1021.
        info.SetSupported(2);
        info.SetUse(true);
        info.SetOptimalParallelism(4096 + seed);
        info.SetMinimalParallelism(512 + seed);
        info.SetSpeedRatio(1.5 + seed);
        info.SetDriverError(seed % 2 == 1);
        for (int k = 0; k < 6; ++k) {
            const int scale = BenchmarkScaleClasses[k];
            info.SetOptimalLattixMaxWidth(scale, 1000 + 10 * k + seed);
            info.SetMinimalLattixMaxWidth(scale, 100 + 10 * k + seed);
            info.SetSpeedRatioForScale(scale, 1.25 + 0.5 * k + seed);
        }
    }
    static void ExpectDistinct(const GpuBenchmarkInfo& info, int seed)
    {
        EXPECT_EQ(info.GetSupported(), 2);
        EXPECT_TRUE(info.GetUse());
        EXPECT_EQ(info.GetOptimalParallelism(), 4096 + seed);
        EXPECT_EQ(info.GetMinimalParallelism(), 512 + seed);
        EXPECT_DOUBLE_EQ(info.GetSpeedRatio(), 1.5 + seed);
        EXPECT_EQ(info.GetDriverError(), seed % 2 == 1);
        for (int k = 0; k < 6; ++k) {
            const int scale = BenchmarkScaleClasses[k];
            // Passing false asks for the exact class entry, which matches what FillDistinct stored
            // for that class value.
            EXPECT_EQ(info.GetOptimalLattixMaxWidth(scale, false), 1000 + 10 * k + seed) << scale;
            EXPECT_EQ(info.GetMinimalLattixMaxWidth(scale, false), 100 + 10 * k + seed) << scale;
            EXPECT_FLOAT_EQ(info.GetSpeedRatioForScale(scale, false), 1.25 + 0.5 * k + seed) << scale;
        }
    }

    ScopedConfigHome m_home;
};

// ---- construction and storage ----

TEST_F(GpuBenchmarkInfoTest, NewRecordIsUntested)
{
    GpuBenchmarkInfo info("Platform-Device");
    // Supported of -1 marks a record never tested; a new record is also neither changed nor
    // complete.
    EXPECT_EQ(info.GetSupported(), -1);
    EXPECT_FALSE(info.GetUse());
    EXPECT_EQ(info.GetOptimalParallelism(), 0);
    EXPECT_EQ(info.GetSpeedRatio(), 0.0);
    EXPECT_EQ(info.GetConfigVersion(), 0);
    EXPECT_FALSE(info.IsChanged());
    EXPECT_FALSE(info.IsComplete());
}

TEST_F(GpuBenchmarkInfoTest, SavedRecordLoadsBack)
{
    {
        GpuBenchmarkInfo info("Platform-Device");
        FillDistinct(info, 0);
        EXPECT_TRUE(info.IsChanged());
        info.Save();
        EXPECT_FALSE(info.IsChanged());
        // Save writes layout version 2. Loading below only accepts that version.
        EXPECT_EQ(Stored(info, "ConfigVersion"), 2);
    }
    GpuBenchmarkInfo again("Platform-Device");
    EXPECT_EQ(again.GetConfigVersion(), 2);
    ExpectDistinct(again, 0);
    EXPECT_FALSE(again.IsChanged());
}

TEST_F(GpuBenchmarkInfoTest, RatiosAreStoredInUnitsOf65536Truncated)
{
    struct Case {
        double ratio;
        long stored;
    } const cases[] = {
        {1.5, 98304}, {2.0, 131072}, {0.1, 6553}, {0.0, 0}, {1.0 / 65536.0 * 0.99, 0},
        // Too large for the integer entry: the largest value, not an overflow.
        {1.0e6, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        GpuBenchmarkInfo info("Platform-Device");
        info.SetSpeedRatio(c.ratio);
        // 349 is a class value, so this is stored under its own SpeedRatio_349 key.
        info.SetSpeedRatioForScale(349, c.ratio);
        info.Save();
        EXPECT_EQ(Stored(info, "SpeedRatio"), c.stored);
        EXPECT_EQ(Stored(info, "SpeedRatio_349"), c.stored);
    }
}

TEST_F(GpuBenchmarkInfoTest, AllKeysAreWrittenUnderTheRecordGroup)
{
    GpuBenchmarkInfo info("Platform-Device");
    info.SetSupported(1);
    info.Save();
    const char* const keys[] = {"ConfigVersion", "Use", "Supported", "OptimalParallelism", "MinimalParallelism",
                                "SpeedRatio", "DriverError"};
    for (const char* key : keys)
        EXPECT_NE(Stored(info, key), -12345) << key;
    for (int scale : BenchmarkScaleClasses)
        for (const char* format : {"SpeedRatio_%d", "OptimalLattixMaxWidth_%d", "MinimalLattixMaxWidth_%d"}) {
            const wxString key = wxString::Format(format, scale);
            // Each class gets its three keys, named with the class value after an underscore.
            EXPECT_NE(Stored(info, key.utf8_str()), -12345) << key;
        }
    EXPECT_EQ(info.GetGroup(), "/Benchmarks/Platform-Device");
}

TEST_F(GpuBenchmarkInfoTest, OtherLayoutVersionKeepsDefaults)
{
    // A layout version other than 2 makes the loader ignore every stored figure, so the record
    // keeps the defaults of a new one.
    for (long version : {0L, 1L, 3L}) {
        SCOPED_TRACE(version);
        const wxString group = "/Benchmarks/Platform-Device/";
        Store(group + "ConfigVersion", version);
        Store(group + "Supported", 2);
        Store(group + "OptimalParallelism", 4096);
        Store(group + "SpeedRatio", 98304);
        GpuBenchmarkInfo info("Platform-Device");
        EXPECT_EQ(info.GetSupported(), -1);
        EXPECT_EQ(info.GetOptimalParallelism(), 0);
        EXPECT_EQ(info.GetSpeedRatio(), 0.0);
        EXPECT_FALSE(info.GetUse());
    }
}

TEST_F(GpuBenchmarkInfoTest, MissingEntriesTakeTheirDefaults)
{
    Store("/Benchmarks/Platform-Device/ConfigVersion", 2);
    GpuBenchmarkInfo info("Platform-Device");
    EXPECT_TRUE(info.GetUse());  // "Use" defaults to 1
    EXPECT_EQ(info.GetSupported(), -1);
    EXPECT_EQ(info.GetOptimalParallelism(), 0);
    EXPECT_FALSE(info.GetDriverError());
}

TEST_F(GpuBenchmarkInfoTest, MissingOverallRatioTakesTheLargestClassRatio)
{
    struct Case {
        long overall;
        long classes[6];
        double expected;
    } const cases[] = {
        {0, {65536, 196608, 131072, 0, 0, 0}, 3.0},
        {32, {65536, 0, 0, 0, 0, 0}, 1.0},         // 32/65536 is below 0.001
        {98304, {0, 196608, 0, 0, 0, 0}, 1.5},     // a real overall ratio stays
        {0, {0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overall);
        const wxString group = "/Benchmarks/Platform-Device/";
        Store(group + "ConfigVersion", 2);
        Store(group + "SpeedRatio", c.overall);
        for (int k = 0; k < 6; ++k)
            Store(group + wxString::Format("SpeedRatio_%d", BenchmarkScaleClasses[k]), c.classes[k]);
        GpuBenchmarkInfo info("Platform-Device");
        EXPECT_DOUBLE_EQ(info.GetSpeedRatio(), c.expected);
    }
}

TEST_F(GpuBenchmarkInfoTest, SaveWritesOnlyAChangedRecord)
{
    GpuBenchmarkInfo info("Platform-Device");
    info.SetSupported(1);
    info.Save();
    Store(info.GetGroup() + "/Supported", 7);
    // Save writes nothing for an unchanged record, so the value written by hand survives. The
    // later change to Use makes Save write the whole record again, including Supported.
    info.Save();  // nothing changed since
    EXPECT_EQ(Stored(info, "Supported"), 7);
    info.SetUse(false);
    info.Save();
    EXPECT_EQ(Stored(info, "Supported"), 1);
}

TEST_F(GpuBenchmarkInfoTest, ResetRecordIsSaved)
{
    {
        GpuBenchmarkInfo info("Platform-Device");
        FillDistinct(info, 1);
        info.Save();
    }
    GpuBenchmarkInfo info("Platform-Device");
    ASSERT_TRUE(info.IsComplete());
    // FillDistinct with seed 1 set the driver error, which is why it is still expected after Reset
    // and Save.
    info.Reset();
    EXPECT_TRUE(info.IsChanged());
    info.Save();
    GpuBenchmarkInfo again("Platform-Device");
    EXPECT_EQ(again.GetSupported(), -1);
    EXPECT_FALSE(again.GetUse());
    EXPECT_EQ(again.GetOptimalParallelism(), 0);
    EXPECT_EQ(again.GetSpeedRatio(), 0.0);
    for (int scale : BenchmarkScaleClasses) {
        EXPECT_EQ(again.GetOptimalLattixMaxWidth(scale, false), 0);
        EXPECT_EQ(again.GetSpeedRatioForScale(scale, false), 0.0f);
    }
    EXPECT_FALSE(again.IsComplete());
    // Reset keeps the driver-error flag.
    EXPECT_TRUE(again.GetDriverError());
}

// ---- one record per device ----

TEST_F(GpuBenchmarkInfoTest, EveryDeviceKeyKeepsItsOwnRecord)
{
    // Keys that a naive group name would let reach another record, the
    // shared group or a parent group.
    const std::vector<wxString> keys = {
        "",        "GPU",     "gpu-two", "GPU/1",   "GPU%2F1", "..",      ".",      "../GPU",
        "a/../b",  "/GPU",    "x]y=z",   "#c;d",    "[Top]",   "tab\there", wxString::FromUTF8("Ünïcode-Gerät"), "back\\slash",
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        GpuBenchmarkInfo info(keys[i]);
        FillDistinct(info, static_cast<int>(i));
        info.Save();
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i].utf8_str().data());
        GpuBenchmarkInfo info(keys[i]);
        ExpectDistinct(info, static_cast<int>(i));
    }
    // Nothing lives outside "Benchmarks".
    wxFileConfig* store = basalt::GetCommonConfig();
    // Counts are not recursive: the root holds only the Benchmarks group and has no entries of its
    // own.
    EXPECT_EQ(store->GetNumberOfGroups(false), 1u);
    EXPECT_TRUE(store->HasGroup("/Benchmarks"));
    EXPECT_EQ(store->GetNumberOfEntries(false), 0u);
    // One group per key but the empty one, whose record is "Benchmarks" itself.
    store->SetPath("/Benchmarks");
    // Fifteen of the sixteen keys get a group; the empty key writes into Benchmarks directly, as
    // the shared-group test shows.
    EXPECT_EQ(store->GetNumberOfGroups(false), keys.size() - 1);
    basalt::ReleaseCommonConfig();
}

// What a run writes while it measures goes again when the record it
// replaced is put back: the settings file is then as it was, byte for byte,
// whatever the record held (text the program would write otherwise, a
// record of another layout, none at all) and whoever else has one.
TEST_F(GpuBenchmarkInfoTest, APutBackRecordLeavesTheSettingsAsTheyWere)
{
    const std::string file = m_home.ConfigDir() + "/Quorvane/Common.conf";
    wxFileName::Mkdir(m_home.ConfigDir() + "/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    struct Case {
        const char* what;
        wxString key;
        std::string settings;
    };
    const Case cases[] = {
        {"a finished record with text of its own", "GPU",
         "[Benchmarks/GPU]\nConfigVersion=2\nUse=1\nSupported=2\nSpeedRatio=0131072\nNote=$HOME \"x\"\n"
         "[Benchmarks/Other]\nSupported=1\n"},
        {"a record of another layout", "GPU", "[Benchmarks/GPU]\nConfigVersion=1\nSupported=2\n"},
        {"no record, another device's beside it", "GPU", "[Benchmarks/Other]\nConfigVersion=2\nSupported=2\n"},
        {"no settings at all", "GPU", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before each case so the no-settings case really starts without one.
        if (wxFileExists(file))
            wxRemoveFile(file);
        if (!c.settings.empty())
            ASSERT_TRUE(commontest::WriteWholeFile(file, c.settings));
        const std::string before = commontest::ReadWholeFile(file);
        // Takes a snapshot of the record's group before the run writes anything; Restore puts that
        // snapshot back later.
        const StoredBenchmarkRecord stored(GpuBenchmarkInfo::GroupOf(c.key));
        {
            GpuBenchmarkInfo run(c.key);
            run.Reset();
            run.SetSupported(0);
            run.Save();
        }
        // Checks that the run did change the file, so the equality after Restore is a real test.
        ASSERT_NE(commontest::ReadWholeFile(file), before);
        stored.Restore();
        EXPECT_EQ(commontest::ReadWholeFile(file), before);
    }
}

// The use flag is the one entry the person sets by hand: storing it
// changes that line and nothing else of the record, whatever the record
// holds beside it (text the program would write otherwise, figures missing).
TEST_F(GpuBenchmarkInfoTest, StoringTheUseChangesOnlyItsOwnLine)
{
    const std::string file = m_home.ConfigDir() + "/Quorvane/Common.conf";
    wxFileName::Mkdir(m_home.ConfigDir() + "/Quorvane", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string head = "[Benchmarks/GPU]\nConfigVersion=2\n";
    // The leading zero in SpeedRatio and the Note line are text Save would not write. The
    // whole-file comparison below proves StoreUse left them untouched.
    const std::string tail = "Supported=2\nSpeedRatio=0131072\nNote=$HOME \"x\"\nOptimalParallelism=1024\n"
                             "MinimalParallelism=64\n[Benchmarks/Other]\nUse=1\n";
    ASSERT_TRUE(commontest::WriteWholeFile(file, head + "Use=1\n" + tail));
    GpuBenchmarkInfo record("GPU");
    ASSERT_TRUE(record.GetUse());
    record.StoreUse(false);
    EXPECT_FALSE(record.GetUse());
    EXPECT_EQ(commontest::ReadWholeFile(file), head + "Use=0\n" + tail);
    // A fresh record reads the stored 0, so StoreUse wrote to the file and did not just change the
    // object.
    EXPECT_FALSE(GpuBenchmarkInfo("GPU").GetUse());
}

TEST_F(GpuBenchmarkInfoTest, EmptyKeyUsesTheSharedGroup)
{
    GpuBenchmarkInfo info("");
    info.SetSupported(1);
    info.Save();
    int supported = 0;
    // The empty key keeps its entries directly in /Benchmarks.
    ASSERT_TRUE(basalt::ReadCommonInt("/Benchmarks/Supported", supported));
    EXPECT_EQ(supported, 1);
}

// ---- scale classes ----

TEST_F(GpuBenchmarkInfoTest, WidthLookupByClassAndExact)
{
    GpuBenchmarkInfo info("Platform-Device");
    for (int k = 0; k < 6; ++k) {
        info.SetOptimalLattixMaxWidth(BenchmarkScaleClasses[k], 1000 + k);
        info.SetMinimalLattixMaxWidth(BenchmarkScaleClasses[k], 100 + k);
    }
    struct Case {
        int scale;
        bool byClass;
        int expectedClass;
    } const cases[] = {
        {300, true, 1},  {300, false, 0}, {100, true, 0},  {151, true, 0},  {200, true, 0},
        {201, true, 1},  {349, true, 1},  {350, true, 2},  {351, true, 3}, {400, true, 3},
        {401, true, 4},  {600, true, 4},  {601, true, 5},  {5000, true, 5}, {349, false, 2},
        {350, false, 3}, {600, false, 5}, {601, false, 0}, {151, false, 0}, {200, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << (c.byClass ? " by class" : " exact"));
        EXPECT_EQ(info.GetOptimalLattixMaxWidth(c.scale, c.byClass), 1000 + c.expectedClass);
        EXPECT_EQ(info.GetMinimalLattixMaxWidth(c.scale, c.byClass), 100 + c.expectedClass);
    }
}

TEST_F(GpuBenchmarkInfoTest, SettersAddressTheExactClassOrTheFirst)
{
    GpuBenchmarkInfo info("Platform-Device");
    // A setter given a scale that is not a class writes class 0, which is why 151 reads 77 here
    // and 200 stays 0.
    info.SetOptimalLattixMaxWidth(300, 77);  // not a class: the first
    info.SetMinimalLattixMaxWidth(400, 55);
    info.SetSpeedRatioForScale(999, 4.0);
    EXPECT_EQ(info.GetOptimalLattixMaxWidth(151, false), 77);
    EXPECT_EQ(info.GetOptimalLattixMaxWidth(200, false), 0);
    EXPECT_EQ(info.GetMinimalLattixMaxWidth(400, false), 55);
    EXPECT_EQ(info.GetSpeedRatioForScale(151, false), 4.0f);
}

TEST_F(GpuBenchmarkInfoTest, SpeedRatioForScale)
{
    GpuBenchmarkInfo info("Platform-Device");
    const double ratios[6] = {1.5, 2.0, 3.0, 3.2, 4.0, 6.0};
    for (int k = 0; k < 6; ++k)
        info.SetSpeedRatioForScale(BenchmarkScaleClasses[k], ratios[k]);
    struct Case {
        int scale;
        bool interpolate;
        double expected;
    } const cases[] = {
        {275, true, 2.0 + 75.0 / 149.0},  // about 2.503
        {100, true, 1.5},  {151, true, 1.5}, {152, true, 1.5 + 0.5 / 49.0}, {200, true, 2.0},
        {349, true, 3.0},  {350, true, 3.2}, {375, true, 3.6},              {500, true, 5.0},
        {600, true, 6.0},  {601, true, 6.0}, {275, false, 1.5},             {349, false, 3.0},
        {600, false, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << (c.interpolate ? " interpolated" : " exact"));
        EXPECT_NEAR(info.GetSpeedRatioForScale(c.scale, c.interpolate), c.expected, 1e-5);
    }
    EXPECT_NEAR(info.GetSpeedRatioForScale(275, true), 2.503, 0.001);
}

// ---- completeness ----

TEST_F(GpuBenchmarkInfoTest, IsComplete)
{
    enum Change { None, Untested, NoOptimal, NoMinimal, TinyRatio, SlowDevice, SlowDeviceNoClasses, NoClassRatio,
                  NoClassWidth, NoClassMinimal, EvenDeviceNoClasses, SmallBatchesNoClasses, FastDeviceNoClasses };
    struct Case {
        Change change;
        bool complete;
    } const cases[] = {
        {None, true},       {Untested, false},           {NoOptimal, false},    {NoMinimal, false},
        {TinyRatio, false}, {SlowDevice, true},          {SlowDeviceNoClasses, true},
        {NoClassRatio, false}, {NoClassWidth, false},    {NoClassMinimal, false},
        // A run measures no widths for these two, so they are finished without.
        {EvenDeviceNoClasses, true}, {SmallBatchesNoClasses, true}, {FastDeviceNoClasses, false},
    };
    const auto dropClasses = [](GpuBenchmarkInfo& info) {
        for (int scale : BenchmarkScaleClasses) {
            info.SetOptimalLattixMaxWidth(scale, 0);
            info.SetMinimalLattixMaxWidth(scale, 0);
            info.SetSpeedRatioForScale(scale, 0.0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        GpuBenchmarkInfo info("Platform-Device");
        FillDistinct(info, 0);
        switch (c.change) {
        case None: break;
        case Untested: info.SetSupported(-1); break;
        case NoOptimal: info.SetOptimalParallelism(0); break;
        case NoMinimal: info.SetMinimalParallelism(0); break;
        case TinyRatio: info.SetSpeedRatio(0.000001); break;
        case SlowDevice: info.SetSpeedRatio(0.5); break;
        case SlowDeviceNoClasses:
            info.SetSpeedRatio(0.99);
            info.SetOptimalLattixMaxWidth(400, 0);
            info.SetSpeedRatioForScale(200, 0.0);
            break;
        case NoClassRatio: info.SetSpeedRatioForScale(350, 0.00005); break;
        case NoClassWidth: info.SetOptimalLattixMaxWidth(600, 0); break;
        case NoClassMinimal: info.SetMinimalLattixMaxWidth(151, 0); break;
        case EvenDeviceNoClasses:
            info.SetSpeedRatio(1.0);
            dropClasses(info);
            break;
        case SmallBatchesNoClasses:
            info.SetMinimalParallelism(8);
            dropClasses(info);
            break;
        case FastDeviceNoClasses:
            info.SetSpeedRatio(1.01);
            info.SetMinimalParallelism(9);
            dropClasses(info);
            break;
        }
        EXPECT_EQ(info.IsComplete(), c.complete);
    }
}

// ---- the current device's record ----

TEST_F(GpuBenchmarkInfoTest, CurrentDeviceRecordIsOwnedAndReplaced)
{
    // The current record starts empty. Every test here sets it back to null, so the next test
    // finds it empty again.
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);
    auto owned = std::make_unique<GpuBenchmarkInfo>("A");
    GpuBenchmarkInfo* first = owned.get();
    // Set takes ownership, and replacing the record deletes the one held before.
    SetCurrentDeviceBenchmarkInfo(std::move(owned));
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), first);
    SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>("B"));  // deletes the first
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetDeviceKey(), "B");
    SetCurrentDeviceBenchmarkInfo(nullptr);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);
}

// Setting the current record aside and bringing it back later: the record
// is handed over, never deleted behind the holder's back.
TEST_F(GpuBenchmarkInfoTest, CurrentDeviceRecordCanBeSetAsideAndRestored)
{
    SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>("Kept"));
    // Take hands ownership back and leaves the current record null, so the fresh record set next
    // is deleted when the kept one returns.
    std::unique_ptr<GpuBenchmarkInfo> aside = TakeCurrentDeviceBenchmarkInfo();
    ASSERT_NE(aside, nullptr);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);
    SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>("Fresh"));
    SetCurrentDeviceBenchmarkInfo(std::move(aside));  // the fresh one goes
    ASSERT_NE(GetCurrentDeviceBenchmarkInfo(), nullptr);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo()->GetDeviceKey(), "Kept");
    SetCurrentDeviceBenchmarkInfo(nullptr);
}

}  // namespace

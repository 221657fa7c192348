// LattixMax's partitioner: the device strip it chooses, the strips of the
// other threads, handing parts out, its construction from a run's
// parameters, and its place in the manager's choice.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/neuralenlarge.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

using basalt::Rect;

struct StripCase {
    const char* what;
    int32_t width, threads, gpuWidth, gpuStep;
    double ratio;
    std::vector<int32_t> starts;  // worked out by hand from the rules
};

// Part j > 0 starts at g + (W - g)(j - 1)/(n - 1), g = max(G' - 64, 0),
// where G' is the last device width whose estimated finishing time
// max(f / R, rest / (n - 1)) did not rise.
const StripCase kStripCases[] = {
    // f = 256: max(256, 744/3) = 256; f = 512: 512 rises. G' = 256, g = 192.
    {"first width kept", 1000, 4, 256, 256, 1.0, {0, 192, 461, 730}},
    // A device three times as fast grows to 500 (estimates 300 ... 166.7, then 183.3).
    {"fast device grows", 1000, 4, 100, 50, 3.0, {0, 436, 624, 812}},
    // No step: only the first width is tried, and the search ends.
    {"step of 0", 1000, 4, 300, 0, 1.0, {0, 236, 490, 745}},
    {"negative step", 1000, 4, 300, -20, 1.0, {0, 236, 490, 745}},
    // 560 exceeds the width itself: G' stays G, two parts.
    {"first estimate above the width", 300, 4, 280, 10, 0.5, {0, 216}},
    // Narrower than the device width: one part.
    {"narrower than the device width", 200, 4, 256, 32, 1.0, {0}},
    // 1024 kept, 1536 rises; 1976 left for two processor strips.
    {"three threads", 3000, 3, 512, 512, 1.0, {0, 960, 1980}},
    // 250 left is not more than 50 x 7: 250/50 + 1 = 6 parts; G' = 50 is
    // below 64, so the device strip is empty rather than negative.
    {"device strip below the margin", 300, 8, 50, 25, 0.5, {0, 0, 60, 120, 180, 240}},
    {"two threads, device strip below the margin", 100, 2, 40, 100, 1.0, {0, 0}},
    // (W - g)(j - 1) passes 32 bits from j = 7 on.
    {"wide image",
     400000000,
     10,
     10000000,
     10000000,
     1.0,
     {0, 39999936, 79999943, 119999950, 159999957, 199999964, 239999971, 279999978, 319999985, 359999992}},
    // One thread can only render one part.
    {"one thread", 1000, 1, 100, 50, 1.0, {0}},
};

TEST(LattixMaxPartitioner, StripsFromTheDeviceWidth)
{
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.what);
        LattixMaxPartitioner p(c.threads, c.gpuWidth, c.gpuStep, c.ratio);
        const Rect total(10, 5, c.width, 7);
        p.SetTotalRect(total);
        const int32_t n = p.Begin();
        ASSERT_EQ(n, static_cast<int32_t>(c.starts.size()));
        EXPECT_EQ(p.GetPartCount(), n);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t start = c.starts[static_cast<size_t>(i)];
            const int32_t end = i + 1 < n ? c.starts[static_cast<size_t>(i) + 1] : c.width;
            EXPECT_EQ(p.GetPartRect(i), Rect(10 + start, 5, end - start, 7)) << "part " << i;
        }
    }
}

// Every part is a strip of full height, none of negative width, together
// exactly the total rectangle, whatever the widths and the ratio.
TEST(LattixMaxPartitioner, PartsTileTheRectangle)
{
    for (int32_t threads : {2, 3, 8, 16})
        for (int32_t width : {1, 63, 64, 65, 100, 257, 1000, 4321})
            for (int32_t gpuWidth : {1, 24, 63, 64, 200, 5000})
                for (int32_t step : {0, 1, 24, 300})
                    for (double ratio : {0.5, 1.0, 7.5, 1000.0}) {
                        LattixMaxPartitioner p(threads, gpuWidth, step, ratio);
                        p.SetTotalRect(Rect(3, 4, width, 9));
                        const int32_t n = p.Begin();
                        ASSERT_GE(n, 1);
                        ASSERT_LE(n, threads);
                        int32_t x = 3;
                        for (int32_t i = 0; i < n; ++i) {
                            const Rect r = p.GetPartRect(i);
                            ASSERT_EQ(r.x, x) << threads << " " << width << " " << gpuWidth << " " << step;
                            ASSERT_GE(r.width, 0) << threads << " " << width << " " << gpuWidth << " " << step;
                            ASSERT_EQ(r.y, 4);
                            ASSERT_EQ(r.height, 9);
                            x += r.width;
                        }
                        ASSERT_EQ(x, 3 + width) << threads << " " << width << " " << gpuWidth << " " << step;
                    }
}

TEST(LattixMaxPartitioner, EachPartOnceToItsOwnThread)
{
    LattixMaxPartitioner p(4, 256, 256, 1.0);
    p.SetTotalRect(Rect(0, 0, 1000, 20));
    EXPECT_FALSE(p.Next(0));  // not begun
    ASSERT_EQ(p.Begin(), 4);
    for (int32_t bad : {-1, 4, 100})
        EXPECT_FALSE(p.Next(bad)) << bad;

    ASSERT_TRUE(p.Next(2));
    EXPECT_EQ(p.GetCurrentIndex(), 2);
    EXPECT_EQ(p.GetCurrentRect(), Rect(461, 0, 269, 20));
    EXPECT_FALSE(p.Next(2));  // handed out
    // A part handed out still reads back, and so do its neighbours.
    EXPECT_EQ(p.GetPartRect(1), Rect(192, 0, 269, 20));
    EXPECT_EQ(p.GetPartRect(2), Rect(461, 0, 269, 20));
    ASSERT_TRUE(p.Next(0));
    EXPECT_EQ(p.GetCurrentRect(), Rect(0, 0, 192, 20));
    EXPECT_FALSE(p.Next(0));
    EXPECT_EQ(p.GetPartRect(0), Rect(0, 0, 192, 20));
    EXPECT_EQ(p.GetPartRect(1), Rect(192, 0, 269, 20));
    EXPECT_TRUE(p.Next(1));
    EXPECT_TRUE(p.Next(3));
    EXPECT_EQ(p.GetCurrentRect(), Rect(730, 0, 270, 20));

    // Begin starts afresh.
    ASSERT_EQ(p.Begin(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(p.Next(i)) << i;

    // An empty device strip is handed out like any other.
    LattixMaxPartitioner empty(2, 40, 100, 1.0);
    empty.SetTotalRect(Rect(0, 0, 100, 3));
    ASSERT_EQ(empty.Begin(), 2);
    ASSERT_TRUE(empty.Next(0));
    EXPECT_EQ(empty.GetCurrentRect(), Rect(0, 0, 0, 3));
    EXPECT_FALSE(empty.Next(0));
    ASSERT_TRUE(empty.Next(1));
    EXPECT_EQ(empty.GetCurrentRect(), Rect(0, 0, 100, 3));
}

TEST(LattixMaxPartitioner, ThreadStatsKeepTheLargestRun)
{
    LattixMaxPartitioner p(4, 256, 256, 1.0);
    const LattixMaxThreadRecord device0 = GetLattixMaxThreadRecord(true);
    const LattixMaxThreadRecord processor0 = GetLattixMaxThreadRecord(false);
    const int32_t big = std::max(device0.pixels, processor0.pixels) + 1000;
    p.ReportThreadStats(0, 70, big);
    p.ReportThreadStats(1, 90, big + 5);
    p.ReportThreadStats(2, 11, big + 2);  // fewer pixels: kept out
    p.ReportThreadStats(0, 5, big - 1);
    EXPECT_EQ(GetLattixMaxThreadRecord(true).pixels, big);
    EXPECT_EQ(GetLattixMaxThreadRecord(true).milliseconds, 70u);
    EXPECT_EQ(GetLattixMaxThreadRecord(false).pixels, big + 5);
    EXPECT_EQ(GetLattixMaxThreadRecord(false).milliseconds, 90u);
    p.ReportThreadStats(3, 40, big + 9);
    EXPECT_EQ(GetLattixMaxThreadRecord(false).pixels, big + 9);
    EXPECT_EQ(GetLattixMaxThreadRecord(false).milliseconds, 40u);
}

// ---- built from the run's parameters ----

struct ParamCase {
    const char* what;
    double sourceWidth;
    int32_t destWidth;
    int32_t type;
    int32_t minimalWidth;
    int32_t chunk;
    double ratio;
    bool valid;
    int32_t gpuWidth;
    int32_t gpuStep;
    double expectedRatio;
};

TEST(LattixMaxPartitioner, FromTheRunParameters)
{
    // G = trunc(minimal width x dw / sw), S likewise from the chunk size;
    // nothing below an enlargement of 1.5.
    const ParamCase cases[] = {
        {"2.5 with defaults", 100, 250, 1, 128, 256, 1.0, true, 320, 640, 1.0},
        {"3.33, truncated", 300, 1000, 1, 128, 256, 2.5, true, 426, 853, 2.5},
        {"4.0", 50, 200, 1, 100, 16, 6.0, true, 400, 64, 6.0},
        {"fractional source width", 99.5, 300, 1, 128, 20, 1.0, true, 385, 60, 1.0},
        {"1.4: no network", 100, 140, 1, 128, 256, 1.0, false, 0, 0, 1.0},
        {"reduction", 100, 50, 1, 128, 256, 1.0, false, 0, 0, 1.0},
        {"no source", 0, 50, 1, 128, 256, 1.0, false, 0, 0, 1.0},
        {"values below the minimum count as 16", 100, 200, 1, 3, 3, 1.0, true, 32, 32, 1.0},
        {"ratio held to 0.5 ... 1000", 100, 200, 1, 128, 256, 0.1, true, 256, 512, 0.5},
        {"ratio held above", 100, 200, 1, 128, 256, 5000, true, 256, 512, 1000.0},
        // minimal width x 2 x 2 = 2^32 does not fit 32 bits; the width is as
        // large as an int holds.
        {"largest minimal width at 4x", 100, 400, 1, 1073741824, 16, 1.0, true, INT32_MAX, 64, 1.0},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr);
        FilterParams& p = manager.Params();
        SetScalerGeometry(p, 0, 0, c.destWidth, 100, 0, 0, c.sourceWidth, 50);
        p.SetIntByName("Type", c.type);
        p.SetIntByName("OCLNeuralMinimalWidth", c.minimalWidth);
        p.SetIntByName("OCLNeuralChunkSize", c.chunk);
        p.SetDoubleByName("OCLSpeedRatio", c.ratio);
        std::unique_ptr<Partitioner> made(LattixMaxPartitioner::Create(LattixMax::kId, &manager, 6, 100));
        auto* partitioner = dynamic_cast<LattixMaxPartitioner*>(made.get());
        ASSERT_NE(partitioner, nullptr);
        EXPECT_EQ(partitioner->IsValid(), c.valid);
        EXPECT_EQ(partitioner->GetGpuWidth(), c.gpuWidth);
        EXPECT_EQ(partitioner->GetGpuStep(), c.gpuStep);
        EXPECT_DOUBLE_EQ(partitioner->GetSpeedRatio(), c.expectedRatio);
    }
    EXPECT_EQ(LattixMaxPartitioner::Create(LattixMax::kId, nullptr, 6, 100), nullptr);
}

// Without the device, an enlargement by the network is shared out in
// blocks; runs without the network keep the strips.
TEST(LattixMaxPartitioner, ProcessorRunsOfTheNetworkGetBalancedBlocks)
{
    const struct {
        const char* what;
        int32_t type;
        double sourceWidth;
        int32_t destWidth;
        bool blocks;
    } cases[] = {
        {"2.5 on the processor", 0, 100, 250, true},
        {"4.0 on the processor", 0, 50, 200, true},
        {"1.4 on the processor: no network", 0, 100, 140, false},
        {"reduction on the processor", 0, 100, 50, false},
        {"2.5 with the device", 1, 100, 250, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr);
        SetScalerGeometry(manager.Params(), 0, 0, c.destWidth, 100, 0, 0, c.sourceWidth, 50);
        manager.Params().SetIntByName("Type", c.type);
        std::unique_ptr<Partitioner> made(LattixMaxPartitioner::Create(LattixMax::kId, &manager, 6, 100));
        auto* blocks = dynamic_cast<PartitionerBalancedBlocks*>(made.get());
        EXPECT_EQ(blocks != nullptr, c.blocks);
        if (!blocks)
            continue;
        blocks->SetTotalRect(Rect(0, 0, c.destWidth, 1000));
        EXPECT_EQ(blocks->Begin(), 8 * 6);  // 8 bands of 128 rows, 6 columns
    }
}

// ---- the manager's choice ----

class ManagerChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterLattixMaxPartitioner();
        RegisterLattixMaxPartitioner();  // a second call changes nothing
    }

    std::unique_ptr<Partitioner> Choose(int32_t type, double sourceWidth, int32_t destWidth, int32_t threads)
    {
        RunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr);
        manager.SetThreadCount(threads);
        SetScalerGeometry(manager.Params(), 0, 0, destWidth, 40, 0, 0, sourceWidth, 20);
        manager.Params().SetIntByName("Type", type);
        FilterDefinition definition(LattixMax::kDescriptor);
        return std::unique_ptr<Partitioner>(
            manager.ChoosePartitioner(&definition, Rect(0, 0, destWidth, 40), 40));
    }
};

TEST_F(ManagerChoice, RegistryGivesOnlyValidPartitioners)
{
    for (int32_t type : {0, 1}) {
        RunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr);
        SetScalerGeometry(manager.Params(), 0, 0, 1000, 40, 0, 0, 500, 20);
        manager.Params().SetIntByName("Type", type);
        std::unique_ptr<Partitioner> p(CreateCustomPartitioner(LattixMax::kId, &manager, 4, 40));
        if (type == 0)
            EXPECT_NE(dynamic_cast<PartitionerBalancedBlocks*>(p.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<LattixMaxPartitioner*>(p.get()), nullptr);
        manager.Params().SetIntByName("Type", type);
        SetScalerGeometry(manager.Params(), 0, 0, 600, 40, 0, 0, 500, 20);  // 1.2: no network
        EXPECT_EQ(CreateCustomPartitioner(LattixMax::kId, &manager, 4, 40), nullptr);
    }
}

TEST_F(ManagerChoice, DeviceRunsGetTheDeviceStrip)
{
    std::unique_ptr<Partitioner> p = Choose(1, 500, 1000, 4);
    ASSERT_NE(dynamic_cast<LattixMaxPartitioner*>(p.get()), nullptr);
    EXPECT_EQ(p->GetTotalRect(), Rect(0, 0, 1000, 40));
    // G = 256 and S = 512 on 1000 columns with four threads.
    ASSERT_EQ(p->Begin(), 4);
    EXPECT_EQ(p->GetPartRect(0), Rect(0, 0, 192, 40));
}

TEST_F(ManagerChoice, OtherRunsFallBackToStrips)
{
    struct Case {
        const char* what;
        int32_t type;
        double sourceWidth;
        int32_t destWidth;
    };
    const Case cases[] = {{"no network at 1.2", 1, 500, 600},
                          {"no network at 1.2 on the processor", 0, 500, 600},
                          {"reduction", 1, 500, 200}};
    for (const Case& c : cases) {
        std::unique_ptr<Partitioner> p = Choose(c.type, c.sourceWidth, c.destWidth, 4);
        EXPECT_EQ(dynamic_cast<LattixMaxPartitioner*>(p.get()), nullptr) << c.what;
        EXPECT_NE(dynamic_cast<PartitionerHorizontalSplit*>(p.get()), nullptr) << c.what;
    }
    EXPECT_EQ(CreateCustomPartitioner(0x7ABC, nullptr, 4, 10), nullptr);
}

// A device strip chosen narrower than the margin: the run still renders
// every column, as one thread does.
TEST_F(ManagerChoice, NarrowDeviceStripRendersEverything)
{
    const auto set = [](FilterParams& p) {
        SetScalerGeometry(p, 0, 0, 100, 20, 0, 0, 50, 10);
        p.SetIntByName("Type", 1);
        p.SetIntByName("OCLNeuralMinimalWidth", 16);
        p.SetIntByName("OCLNeuralChunkSize", 16);
        p.SetDoubleByName("OCLSpeedRatio", 0.5);
        p.SetDoubleByName("Reduce Artifacts", 0);
    };
    {
        // G = 32 chosen as it is: 32 - 64 would start the second strip left of the image.
        RunManager manager(LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, nullptr);
        manager.SetThreadCount(2);
        set(manager.Params());
        FilterDefinition definition(LattixMax::kDescriptor);
        std::unique_ptr<Partitioner> p(manager.ChoosePartitioner(&definition, Rect(0, 0, 100, 20), 20));
        ASSERT_NE(dynamic_cast<LattixMaxPartitioner*>(p.get()), nullptr);
        ASSERT_EQ(p->Begin(), 2);
        EXPECT_EQ(p->GetPartRect(0), Rect(0, 0, 0, 20));
        EXPECT_EQ(p->GetPartRect(1), Rect(0, 0, 100, 20));
    }
    SetDeviceNetworkFactory(nullptr);
    ImagePtr source = PatternImage(50, 10, 3);
    const FilterRun run{LattixMax::kDescriptor, CreateGfxFilter<LattixMax>, set};
    ImagePtr one = run.Run(*source, 100, 20, 1);
    ImagePtr two = run.Run(*source, 100, 20, 2);
    EXPECT_TRUE(SameBytes(*one, *two));
}

}  // namespace
}  // namespace gfx::test

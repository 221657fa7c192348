// Strip and block partitions, and how the manager chooses between them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfxlib/filterdescriptor.h"
#include "gfxlib/partitioner.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

using basalt::Rect;

// Tests how the partitioners split a total rectangle into parts. PartitionerHorizontalSplit makes
// full-height strips bounded by a minimum width and area, PartitionerBlocks makes fixed-height
// bands of a set number of columns, and PartitionerBalancedBlocks picks bands of up to 128 rows
// and a column count from the thread count. Parts drives every partitioner through the same
// sequence: SetTotalRect, then Begin, which returns the count and rewinds, then Next until it
// fails, checking that indexes run 0, 1, 2 and that the current rectangle equals GetPartRect.
// ExpectTiles checks that the parts cover the total exactly once. ChoiceTest checks RunManager's
// band height from its line budget and its choice among strips, blocks and a registered custom
// partitioner.
std::vector<Rect> Parts(Partitioner& p, const Rect& total)
{
    p.SetTotalRect(total);
    const int32_t n = p.Begin();
    std::vector<Rect> parts;
    while (p.Next(0)) {
        EXPECT_EQ(p.GetCurrentIndex(), static_cast<int32_t>(parts.size()));
        EXPECT_EQ(p.GetCurrentRect(), p.GetPartRect(p.GetCurrentIndex()));
        parts.push_back(p.GetCurrentRect());
    }
    EXPECT_EQ(static_cast<int32_t>(parts.size()), n);
    return parts;
}

// Every pixel of the total lies in exactly one part.
void ExpectTiles(const std::vector<Rect>& parts, const Rect& total)
{
    // One counter per pixel of the total, addressed relative to its origin, so an offset total
    // such as (10, 20) works too.
    std::vector<int> hits(static_cast<size_t>(total.width) * total.height, 0);
    for (const Rect& r : parts) {
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                // A fatal assertion here returns only from ExpectTiles, and the calling test then
                // records the failure.
                ASSERT_TRUE(x >= total.x && x < total.x + total.width && y >= total.y && y < total.y + total.height);
                ++hits[static_cast<size_t>(y - total.y) * total.width + (x - total.x)];
            }
    }
    for (int h : hits)
        ASSERT_EQ(h, 1);
}

TEST(StripPartition, PartCountAndWidths)
{
    // Each strip partitioner below uses a minimum width of 50 and a minimum area of 2500. The
    // widths show the remainder going to the last strips: 1000 / 3 gives 333, 333, 334, and 200 /
    // 3 gives 66, 67, 67.
    const struct {
        Rect total;
        int32_t threads;
        std::vector<int> widths;
    } cases[] = {
        // 3 strips of 40 would be narrower than 50.
        {{0, 0, 120, 100}, 8, {60, 60}},
        {{0, 0, 1000, 100}, 3, {333, 333, 334}},
        {{10, 20, 1000, 100}, 3, {333, 333, 334}},
        // Strips of 50 x 49 are under the area of 2500.
        {{0, 0, 200, 49}, 4, {66, 67, 67}},
        {{0, 0, 99, 100}, 8, {99}},
        {{0, 0, 400, 10}, 8, {400}},
        {{0, 0, 800, 100}, 1, {800}},
    };
    for (const auto& c : cases) {
        // For 99 x 100, two strips would be 49 wide, under 50. For 400 x 10, two strips of 200 x
        // 10 cover 2000, under 2500, so one strip remains.
        PartitionerHorizontalSplit p(c.threads, 50, 2500);
        const std::vector<Rect> parts = Parts(p, c.total);
        std::vector<int> widths;
        for (const Rect& r : parts) {
            EXPECT_EQ(r.y, c.total.y);
            EXPECT_EQ(r.height, c.total.height);
            widths.push_back(r.width);
        }
        EXPECT_EQ(widths, c.widths) << c.total.width << " x " << c.total.height << " on " << c.threads;
        ExpectTiles(parts, c.total);
        EXPECT_TRUE(p.IsValid());
    }
}

TEST(StripPartition, BeginRewinds)
{
    PartitionerHorizontalSplit p(4, 50, 2500);
    const Rect total(0, 0, 400, 100);
    EXPECT_EQ(Parts(p, total).size(), 4u);
    // After the last part, Next keeps failing until Begin is called again, and the second pass
    // yields the same count.
    EXPECT_FALSE(p.Next(0));
    EXPECT_EQ(Parts(p, total).size(), 4u);
}

TEST(BlockPartition, BandsOfColumns)
{
    const struct {
        Rect total;
        int32_t band;
        int32_t columns;
        int32_t bands;
    } cases[] = {
        {{0, 0, 100, 10}, 3, 2, 4},
        {{5, 7, 1000, 2000}, 400, 8, 5},
        {{0, 0, 7, 5}, 1, 8, 5},  // narrower than the columns: some are empty
    };
    for (const auto& c : cases) {
        PartitionerBlocks p(c.band, c.columns);
        const std::vector<Rect> parts = Parts(p, c.total);
        EXPECT_EQ(p.GetBandCount(), c.bands);
        ASSERT_EQ(static_cast<int32_t>(parts.size()), c.bands * c.columns);
        for (size_t i = 0; i < parts.size(); ++i) {
            const int32_t b = static_cast<int32_t>(i) / c.columns;
            EXPECT_EQ(parts[i].y, c.total.y + b * c.band);
            // The last band is cut at the total's bottom, so its height is what remains below b *
            // band.
            EXPECT_EQ(parts[i].height, std::min(c.total.height, (b + 1) * c.band) - b * c.band);
        }
        std::vector<Rect> nonEmpty;
        for (const Rect& r : parts)
            if (r.width > 0)
                nonEmpty.push_back(r);
        // Only non-empty columns are checked for tiling, since a total narrower than the column
        // count leaves some with width 0.
        ExpectTiles(nonEmpty, c.total);
    }
}

// Tall bands, and as few columns as give each thread its share of parts.
TEST(BlockPartition, BalancedBlocksGiveEveryThreadItsParts)
{
    const struct {
        const char* what;
        Rect total;
        int32_t threads;
        int32_t bands;
        int32_t columns;
    } cases[] = {
        {"a 4x enlargement on 8 threads", {0, 0, 5120, 3200}, 8, 25, 3},
        {"shorter than a band: one strip per thread", {3, 9, 640, 100}, 8, 1, 8},
        {"a few bands", {0, 0, 640, 400}, 8, 4, 8},
        {"many bands: whole rows", {0, 0, 300, 20000}, 4, 157, 1},
        {"one thread", {0, 0, 500, 300}, 1, 3, 1},
        {"narrower than the threads", {0, 0, 3, 50}, 8, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PartitionerBalancedBlocks p(128, c.threads, 8);
        const std::vector<Rect> parts = Parts(p, c.total);
        EXPECT_EQ(p.GetBandCount(), c.bands);
        EXPECT_EQ(p.GetColumnCount(), c.columns);
        for (const Rect& r : parts) {
            EXPECT_GT(r.width, 0);
            EXPECT_LE(r.height, 128);
        }
        ExpectTiles(parts, c.total);
    }
}

// An accessor that only has a size and a format.
class FormatOnly : public ImageAccessor {
public:
    FormatOnly(int32_t width, int32_t height, int formatId) : m_width(width), m_height(height)
    {
        // m_format belongs to the base class, so it is set in the body; the derived constructor's
        // initializer list cannot name a base member.
        m_format = basalt::PixelFormat(formatId);
    }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    // ComputeBand needs only the size and format, so pixel transfers do nothing.
    void ReadPixels(int32_t, int32_t, int32_t, void*, GfxFilter*) override {}
    void WritePixels(int32_t, int32_t, int32_t, const void*, GfxFilter*) override {}

private:
    int32_t m_width;
    int32_t m_height;
};

class ChoiceTest : public ::testing::Test {
protected:
    std::unique_ptr<RunManager> Manager(const char* descriptor, int32_t threads)
    {
        // The null arguments leave the manager without source or destination images; the tests
        // call only ComputeBand and ChoosePartitioner.
        auto manager = std::make_unique<RunManager>(descriptor, nullptr, nullptr);
        manager->SetThreadCount(threads);
        return manager;
    }
};

// Filter descriptors for the choice tests: kPlain carries only an id, and kOver adds the
// overpartition flag.
constexpr const char* kPlain = "\x01id\x02"
                               "0x7001";
constexpr const char* kOver = "\x01id\x02"
                              "0x7002\x01overpartition";

TEST_F(ChoiceTest, BandFollowsTheLineBudget)
{
    auto manager = Manager(kPlain, 8);
    // 2097 rows of 4000 32-bit pixels would fit; the rectangle has 100.
    EXPECT_EQ(manager->ComputeBand(FormatOnly(4000, 100, 22), Rect(0, 0, 4000, 100)), 100);
    // The band is the budget divided by the row width: 4000 x 2097 and 1000 x 8388 are both
    // 8,388,000 pixels.
    EXPECT_EQ(manager->ComputeBand(FormatOnly(4000, 5000, 22), Rect(0, 0, 4000, 5000)), 2097);
    EXPECT_EQ(manager->ComputeBand(FormatOnly(1000, 10000, 22), Rect(0, 0, 1000, 10000)), 8388);
    manager->SetLineBudget(10);  // less than a row
    // A budget below one row still gives a band of 1 row, not 0.
    EXPECT_EQ(manager->ComputeBand(FormatOnly(1000, 10, 22), Rect(0, 0, 1000, 10)), 1);
    manager->SetSynchronous(true);
    // In synchronous mode the band is the whole height, whatever the budget.
    EXPECT_EQ(manager->ComputeBand(FormatOnly(4000, 5000, 22), Rect(0, 0, 4000, 5000)), 5000);
}

TEST_F(ChoiceTest, PlainFilterGetsStrips)
{
    auto manager = Manager(kPlain, 8);
    FilterDefinition definition(kPlain);
    std::unique_ptr<Partitioner> p(manager->ChoosePartitioner(&definition, Rect(0, 0, 4000, 100), 100));
    ASSERT_NE(dynamic_cast<PartitionerHorizontalSplit*>(p.get()), nullptr);
    EXPECT_EQ(p->GetTotalRect(), Rect(0, 0, 4000, 100));
    // The 4000-pixel width gives one strip for each of the 8 threads.
    EXPECT_EQ(p->Begin(), 8);
}

TEST_F(ChoiceTest, OverpartitionGetsBlocks)
{
    const struct {
        Rect rect;
        int32_t band;
        int32_t threads;
        int32_t blockHeight;  // 0: strips
        int32_t columns;
    } cases[] = {
        // h5 = 2000, but blocks are at most 64 rows; 8388 / 64 > 1: columns = threads.
        {{0, 0, 1000, 10000}, 8388, 8, 64, 8},
        // h5 = 40 under the cap.
        {{0, 0, 1000, 200}, 200, 8, 40, 8},
        // The band is the whole height: one band of h5 rows per block row,
        // band / h5 = 5: threads.
        {{0, 0, 1000, 100}, 100, 4, 20, 4},
        // A band of 64 rows over 10000: blocks of 64, band / g = 1: twice the threads.
        {{0, 0, 1000, 10000}, 64, 4, 64, 8},
        // Band 63 under a fifth of the height: strips.
        {{0, 0, 1000, 10000}, 63, 4, 0, 0},
        // Under five rows: blocks one row high.
        {{0, 0, 1000, 3}, 3, 2, 1, 2},
    };
    for (const auto& c : cases) {
        auto manager = Manager(kOver, c.threads);
        FilterDefinition definition(kOver);
        std::unique_ptr<Partitioner> p(manager->ChoosePartitioner(&definition, c.rect, c.band));
        auto* blocks = dynamic_cast<PartitionerBlocks*>(p.get());
        if (c.blockHeight == 0) {
            EXPECT_EQ(blocks, nullptr);
            continue;
        }
        ASSERT_NE(blocks, nullptr) << c.band;
        const int32_t parts = blocks->Begin();
        // Parts divided by bands gives the column count of each band.
        EXPECT_EQ(parts / blocks->GetBandCount(), c.columns);
        // The first block's height is the block height the manager chose.
        EXPECT_EQ(blocks->GetPartRect(0).height, c.blockHeight);
    }
}

// A partitioner that refuses itself when the band is odd.
class TestCustom : public PartitionerHorizontalSplit {
public:
    // The base strip splitter is built with one thread and minimums of 1. The fields keep what the
    // factory received, so the test can check it.
    TestCustom(MultiThreadGfxFilterManager* manager, int32_t band)
        : PartitionerHorizontalSplit(1, 1, 1), manager(manager), band(band)
    {
    }
    bool IsValid() override { return band % 2 == 0; }
    MultiThreadGfxFilterManager* manager;
    int32_t band;
};

int g_factoryCalls = 0;

// The factory counts its calls and checks that the manager passes the filter id and thread count
// through.
Partitioner* MakeTestCustom(int32_t id, MultiThreadGfxFilterManager* manager, int32_t threads, int32_t band)
{
    ++g_factoryCalls;
    EXPECT_EQ(id, 0x7003);
    EXPECT_EQ(threads, 6);
    // The caller takes ownership, and the test keeps the result in a unique_ptr.
    return new TestCustom(manager, band);
}

TEST_F(ChoiceTest, CustomPartitionerByFilterId)
{
    constexpr const char* kCustom = "\x01id\x02"
                                    "0x7003\x01" "custompartition";
    constexpr const char* kUnknown = "\x01id\x02"
                                     "0x7004\x01" "custompartition";
    // The factory is registered for 0x7003, the id in kCustom, so kUnknown's 0x7004 finds none.
    RegisterCustomPartitioner(0x7003, MakeTestCustom);
    auto manager = Manager(kCustom, 6);
    FilterDefinition custom(kCustom);
    std::unique_ptr<Partitioner> p(manager->ChoosePartitioner(&custom, Rect(0, 0, 600, 100), 100));
    auto* made = dynamic_cast<TestCustom*>(p.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->manager, manager.get());
    EXPECT_EQ(made->band, 100);
    EXPECT_EQ(p->GetTotalRect(), Rect(0, 0, 600, 100));

    // Refused, or none registered: the strips.
    p.reset(manager->ChoosePartitioner(&custom, Rect(0, 0, 600, 100), 99));
    // With band 99 the factory runs but IsValid fails, and the manager returns plain strips
    // instead.
    EXPECT_NE(dynamic_cast<PartitionerHorizontalSplit*>(p.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TestCustom*>(p.get()), nullptr);
    FilterDefinition unknown(kUnknown);
    p.reset(manager->ChoosePartitioner(&unknown, Rect(0, 0, 600, 100), 100));
    EXPECT_EQ(dynamic_cast<TestCustom*>(p.get()), nullptr);
    // Without a registered factory, the 600-pixel width is split into one strip for each of the 6
    // threads.
    EXPECT_EQ(p->Begin(), 6);
    // The factory ran for bands 100 and 99 but not for the unregistered id.
    EXPECT_EQ(g_factoryCalls, 2);
}

}  // namespace
}  // namespace gfx::test

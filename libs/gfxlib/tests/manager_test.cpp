// Runs through the multi-threaded manager: threading choices, identical
// output on any number of threads, progress and abort.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "basalt/thread.h"
#include "gfxlib/downsampler.h"
#include "gfxlib/filmgrain.h"
#include "gfxlib/passthrough.h"
#include "gfxlib/reducejpegartifacts.h"
#include "gfxlib/simplescaler.h"
#include "gfxlib/unsharpmasking.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

using basalt::Rect;

// A filter that records the thread index it was made for and copies its input.
class Recorder : public DummyFilter {
public:
    using DummyFilter::DummyFilter;
};

// Descriptor used by the first two tests; the first test shows that a manager built from it makes
// a single filter, on the calling thread, however many threads are allowed.
constexpr const char* kNoThreading = "\x01id\x02"
                                     "0x7020\x01nothreading";

// The filter is made once with thread index -1 and released once, while the thread count of 8
// stays as set, so the setting is kept even though no worker is started.
TEST(Manager, NoThreadingRunsOnceOnTheCallingThread)
{
    ImagePtr source = PatternImage(300, 40, 3);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(300, 40);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(kNoThreading, CreateGfxFilter<DummyFilter>, &input);
    manager.SetThreadCount(8);
    manager.Run(0, output, Rect(0, 0, 300, 40));
    EXPECT_EQ(manager.threadIndexes, std::vector<int32_t>{-1});
    EXPECT_EQ(manager.released, 1);
    EXPECT_EQ(manager.GetThreadCount(), 8);
    EXPECT_TRUE(SameBytes(*source, *dest));
}

// The thread count defaults to the CPU count, and a negative value brings it back to that default;
// the other defaults read here are the line budget, the worker priority and the asynchronous mode.
TEST(Manager, ThreadCountSettings)
{
    RunManager manager(kNoThreading, nullptr, nullptr);
    EXPECT_EQ(manager.GetThreadCount(), basalt::IxaThread::GetCPUCount());
    manager.SetThreadCount(3);
    EXPECT_EQ(manager.GetThreadCount(), 3);
    manager.SetThreadCount(-1);
    EXPECT_EQ(manager.GetThreadCount(), basalt::IxaThread::GetCPUCount());
    EXPECT_EQ(manager.GetLineBudget(), 0x2000000);
    EXPECT_EQ(manager.GetWorkerPriority(), 5);
    EXPECT_FALSE(manager.IsSynchronous());
}

// Eight threads are allowed but the rectangle gives only two parts, so only two filters, with
// indexes 0 and 1, are made and released.
TEST(Manager, OneWorkerPerPartAtMost)
{
    ImagePtr source = PatternImage(120, 100, 4);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(120, 100);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager("\x01id\x02"
                       "0xA004",
                       CreateGfxFilter<DummyFilter>, &input);
    manager.SetThreadCount(8);
    manager.Run(0, output, Rect(0, 0, 120, 100));
    // Two strips of 60: two workers.
    EXPECT_EQ(manager.threadIndexes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(manager.released, 2);
    EXPECT_EQ(manager.GetThreadCount(), 8);
    EXPECT_TRUE(SameBytes(*source, *dest));
}

// ---- the same output on any number of threads ----

struct FilterCase {
    // Name given to the parameterised test, so it must stay a valid test name, which is why it
    // holds no spaces or dots.
    std::string name;
    FilterRun run;
    // Output size passed to FilterRun::Run for every run of the case.
    int destWidth;
    int destHeight;
};

// Byte comparison tagged with the case name and the run description, so a failure inside the loop
// says which thread count or budget broke.
void ExpectSame(const FilterCase& c, const basalt::IxaImage& a, const basalt::IxaImage& b, const std::string& what)
{
    EXPECT_TRUE(SameBytes(a, b)) << c.name << " " << what;
}

// Every case reads the same 333 x 157 pattern made in ByteForByte; kW and kH repeat that size for
// the cases that keep it.
std::vector<FilterCase> FilterCases()
{
    constexpr int kW = 333;
    constexpr int kH = 157;
    // The inner lambda captures by value, so each FilterRun keeps its own geometry after
    // FilterCases returns.
    auto scale = [](double sw, double sh, int dw, int dh) {
        return [=](FilterParams& p) { SetScalerGeometry(p, 0, 0, dw, dh, 0.0, 0.0, sw, sh); };
    };
    // DownSampler2 halves a 332 x 156 region to 166 x 78, DownSampler3 divides 333 x 156 by three,
    // and DownSampler1_7 uses a factor that is not whole (333 / 196 and 157 / 92, both near 1.7).
    return {
        {"DownSampler2", {DownSampler::kDescriptor, CreateGfxFilter<DownSampler>, scale(332, 156, 166, 78)}, 166, 78},
        {"DownSampler3", {DownSampler::kDescriptor, CreateGfxFilter<DownSampler>, scale(333, 156, 111, 52)}, 111, 52},
        {"DownSampler1_7",
         {DownSampler::kDescriptor, CreateGfxFilter<DownSampler>, scale(kW, kH, 196, 92)},
         196,
         92},
        {"FilmGrain",
         {FilmGrain::kDescriptor, CreateGfxFilter<FilmGrain>, [](FilterParams& p) { p.SetDoubleByName("Film Grain", 60); }},
         kW,
         kH},
        {"UnsharpMasking",
         {UnsharpMasking::kDescriptor, CreateGfxFilter<UnsharpMasking>,
          [](FilterParams& p) {
              p.SetDoubleByName("radius", 3);
              p.SetDoubleByName("intensity", 2.5);
              p.SetDoubleByName("blur", 1.2);
          }},
         kW,
         kH},
        {"ReduceJpegArtifacts",
         {ReduceJpegArtifacts::kDescriptor, CreateGfxFilter<ReduceJpegArtifacts>,
          [](FilterParams& p) { p.SetDoubleByName("Amount", 80); }},
         kW,
         kH},
        {"SimpleScaler",
         {SimpleScaler::kDescriptor, CreateGfxFilter<SimpleScaler>, scale(kW, kH, 500, 300)},
         500,
         300},
        {"DummyFilter", {DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, nullptr}, kW, kH},
    };
}

class SameOnAnyThreads : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SameOnAnyThreads, ByteForByte)
{
    const FilterCase& c = GetParam();
    ImagePtr source = PatternImage(333, 157, 77);
    // Reference output from one thread; every run below must match it byte for byte.
    ImagePtr single = c.run.Run(*source, c.destWidth, c.destHeight, 1);
    const int all = basalt::IxaThread::GetCPUCount();
    // Thread counts include the CPU count and 16, which may exceed it, and line budgets of 1 and
    // 20000 alongside the default.
    const struct {
        int threads;
        int32_t lineBudget;  // 0: the default
    } runs[] = {{2, 0}, {3, 0}, {8, 0}, {all, 0}, {16, 0}, {all, 1}, {8, 20000}};
    for (const auto& r : runs) {
        ImagePtr multi = c.run.Run(*source, c.destWidth, c.destHeight, r.threads, nullptr, r.lineBudget);
        ExpectSame(c, *single, *multi, "on " + std::to_string(r.threads) + " threads, budget " + std::to_string(r.lineBudget));
    }
    // A rectangle away from the origin.
    const Rect part(10, 7, c.destWidth - 30, c.destHeight - 20);
    // The part starts at (10, 7) and is 30 columns and 20 rows smaller than the output, so it lies
    // inside it for every case; the single-threaded part is compared with an all-threads run under
    // a budget of 30000.
    ImagePtr singlePart = c.run.Run(*source, c.destWidth, c.destHeight, 1, &part);
    ImagePtr multiPart = c.run.Run(*source, c.destWidth, c.destHeight, all, &part, 30000);
    ExpectSame(c, *singlePart, *multiPart, "away from the origin");
}

// The name generator turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(Filters, SameOnAnyThreads, ::testing::ValuesIn(FilterCases()),
                         [](const auto& info) { return info.param.name; });

// ---- progress and abort ----

TEST(Manager, SingleThreadedProgressGoesStraightToTheOwner)
{
    ImagePtr source = PatternImage(50, 20, 1);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(50, 20);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, &input);
    manager.SetThreadCount(1);
    manager.Run(0, output, Rect(0, 0, 50, 20));
    // Twenty rows give 21 row reports, running from 0 to 20, and the last fraction reaches exactly
    // 1.0.
    ASSERT_EQ(manager.rows.size(), 21u);
    EXPECT_EQ(manager.rows.front(), 0);
    EXPECT_EQ(manager.rows.back(), 20);
    EXPECT_DOUBLE_EQ(manager.fractions.back(), 1.0);
}

TEST(Manager, SynchronousRunFoldsAfterEachReport)
{
    ImagePtr source = PatternImage(400, 30, 1);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(400, 30);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, &input);
    manager.SetThreadCount(4);
    manager.SetSynchronous(true);
    // With synchronous folding on four threads, the fractions must never go down.
    manager.Run(0, output, Rect(0, 0, 400, 30));
    EXPECT_TRUE(SameBytes(*source, *dest));
    ASSERT_FALSE(manager.fractions.empty());
    EXPECT_TRUE(std::is_sorted(manager.fractions.begin(), manager.fractions.end()));
    EXPECT_DOUBLE_EQ(manager.fractions.back(), 1.0);
    // Four strips, each reported row by row: a quarter per finished strip.
    EXPECT_NE(std::find(manager.fractions.begin(), manager.fractions.end(), 0.25), manager.fractions.end());
}

TEST(Manager, ProgressFromOutput)
{
    ImagePtr source = PatternImage(400, 30, 1);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = NewImage(400, 30);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, &input);
    manager.SetThreadCount(4);
    manager.SetSynchronous(true);
    manager.SetProgressFromOutput(true);
    // The rectangle starts at row 5 with a height of 25, so row reports begin at 5 and end at 30,
    // its bottom edge.
    manager.Run(0, output, Rect(0, 5, 400, 25));
    ASSERT_FALSE(manager.rows.empty());
    // Strips end one after another: rows come out only with the last.
    EXPECT_EQ(manager.rows.back(), 30);
    EXPECT_DOUBLE_EQ(manager.fractions.back(), 1.0);
    EXPECT_EQ(manager.rows.front(), 5);
}

TEST(Progress, PartsNotYetReportedCountAsZero)
{
    RunManager manager(DummyFilter::kDescriptor, nullptr, nullptr);
    // Four parts are declared but only two are started, so the other two add zero to the sum that
    // is divided by four.
    MultiThreadProgress progress(4, nullptr, &manager, false, Rect(0, 100, 50, 40), false);
    progress.Start(0, 100);
    progress.Start(1, 110);
    progress.Report(0, 10, 1.0);
    progress.Report(1, 5, 0.5);
    progress.Fold();
    ASSERT_EQ(manager.fractions.size(), 1u);
    // Part 0 reports 1.0 and part 1 reports 0.5, giving (1.0 + 0.5 + 0 + 0) / 4 = 0.375.
    EXPECT_DOUBLE_EQ(manager.fractions[0], 1.5 / 4);
    EXPECT_EQ(manager.rows[0], 10);  // the lowest furthest row among active parts
    progress.Finished(0);
    progress.Finished(1);
    progress.Fold();  // nothing active: the last row again
    EXPECT_EQ(manager.rows[1], 10);
    progress.Report(1, 2, 0.25);  // a smaller fraction never lowers the best
    progress.Fold();
    // Part 1 reported 0.25 after its 0.5, and the sum stays at 1.5 / 4.
    EXPECT_DOUBLE_EQ(manager.fractions[2], 1.5 / 4);
    EXPECT_EQ(manager.rows[2], 15);
}

// The workers wait for room behind a slow strip when the abort comes: the
// run must still end, without the rows that were not rendered.
TEST(Manager, AbortEndsAMultiThreadedRun)
{
    ImagePtr source = PatternImage(400, 200, 9);
    IxaImageAccessor input(source.get(), 0);
    ImagePtr dest = ConstantImage(400, 200, 0);
    IxaImageAccessor output(dest.get(), 0);
    RunManager manager(SimpleScaler::kDescriptor, CreateGfxFilter<SimpleScaler>, &input);
    SetScalerGeometry(manager.Params(), 0, 0, 400, 200, 0, 0, 400, 200);
    // The slow setting and a line budget of one row make the workers wait on one another, which is
    // the state in which the abort has to end the run.
    manager.Params().SetIntByName("slow", 2);
    manager.SetThreadCount(4);
    manager.SetLineBudget(1);  // one row held
    // Once this many abort checks have been made, the manager is expected to report an abort, and
    // IsAborted is asserted below.
    manager.abortAfterChecks = 2;
    manager.Run(0, output, Rect(0, 0, 400, 200));
    EXPECT_TRUE(manager.IsAborted());
    // Every filter that was made is released, even though the run was aborted.
    EXPECT_EQ(manager.released, static_cast<int>(manager.threadIndexes.size()));
    // Rows are delivered whole and in order: a prefix of the image.
    int delivered = 0;
    // Counts the leading rows whose last column matches the source, which is the prefix that was
    // delivered.
    while (delivered < 200 && Sample(*dest, 399, delivered, 0) == Sample(*source, 399, delivered, 0))
        ++delivered;
    // At least one row must be missing, or the abort had no effect.
    EXPECT_LT(delivered, 200);
    // The destination started as all zeros, so every row after the first mismatching one must
    // still be 0 in column 0; the mismatching row itself is not checked.
    for (int y = delivered + 1; y < 200; ++y)
        ASSERT_EQ(Sample(*dest, 0, y, 0), 0) << y;
}

TEST(Manager, EmptyRectangleDoesNothing)
{
    RunManager manager(DummyFilter::kDescriptor, CreateGfxFilter<DummyFilter>, nullptr);
    ImagePtr dest = NewImage(10, 10);
    IxaImageAccessor output(dest.get(), 0);
    // A width of 0 and a height of -1 both count as empty, and no filter is made for either.
    manager.Run(0, output, Rect(0, 0, 0, 10));
    manager.Run(0, output, Rect(0, 0, 10, -1));
    EXPECT_TRUE(manager.threadIndexes.empty());
}

}  // namespace
}  // namespace gfx::test

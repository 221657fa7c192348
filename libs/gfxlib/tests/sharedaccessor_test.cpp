// Span lists, the collecting accessor, the per-thread read accessors and
// the multi-threaded host.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "basalt/thread.h"
#include "gfxlib/sharedaccessor.h"
#include "support/gfx_memory_accessor.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

using basalt::Rect;

// Walks the list from GetFirst along each entry's next pointer and gathers (start, end) pairs in
// list order, so a whole list can be compared in one EXPECT_EQ. Entries hold a half-open end, not
// the count given to Add: Add(20, 10) shows up as (20, 30).
std::vector<std::pair<int32_t, int32_t>> Ranges(const SpanList& list)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const SpanListEntry* e = list.GetFirst(); e; e = e->next)
        ranges.emplace_back(e->start, e->end);
    return ranges;
}

// Each case adds (start, count) pairs to a fresh list, then checks the merged ranges and
// IsComplete. Touching ranges join in any arrival order: (10,20), (0,10) and (20,30) become one
// (0,30). In the eighth case, (3, 20) covers 3..23 and so bridges (0,5), (10,15) and (20,25) into
// (0,25). That range stops short of 30, so the list is not complete.
TEST(SpanList, MergesTouchingRangesInAnyOrder)
{
    using Ranges_ = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        std::vector<std::pair<int32_t, int32_t>> adds;  // (start, count)
        Ranges_ expected;
        // The IsComplete value expected once every add in the case is done.
        bool complete;
    } cases[] = {
        {{{10, 10}, {0, 10}, {20, 10}}, {{0, 30}}, true},
        {{{20, 10}, {0, 10}, {10, 10}}, {{0, 30}}, true},
        {{{0, 10}, {20, 10}}, {{0, 10}, {20, 30}}, false},
        {{{25, 5}, {0, 5}, {10, 5}}, {{0, 5}, {10, 15}, {25, 30}}, false},
        {{{0, 29}}, {{0, 29}}, false},
        {{{5, 25}, {0, 5}}, {{0, 30}}, true},
        // Overlaps are merged rather than lost.
        {{{0, 10}, {5, 10}, {15, 15}}, {{0, 30}}, true},
        {{{0, 5}, {10, 5}, {20, 5}, {3, 20}}, {{0, 25}}, false},
        // Empty and negative counts add nothing.
        {{{0, 0}, {4, -3}}, {}, false},
    };
    for (const auto& c : cases) {
        // The constructor argument is the length that IsComplete measures against: (0,30) counts
        // as complete, (0,29) does not.
        SpanList list(30);
        for (const auto& [start, count] : c.adds)
            list.Add(start, count);
        EXPECT_EQ(Ranges(list), c.expected);
        EXPECT_EQ(list.IsComplete(), c.complete);
    }
}

// The ten adds start 10 apart and are 5 long, so none touch and each needs its own entry. Clear
// sends all ten to a static pool. The next Add takes one back, and destroying the list returns it.
TEST(SpanList, EntriesAreRecycled)
{
    // The pool is static and shared by every list in the program, so it is emptied first so that
    // the counts below start from zero.
    SpanList::FreeNodePool();
    {
        SpanList list(100);
        for (int i = 0; i < 10; ++i)
            list.Add(i * 10, 5);
        // With the pool empty, all ten entries were newly made and none came from the pool.
        EXPECT_EQ(SpanList::PooledNodeCount(), 0);
        list.Clear();
        EXPECT_EQ(SpanList::PooledNodeCount(), 10);
        list.Add(0, 5);
        EXPECT_EQ(SpanList::PooledNodeCount(), 9);
    }
    // The list's destructor returned its single live entry to the pool: 9 + 1.
    EXPECT_EQ(SpanList::PooledNodeCount(), 10);
    SpanList::FreeNodePool();
    EXPECT_EQ(SpanList::PooledNodeCount(), 0);
}

// Records the rows delivered to it and fails on any that come out of order.
class RecordingTarget : public ImageAccessor {
public:
    // The format is fixed at 16-bit gray, so each delivered pixel is two bytes. WritePixels checks
    // on every call that it is still that format.
    RecordingTarget(int32_t width, int32_t height) : m_width(width), m_height(height)
    {
        m_format = basalt::PixelFormat(basalt::PixelFormatGray16);
    }
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    // Reads are ignored. Only what the accessor delivers is under test.
    void ReadPixels(int32_t, int32_t, int32_t, void*, GfxFilter*) override {}
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, GfxFilter*) override
    {
        // Deliveries never overlap; the lock only makes the record readable
        // from the test's thread.
        std::lock_guard<std::mutex> guard(m_mutex);
        EXPECT_EQ(m_format, basalt::PixelFormat(basalt::PixelFormatGray16));
        // Copies the pixels, because the source buffer belongs to the accessor and may be reused
        // after this call returns.
        Row row{x, y, std::vector<uint16_t>(static_cast<size_t>(count))};
        std::memcpy(row.pixels.data(), src, static_cast<size_t>(count) * 2);
        rows.push_back(std::move(row));
    }
    // Takes the lock because workers may push rows while the test thread polls the count.
    size_t Delivered()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return rows.size();
    }

    struct Row {
        int32_t x;
        int32_t y;
        std::vector<uint16_t> pixels;
    };
    // Read without the lock. Tests read it only once their writers have ended, or when only the
    // test thread writes.
    std::vector<Row> rows;

private:
    std::mutex m_mutex;
    int32_t m_width;
    int32_t m_height;
};

// Expected value of pixel (x, y), made from both coordinates so a pixel in the wrong place shows
// up. It wraps to 16 bits. For example, (4, 0) gives 28 and (0, 1) gives 131.
uint16_t Value(int32_t x, int32_t y)
{
    return static_cast<uint16_t>(x * 7 + y * 131);
}

// Gives distinct non-null pointers into a static array, used only as writer identities for
// BeginWrite and EndWrite. They are never dereferenced here, and i must stay below 64.
GfxFilter* Key(int i)
{
    static char keys[64];
    return reinterpret_cast<GfxFilter*>(&keys[i]);
}

// Opens a write of count pixels at (x, y), fills it with Value and closes it under the same key.
// Writes the accessor drops still get a buffer here, as the drop test shows. On a null buffer, the
// ASSERT returns from this helper only, not from the test.
void WriteSegment(MultiHelperCollectingAccessor& c, int32_t x, int32_t y, int32_t count, int key)
{
    auto* buffer = reinterpret_cast<uint16_t*>(c.BeginWrite(x, y, count, Key(key)));
    ASSERT_NE(buffer, nullptr);
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = Value(x + i, y);
    c.EndWrite(Key(key));
}

class Worker : public basalt::IxaThread {
public:
    explicit Worker(std::function<void()> body) : m_body(std::move(body)) {}
    void Run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Hands each worker to DeleteThread. The tests read what a worker wrote right after reset or
// clear, so they rely on this waiting for the thread to end.
struct WorkerDeleter {
    void operator()(basalt::IxaThread* t) const { basalt::DeleteThread(t); }
};
using WorkerPtr = std::unique_ptr<basalt::IxaThread, WorkerDeleter>;

// A failed start is recorded as a test failure, but the pointer is still returned so the caller's
// cleanup path stays the same.
WorkerPtr Start(std::function<void()> body)
{
    WorkerPtr worker(new Worker(std::move(body)));
    EXPECT_EQ(worker->Start(), 0);
    return worker;
}

class CollectingTest : public ::testing::Test {
protected:
    RunManager manager{"\x01id\x02"
                       "0x7010",
                       nullptr, nullptr};
};

// The last constructor argument is the band passed to the accessor. Row 1 is finished first but is
// held back until row 0's two halves are both in. Then both rows go out in order. The halves of
// row 0 are written in both orders. GetDelivery then reports next row 2 and the range 0..3.
TEST_F(CollectingTest, RowIsDeliveredOnceAfterItsLastSegmentAndInOrder)
{
    for (const bool rightFirst : {false, true}) {
        RecordingTarget target(100, 3);
        MultiHelperCollectingAccessor c(&target, &manager, Rect(0, 0, 100, 3), 3);
        // Row 1 completes first but waits for row 0.
        WriteSegment(c, 0, 1, 100, 0);
        EXPECT_EQ(target.Delivered(), 0u);
        WriteSegment(c, rightFirst ? 50 : 0, 0, 50, 1);
        EXPECT_EQ(target.Delivered(), 0u);
        WriteSegment(c, rightFirst ? 0 : 50, 0, 50, 2);
        ASSERT_EQ(target.Delivered(), 2u);
        EXPECT_EQ(target.rows[0].y, 0);
        EXPECT_EQ(target.rows[1].y, 1);
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(target.rows[0].pixels[x], Value(x, 0));
        int32_t next, first, end;
        c.GetDelivery(next, first, end);
        EXPECT_EQ(next, 2);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, 3);
    }
}

// The writer that completes the top row leaves the copying to a writer
// still at work, which delivers when it ends its own write.
TEST_F(CollectingTest, DeliveryFallsToAWriterStillAtWork)
{
    // Key(1) holds an open write while Key(0) finishes row 0. The copy waits until Key(1) ends.
    // Row 7 lies outside the 4-row rectangle, so that write is dropped and only row 0 arrives.
    for (const int32_t otherRow : {1, 7}) {  // a row of the rectangle, or one it cannot take
        RecordingTarget target(10, 4);
        MultiHelperCollectingAccessor c(&target, &manager, Rect(0, 0, 10, 4), 4);
        auto* other = reinterpret_cast<uint16_t*>(c.BeginWrite(0, otherRow, 10, Key(1)));
        ASSERT_NE(other, nullptr);
        for (int32_t i = 0; i < 10; ++i)
            other[i] = Value(i, otherRow);
        WriteSegment(c, 0, 0, 10, 0);
        EXPECT_EQ(target.Delivered(), 0u);
        c.EndWrite(Key(1));
        // Two rows when the held write finished row 1, which is delivered together with row 0.
        ASSERT_EQ(target.Delivered(), otherRow == 1 ? 2u : 1u);
        EXPECT_EQ(target.rows[0].pixels[4], Value(4, 0));
    }
}

// The rectangle starts at column 37. Each row arrives as its right half (87..137) and then its
// left half (37..87). Every delivered row must start at x 37 and hold all 100 pixels.
TEST_F(CollectingTest, RectangleAwayFromColumnZero)
{
    RecordingTarget target(200, 20);
    const Rect rect(37, 5, 100, 10);
    MultiHelperCollectingAccessor c(&target, &manager, rect, 4);
    for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
        WriteSegment(c, 87, y, 50, 0);
        WriteSegment(c, 37, y, 50, 1);
    }
    ASSERT_EQ(target.rows.size(), 10u);
    for (size_t i = 0; i < target.rows.size(); ++i) {
        const auto& row = target.rows[i];
        EXPECT_EQ(row.x, 37);
        EXPECT_EQ(row.y, rect.y + static_cast<int32_t>(i));
        ASSERT_EQ(row.pixels.size(), 100u);
        for (int32_t k = 0; k < 100; ++k)
            ASSERT_EQ(row.pixels[k], Value(37 + k, row.y));
    }
}

// The rectangle covers columns 10..60 and rows 2..5, with a band of 2. Each rejected write falls
// outside those bounds, for example 40 + 30 = 70 > 60, so nothing arrives until a real row 2 is
// written. The repeat of row 2 adds nothing: the total after rows 3..5 is 4, not 5.
TEST_F(CollectingTest, WritesNoRowCanTakeAreDropped)
{
    RecordingTarget target(200, 20);
    const Rect rect(10, 2, 50, 4);
    MultiHelperCollectingAccessor c(&target, &manager, rect, 2);
    WriteSegment(c, 10, 1, 50, 0);  // above
    WriteSegment(c, 10, 6, 50, 0);  // below, and beyond the band
    WriteSegment(c, 0, 2, 50, 0);   // starts left of the rectangle
    WriteSegment(c, 40, 2, 30, 0);  // ends right of it
    EXPECT_EQ(target.Delivered(), 0u);
    WriteSegment(c, 10, 2, 50, 0);
    ASSERT_EQ(target.Delivered(), 1u);
    WriteSegment(c, 10, 2, 50, 0);  // delivered already
    for (int32_t y = 3; y < 6; ++y)
        WriteSegment(c, 10, y, 50, 0);
    ASSERT_EQ(target.Delivered(), 4u);
    for (int32_t k = 0; k < 50; ++k)
        ASSERT_EQ(target.rows[0].pixels[k], Value(10 + k, 2));
}

// With a band of 1, a writer for row 1 is held in BeginWrite until row 0 has been delivered. The
// worker therefore cannot set opened until the test thread writes row 0.
TEST_F(CollectingTest, BandOfOneWaitsForTheRowAbove)
{
    RecordingTarget target(10, 2);
    MultiHelperCollectingAccessor c(&target, &manager, Rect(0, 0, 10, 2), 1);
    // Waits are common on wide outputs: they go to the trace log, never to
    // standard output.
    testing::internal::CaptureStdout();
    std::atomic<bool> opened{false};
    WorkerPtr writer = Start([&] {
        auto* buffer = reinterpret_cast<uint16_t*>(c.BeginWrite(0, 1, 10, Key(1)));
        opened = true;
        for (int32_t i = 0; i < 10; ++i)
            buffer[i] = Value(i, 1);
        c.EndWrite(Key(1));
    });
    // Gives the worker time to reach BeginWrite. If BeginWrite did not block, opened would already
    // be true.
    basalt::IxaThread::Sleep(50);
    EXPECT_FALSE(opened.load());
    WriteSegment(c, 0, 0, 10, 0);
    writer.reset();
    EXPECT_TRUE(opened.load());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Zero means the waiting writer was woken by the delivery rather than by a timeout.
    EXPECT_EQ(c.GetTimedOutWaits(), 0);
    ASSERT_EQ(target.Delivered(), 2u);
    EXPECT_EQ(target.rows[1].pixels[9], Value(9, 1));
}

// With a band of 1, a write to row 2 waits, because rows 0 and 1 are never written.
TEST_F(CollectingTest, WaitingWriterNoticesAbort)
{
    // Single-threaded, the manager asks its owner itself.
    manager.SetThreadCount(0);
    RecordingTarget target(10, 4);
    MultiHelperCollectingAccessor c(&target, &manager, Rect(0, 0, 10, 4), 1);
    std::atomic<bool> done{false};
    WorkerPtr writer = Start([&] {
        WriteSegment(c, 0, 2, 10, 1);
        done = true;
    });
    basalt::IxaThread::Sleep(30);
    EXPECT_FALSE(done.load());
    // What the manager's polling loop does when it latches an abort.
    manager.abortNow = true;
    c.WakeWriters();
    // The woken writer still got a buffer, since WriteSegment asserts it is non-null, but nothing
    // reaches the target.
    writer.reset();  // returns: the write went nowhere
    EXPECT_TRUE(done.load());
    EXPECT_EQ(c.GetTimedOutWaits(), 0);
    EXPECT_EQ(target.Delivered(), 0u);
}

// Many workers fill rows in segments, out of order; every row must reach
// the target once, whole, in order.
TEST_F(CollectingTest, StressManyWritersOutOfOrder)
{
    // Splits the 300 columns into five segments of 17, 73, 1, 109 and 100 pixels. The one-pixel
    // segment 90..91 tests the narrowest merge.
    const int32_t bounds[] = {0, 17, 90, 91, 200, 300};
    constexpr int32_t kSegments = 5;
    const Rect rect(13, 3, 300, 300);
    for (const int32_t band : {1, 3, 16}) {
        for (const int threads : {2, 8, 16}) {
            RecordingTarget target(400, 400);
            MultiHelperCollectingAccessor c(&target, &manager, rect, band);
            std::atomic<int32_t> nextTask{0};
            // Five tasks per row, so 1500 in all. The atomic counter hands them out in increasing
            // order, so rows are taken roughly top-down.
            const int32_t tasks = rect.height * kSegments;
            std::vector<WorkerPtr> workers;
            for (int t = 0; t < threads; ++t) {
                workers.push_back(Start([&, t] {
                    basalt::Prng prng(static_cast<uint32_t>(t));
                    for (int32_t task; (task = nextTask++) < tasks;) {
                        const int32_t y = task / kSegments;
                        // For each row, task % 5 runs through 0..4, so s also takes each segment
                        // once. For row 1, tasks 5, 6, 7 give s 3, 4, 0.
                        const int32_t s = (task + y * 3) % kSegments;  // segments in a shuffled order
                        if (prng.NextBelow(4) == 0)
                            std::this_thread::yield();
                        // Each worker uses its own index as its key, and indexes stay below 16,
                        // within Key's 64 slots.
                        WriteSegment(c, rect.x + bounds[s], rect.y + y, bounds[s + 1] - bounds[s], t);
                    }
                }));
            }
            // Clearing the vector deletes, and so waits for, every worker before the rows are read
            // without the lock.
            workers.clear();
            EXPECT_EQ(c.GetTimedOutWaits(), 0) << "a writer missed its wake-up";
            ASSERT_EQ(target.rows.size(), static_cast<size_t>(rect.height)) << band << " " << threads;
            for (int32_t i = 0; i < rect.height; ++i) {
                const auto& row = target.rows[static_cast<size_t>(i)];
                ASSERT_EQ(row.y, rect.y + i);
                ASSERT_EQ(row.x, rect.x);
                for (int32_t k = 0; k < rect.width; ++k)
                    ASSERT_EQ(row.pixels[static_cast<size_t>(k)], Value(rect.x + k, row.y));
            }
        }
    }
}

// FreeScanLinePool empties the shared pool first. Row 1 waits for row 0, and then both rows'
// buffers go back to the pool once delivered: 2.
TEST_F(CollectingTest, RowBuffersComeBackToThePool)
{
    FreeScanLinePool();
    {
        RecordingTarget target(10, 10);
        MultiHelperCollectingAccessor c(&target, &manager, Rect(0, 0, 10, 10), 4);
        WriteSegment(c, 0, 1, 10, 0);
        WriteSegment(c, 0, 0, 10, 0);
        EXPECT_EQ(PooledScanLineCount(), 2);
        WriteSegment(c, 0, 2, 10, 0);  // takes one back
        // The buffer taken for row 2 is returned after row 2 is delivered, so the count is back to
        // 2.
        EXPECT_EQ(PooledScanLineCount(), 2);
    }
    EXPECT_EQ(PooledScanLineCount(), 0);  // emptied with the accessor
}

// ---- read accessors and the host ----

TEST(ReadAccessor, ReadsInItsOwnFormatWithoutTouchingTheInput)
{
    // The wrapper takes its size and edge modes from the input. Setting its format to 32-bit ARGB
    // converts what it reads, while the input keeps the image's own format.
    ImagePtr image = PatternImage(20, 10, 5);
    IxaImageAccessor input(image.get(), 0);
    input.SetEdgeModes(EdgeMirror, EdgeWrap);
    MultiHelperReadAccessor a(&input, nullptr);
    EXPECT_EQ(a.GetWidth(), 20);
    EXPECT_EQ(a.GetHeight(), 10);
    EXPECT_EQ(a.GetHorizontalEdgeMode(), EdgeMirror);
    EXPECT_EQ(a.GetVerticalEdgeMode(), EdgeWrap);
    a.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatArgb32));
    uint32_t pixels[20];
    a.ReadPixels(0, 3, 20, pixels, nullptr);
    EXPECT_EQ(input.GetPixelFormat(), image->GetFormat());
    for (int x = 0; x < 20; ++x)
        ASSERT_EQ(pixels[x], image->GetPixelARGB(x, 3)) << x;
    // Rows outside read as zero, as through the input itself.
    a.ReadPixels(0, 10, 2, pixels, nullptr);
    EXPECT_EQ(pixels[0], 0u);
}

TEST(ReadAccessor, OtherInputsAreReadInTheAccessorsFormat)
{
    // The default pattern gives (3, 2) the value 3 + 20 = 23. The wrapper first reads in the
    // input's 8-bit format.
    MemoryAccessor input(8, 4);  // 8-bit gray x + 10 y
    MultiHelperReadAccessor a(&input, nullptr);
    uint8_t row[8];
    a.ReadPixels(0, 2, 8, row, nullptr);
    EXPECT_EQ(row[3], 23);
    a.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatGray16));
    input.SetPixelFormat(basalt::PixelFormat(basalt::PixelFormatGray8));
    a.ReadPixels(0, 0, 1, row, nullptr);
    // The read switched this input to the wrapper's 16-bit format, unlike the image accessor in
    // the test above, which kept its own.
    EXPECT_EQ(input.GetPixelFormat(), basalt::PixelFormat(basalt::PixelFormatGray16));
    std::vector<uint8_t> none(4);
    a.WritePixels(0, 0, 1, none.data(), nullptr);  // ignored
    EXPECT_EQ(input.writeCalls, 0);
}

// Before CreateThreadAccessors, and after FreeThreadAccessors, input 0 is the host's input itself.
// In between, each thread index gets its own wrapper around that input, and the same wrapper is
// returned on repeat calls. Input 1 stays null, because RunHost gives a null input for every index
// but 0.
TEST(MultiThreadHost, EachThreadHasItsOwnInputAccessors)
{
    ImagePtr image = PatternImage(8, 8, 1);
    IxaImageAccessor input(image.get(), 0);
    RunManager manager("\x01id\x02"
                       "0x7011\x01input_num\x02"
                       "2",
                       nullptr, &input);
    auto* host = manager.GetHost();
    EXPECT_EQ(host->GetInputAccessor(0, -1), &input);
    host->CreateThreadAccessors(4);
    ImageAccessor* one = host->GetInputAccessor(1, 3);
    ImageAccessor* zero = host->GetInputAccessor(0, 3);
    EXPECT_EQ(one, nullptr);  // the input host has no input 1
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(zero, &input);
    EXPECT_EQ(host->GetInputAccessor(0, 3), zero);
    EXPECT_NE(host->GetInputAccessor(0, 2), zero);
    EXPECT_EQ(dynamic_cast<MultiHelperReadAccessor*>(zero)->GetTarget(), &input);
    host->FreeThreadAccessors();
    EXPECT_EQ(host->GetInputAccessor(0, 3), &input);  // no tables: the input itself
}

// A host whose every input index exists.
class TwoInputHost : public MultiThreadGfxFilterHost {
public:
    // Built with a null manager. Any index other than 0 yields the second accessor.
    TwoInputHost(ImageAccessor* a, ImageAccessor* b) : MultiThreadGfxFilterHost(nullptr), m_a(a), m_b(b) {}
    ImageAccessor* GetInput(int32_t input, int32_t) override { return input == 0 ? m_a : m_b; }

private:
    ImageAccessor* m_a;
    ImageAccessor* m_b;
};

// Asking for index 1 before index 0 makes the table grow to cover index 1. The wrapper it returns
// targets the second accessor.
TEST(MultiThreadHost, InputTableGrowsToTheAskedIndex)
{
    MemoryAccessor a(4, 4);
    MemoryAccessor b(4, 4);
    TwoInputHost host(&a, &b);
    host.CreateThreadAccessors(4);
    ImageAccessor* one = host.GetInputAccessor(1, 3);
    ImageAccessor* zero = host.GetInputAccessor(0, 3);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(one, zero);
    EXPECT_EQ(host.GetInputAccessor(1, 3), one);
    EXPECT_EQ(dynamic_cast<MultiHelperReadAccessor*>(one)->GetTarget(), &b);
}

// The same data on the same thread index returns the same accessor. Thread 0 and thread -1 each
// get their own. The thread-1 accessor was acquired twice and is released twice, and only after
// the second release does a new acquire for thread 1 follow.
TEST(MultiThreadHost, SharedImagesPerThread)
{
    TwoInputHost host(nullptr, nullptr);
    host.CreateThreadAccessors(2);
    static const char kData[] = "no image";
    ImageAccessor* first = host.AcquireSharedImage(kData, 16, 16, 8, 1);
    ImageAccessor* again = host.AcquireSharedImage(kData, 16, 16, 8, 1);
    ImageAccessor* other = host.AcquireSharedImage(kData, 16, 16, 8, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->GetWidth(), 16);
    ImageAccessor* alone = host.AcquireSharedImage(kData, 16, 16, 8, -1);
    EXPECT_NE(alone, first);
    host.ReleaseSharedImage(alone, -1);
    host.ReleaseSharedImage(other, 0);
    host.ReleaseSharedImage(again, 1);
    host.ReleaseSharedImage(first, 1);  // the last reference
    ImageAccessor* fresh = host.AcquireSharedImage(kData, 16, 16, 8, 1);
    ASSERT_NE(fresh, nullptr);
    host.ReleaseSharedImage(fresh, 1);
}

}  // namespace
}  // namespace gfx::test

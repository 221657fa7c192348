// Combined filters: stages begin when their consumers have registered, rows
// are pulled through the graph on demand, and progress folds by weight.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gfxlib/combinedfilter.h"
#include "gfxlib/filterdescriptor.h"
#include "support/gfx_memory_accessor.h"

namespace gfx {
namespace {

using basalt::Rect;
using test::MemoryAccessor;

// Stages append "begin X" and "end X" here in call order, so the tests can check when the combined
// filter starts and finishes each stage; the fixture clears it before each test.
std::vector<std::string> g_log;
// Destination rect each stage held when Prepare ran, keyed by its one-letter name; a stage that
// was never begun has no entry.
std::map<std::string, Rect> g_begun;
std::map<std::string, int> g_rendered;  // "<stage>:<row>" -> count

// Descriptor texts in the \x01 key \x02 value form: the first leaves the default single input, and
// the second declares two inputs so stage D can read both B and C.
const char* const kOneInput = "\x01id\x02" "100";
const char* const kTwoInputs = "\x01id\x02" "101\x01input_num\x02" "2";

// A stage that reads rows y + from ... y + to of each input and writes a
// function of them. Its name comes from its first parameter's declaration.
class Stage : public GfxFilter {
public:
    // The name pointer, window offsets and arithmetic come from MakeStage's template arguments, so
    // each stage kind is one instantiation.
    Stage(GfxFilterHost* host, int32_t threadIndex, const char* name, int32_t from, int32_t to, int add,
          int multiply)
        : GfxFilter(host, threadIndex), m_name(name), m_from(from), m_to(to), m_add(add), m_multiply(multiply)
    {
    }
    // Widens the requested rows by the stage's window: B (from -1, to 1), asked for rows 2..5 (y
    // 2, height 4), asks its producer for y 1, height 6, which is the rect the chain test expects
    // A to begin with.
    void GetInputRect(Rect& rect, int32_t) override
    {
        rect.y += m_from;
        rect.height += m_to - m_from;
    }
    // m_destRect is read here, after the combined filter has set it, so g_begun shows the rows
    // this stage was asked to produce.
    void Prepare() override
    {
        g_log.push_back("begin " + m_name);
        g_begun[m_name] = m_destRect;
    }
    void Finish() override { g_log.push_back("end " + m_name); }
    // Each output byte is the sum over all inputs of (centre row value + m_add) * m_multiply,
    // wrapped to 8 bits; the window rows are fetched but only the centre row is used.
    void ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& dest) override
    {
        // Counts renders per row so the tests can show that a row read by several readers, or
        // several times, is produced once.
        ++g_rendered[m_name + ":" + std::to_string(y)];
        uint8_t* out = dest.BeginWrite(x, y, width, this);
        // The input count comes from the host's definition, so a stage built with kTwoInputs sums
        // two producers.
        const int32_t inputs = m_host->GetDefinition()->GetInputCount();
        for (int32_t i = 0; i < width; ++i)
            out[i] = 0;
        for (int32_t in = 0; in < inputs; ++in) {
            ImageAccessor* input = m_host->GetInputAccessor(in, m_threadIndex);
            // The returned array starts at row y + m_from, so rows[-m_from] is row y itself: for
            // B, rows[1] is the centre of its three-row window.
            uint8_t** rows = input->GetLines(Rect(x, y + m_from, width, m_to - m_from + 1), this);
            for (int32_t i = 0; i < width; ++i)
                out[i] = static_cast<uint8_t>(out[i] + (rows[-m_from][i] + m_add) * m_multiply);
        }
        // Closes the write opened by BeginWrite with the same owner pointer.
        dest.EndWrite(this);
    }

private:
    std::string m_name;
    int32_t m_from, m_to;
    int m_add, m_multiply;
};

// name is a static array, so each instantiation keeps its own terminated one-letter string for the
// pointer passed on; Init runs before the filter is returned.
template <char Name, int From, int To, int Add, int Multiply>
GfxFilter* MakeStage(GfxFilterHost* host, int32_t threadIndex)
{
    static const char name[2] = {Name, 0};
    GfxFilter* f = new Stage(host, threadIndex, name, From, To, Add, Multiply);
    f->Init();
    return f;
}

// Outer host of the combined filter: input 0 is the test's source accessor, progress reports are
// recorded for the progress tests, and setting aborted lets the abort test check forwarding.
class SourceHost : public GfxFilterHost {
public:
    explicit SourceHost(ImageAccessor* source) : GfxFilterHost(kOneInput), m_source(source) {}
    // Any other input index gives nullptr, which the sub-filter host passes through for input 1.
    ImageAccessor* GetInput(int32_t input, int32_t) override { return input == 0 ? m_source : nullptr; }
    bool IsAborted() override { return aborted; }
    void ReportProgress(int32_t index, int32_t row, float fraction) override
    {
        reports.push_back({index, row, fraction});
    }
    struct Report {
        int32_t index, row;
        float fraction;
    };
    std::vector<Report> reports;
    bool aborted = false;

private:
    ImageAccessor* m_source;
};

// input 0 -> A (adds 1) -> B (doubles, reads one row above and below) -> output
class ChainFilter : public CombinedGfxFilter {
public:
    using CombinedGfxFilter::CombinedGfxFilter;
    // The weights 1 and 3 set each stage's share of the folded progress: A counts for 1/4, B for
    // 3/4.
    void Init() override
    {
        a = AddSubFilter(kOneInput, MakeStage<'A', 0, 0, 1, 1>, 1.0f);
        b = AddSubFilter(kOneInput, MakeStage<'B', -1, 1, 0, 2>, 3.0f);
    }
    // Connections are cleared first so that calling this again rebuilds the same graph; their
    // order fixes their indices, and the abort test expects the B-to-output connection at index 2.
    void BuildSubFilters() override
    {
        ClearConnections();
        ConnectInput(0, a, 0);
        Connect(a, b, 0);
        Connect(b, this, 0);
    }
    GfxFilter* a = nullptr;
    GfxFilter* b = nullptr;
};

// input 0 -> A -> B and C; B + C -> D -> output
class DiamondFilter : public CombinedGfxFilter {
public:
    using CombinedGfxFilter::CombinedGfxFilter;
    // U gets a large weight but no connection, so the tests can show that an unconnected stage is
    // never begun.
    void Init() override
    {
        a = AddSubFilter(kOneInput, MakeStage<'A', 0, 0, 0, 1>, 1.0f);
        // B reads two rows above and C three rows below. For output rows 5..8, B needs A rows 3..8
        // and C needs A rows 5..11, so A must cover the union, rows 3..11.
        b = AddSubFilter(kOneInput, MakeStage<'B', -2, 0, 0, 1>, 1.0f);
        c = AddSubFilter(kOneInput, MakeStage<'C', 0, 3, 0, 1>, 1.0f);
        d = AddSubFilter(kTwoInputs, MakeStage<'D', 0, 0, 0, 1>, 1.0f);
        unused = AddSubFilter(kOneInput, MakeStage<'U', 0, 0, 0, 1>, 100.0f);
    }
    void BuildSubFilters() override
    {
        ClearConnections();
        ConnectInput(0, a, 0);
        Connect(a, b, 0);
        Connect(a, c, 0);
        Connect(b, d, 0);
        Connect(c, d, 1);
        Connect(d, this, 0);
    }
    GfxFilter *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *unused = nullptr;
};

// The globals are shared by every test in the file, so they are cleared before each one.
class CombinedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_begun.clear();
        g_rendered.clear();
    }
};

TEST_F(CombinedTest, ChainBeginsUpstreamOnRegistrationAndEndsDownstreamFirst)
{
    MemoryAccessor source(6, 8);
    MemoryAccessor dest(6, 8);
    SourceHost host(&source);
    GfxFilter* filter = CreateGfxFilter<ChainFilter>(&host, -1);
    // Only rows 2..5 are requested, so the rows outside stay as they were and A is asked for one
    // extra row above and below.
    filter->ProcessRegion(dest, Rect(0, 2, 6, 4));
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin A", "begin B", "end A", "end B"}));
    EXPECT_EQ(g_begun["B"], Rect(0, 2, 6, 4));
    EXPECT_EQ(g_begun["A"], Rect(0, 1, 6, 6));  // what B asked for
    // A adds 1 and B doubles its centre row. With the start value x + 10y that the expectations
    // assume, x = 3 and y = 2 give 2 * (3 + 20 + 1) = 48.
    for (int32_t y = 2; y < 6; ++y)
        EXPECT_EQ(dest.At(3, y), 2 * (3 + 10 * y + 1)) << y;
    EXPECT_EQ(dest.At(3, 1), 13);  // outside the run: untouched
    // B's window moves down one row at a time: A renders each row once.
    for (int32_t y = 1; y < 7; ++y)
        EXPECT_EQ(g_rendered["A:" + std::to_string(y)], 1) << y;
    // After the run no reader still holds the source.
    EXPECT_EQ(source.GetUserCount(), 0);
    delete filter;
}

TEST_F(CombinedTest, SharedProducerWaitsForAllConsumersAndRendersTheirUnion)
{
    MemoryAccessor source(5, 20);
    MemoryAccessor dest(5, 20);
    SourceHost host(&source);
    GfxFilter* filter = CreateGfxFilter<DiamondFilter>(&host, -1);
    filter->ProcessRegion(dest, Rect(0, 5, 5, 4));
    EXPECT_EQ(g_begun["A"], Rect(0, 3, 5, 9));  // union of rows 3 ... 8 and 5 ... 11
    EXPECT_EQ(g_begun.count("U"), 0u);          // no consumer: never begun
    // A begins only once C, its second consumer, registers (B had begun
    // already), and ends only once C has left too.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin B", "begin A", "begin C", "begin D", "end B", "end A",
                                               "end C", "end D"}));
    // D adds B and C, each passing A's unchanged value, so x = 2 gives 2 * (2 + 10y).
    for (int32_t y = 5; y < 9; ++y)
        EXPECT_EQ(dest.At(2, y), 2 * (2 + 10 * y)) << y;
    delete filter;
}

TEST_F(CombinedTest, ARowReadTwiceByTheSameReaderIsRenderedOnce)
{
    MemoryAccessor source(4, 20);
    SourceHost host(&source);
    auto* filter = static_cast<ChainFilter*>(CreateGfxFilter<ChainFilter>(&host, -1));
    MemoryAccessor dest(4, 20);
    // Begin is called directly instead of ProcessRegion, so the test can pull rows from A's output
    // accessor as reader B and call End itself.
    filter->Begin(Rect(0, 0, 4, 20), 4, 20, dest.GetPixelFormat());
    SubFilterImageAccessor* output = filter->GetSubFilterOutput(filter->a);
    ASSERT_NE(output, nullptr);
    uint8_t* first = output->GetLine(0, 10, 4, filter->b);
    ASSERT_NE(first, nullptr);
    // Column 1 of row 10 is 1 + 100, plus A's add of 1, giving 102.
    EXPECT_EQ(first[1], 1 + 100 + 1);
    output->GetLine(0, 10, 4, filter->b);
    EXPECT_EQ(g_rendered["A:10"], 1);
    filter->End();
    delete filter;
}

TEST_F(CombinedTest, ProgressFoldsByWeightOverUsedStages)
{
    MemoryAccessor source(4, 4);
    SourceHost host(&source);
    auto* filter = static_cast<ChainFilter*>(CreateGfxFilter<ChainFilter>(&host, -1));
    // Folded reports are made under the combined filter's own progress index 7, not the index the
    // stage passed.
    filter->SetProgressIndex(7);
    filter->BuildSubFilters();
    // Infos are indexed in AddSubFilter order: 0 is A, 1 is B.
    CombinedGfxFilter::SubFilterInfo* a = filter->GetSubFilterInfo(0);
    CombinedGfxFilter::SubFilterInfo* b = filter->GetSubFilterInfo(1);
    b->host->ReportProgress(0, 0, 0.0f);
    // With B at 0 and A at 1.0, the fold is (1 * 1.0 + 3 * 0.0) / (1 + 3) = 0.25.
    a->host->ReportProgress(0, 9, 1.0f);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back().index, 7);
    EXPECT_FLOAT_EQ(host.reports.back().fraction, 0.25f);
    EXPECT_EQ(host.reports.back().row, 0);  // the final stage's row
    // A lower fraction is not folded.
    const size_t count = host.reports.size();
    a->host->ReportProgress(0, 2, 0.5f);
    EXPECT_EQ(host.reports.size(), count);
    delete filter;
}

// Weights of zero leave nothing to divide by, so the stages' reports yield no folded report.
TEST_F(CombinedTest, NoWeightReportsNothingFromTheFold)
{
    class Weightless : public ChainFilter {
    public:
        using ChainFilter::ChainFilter;
        void Init() override
        {
            a = AddSubFilter(kOneInput, MakeStage<'A', 0, 0, 1, 1>, 0.0f);
            b = AddSubFilter(kOneInput, MakeStage<'B', -1, 1, 0, 2>, 0.0f);
        }
    };
    MemoryAccessor source(4, 4);
    MemoryAccessor dest(4, 4);
    SourceHost host(&source);
    GfxFilter* filter = CreateGfxFilter<Weightless>(&host, -1);
    filter->ProcessRegion(dest, Rect(0, 0, 4, 4));
    ASSERT_EQ(host.reports.size(), 1u);  // only the run's own final report
    EXPECT_FLOAT_EQ(host.reports[0].fraction, 1.0f);
    delete filter;
}

TEST_F(CombinedTest, SubFilterHostsForwardAbortAndResolveInputs)
{
    MemoryAccessor source(4, 4);
    SourceHost host(&source);
    auto* filter = static_cast<ChainFilter*>(CreateGfxFilter<ChainFilter>(&host, -1));
    filter->BuildSubFilters();
    // Sub-filter hosts resolve inputs through the connections: A's input 0 is the outer source,
    // and B's input 0 is A's output accessor.
    GfxFilterHost* aHost = filter->a->GetHost();
    EXPECT_EQ(aHost->GetInputAccessor(0, -1), &source);
    EXPECT_EQ(filter->b->GetHost()->GetInputAccessor(0, -1), filter->GetSubFilterOutput(filter->a));
    EXPECT_EQ(aHost->GetInputAccessor(1, -1), nullptr);
    EXPECT_FALSE(aHost->IsAborted());
    // The abort flag is read through to the outer host on each call, so setting it later is still
    // seen.
    host.aborted = true;
    EXPECT_TRUE(aHost->IsAborted());
    EXPECT_EQ(filter->FindSubFilter(filter->b), 1);
    EXPECT_EQ(filter->FindSubFilter(nullptr), -1);
    EXPECT_EQ(filter->FindConnection(filter, -1), 2);
    EXPECT_EQ(filter->FindConnection(filter->b, 5), -1);
    delete filter;
}

TEST_F(CombinedTest, OutputFormatFollowsTheDestinationAndConvertsForReaders)
{
    MemoryAccessor source(3, 3);
    MemoryAccessor dest(3, 3);
    SourceHost host(&source);
    auto* filter = static_cast<ChainFilter*>(CreateGfxFilter<ChainFilter>(&host, -1));
    // The sub-filter output accessors take the pixel format passed to Begin.
    filter->Begin(Rect(0, 0, 3, 3), 3, 3, dest.GetPixelFormat());
    SubFilterImageAccessor* output = filter->GetSubFilterOutput(filter->a);
    EXPECT_TRUE(output->GetPixelFormat() == dest.GetPixelFormat());
    EXPECT_EQ(output->GetWidth(), 3);
    // A reader that wants 16-bit gray gets the producer's 8-bit rows widened.
    output->SetPixelFormat(basalt::PixelFormat(11));
    uint16_t wide[3] = {};
    output->ReadPixels(0, 1, 3, wide, filter->b);
    // Pixel (2, 1) is 2 + 10 + 1 = 13 after A; widening to 16 bits multiplies by 257, so 255 would
    // map to 65535.
    EXPECT_EQ(wide[2], (2 + 10 + 1) * 257);
    // The destination format is set back before End.
    output->SetPixelFormat(dest.GetPixelFormat());
    filter->End();
    delete filter;
}

}  // namespace
}  // namespace gfx

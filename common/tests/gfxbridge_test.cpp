// The engine's bridge to the processing library: the filter registry, the
// manager and host of a processing run, the 16-bit adapter over engine
// accessors, the run set-up of the library-based methods (preview cache,
// progress) and the engine's start-up.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "basalt/image.h"
#include "basalt/thread.h"
#include "basalt/threadlock.h"
#include "common/enginefilterhost.h"
#include "common/enginestartup.h"
#include "common/filtergfxfilter.h"
#include "common/mphviewimageaccessor.h"
#include "common/previewcache.h"
#include "common/resizeabort.h"
#include "common/resizemethods.h"
#include "common/txfilterhost.h"
#include "common/txfiltermanager.h"
#include "common/unsharpmask.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/multithreadhost.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/jpegcodec.h"
#include "support/memoryaccessor.h"
#include "support/rowstop.h"
#include "support/testenv.h"

namespace {

using commontest::StopAfterRows;
using commontest::StopWhenEnoughRows;

// Every test starts and ends with no registry reference held.
class FilterRegistryTest : public ::testing::Test {
protected:
    // The registry lives only while references exist. Checking for zero at both ends catches a
    // test that leaks a reference or starts with one held.
    void SetUp() override { ASSERT_EQ(txFilterRegistry::GetReferenceCount(), 0); }
    void TearDown() override { EXPECT_EQ(txFilterRegistry::GetReferenceCount(), 0); }
};

struct RegisteredFilter {
    int32_t index;
    int32_t id;
    const char* name;
};

// Index follows registration order. A null name leaves that entry's name unchecked.
const RegisteredFilter kRegistrationOrder[] = {
    {0, 0xD008, "Nearest neighbour scaling"}, {1, 0xA005, "Lattix XL scaling"},
    {2, 0xA007, "Adaptive Scaling"},          {3, 0xA001, "DownSampler"},
    {4, 0xA002, "Lattix Max"},                {5, 0xA003, "Film Grain"},
    {6, 0xA004, nullptr},                     {7, 0xA00A, "Reduce Jpeg Artifacts"},
};

TEST_F(FilterRegistryTest, FirstReferenceRegistersTheEightFiltersInOrder)
{
    EXPECT_EQ(txFilterRegistry::GetFilterCount(), 0);
    // Creating the first reference fills the registry. Before it, the count is 0.
    txFilterRegistryRef ref;
    ASSERT_EQ(txFilterRegistry::GetFilterCount(), 8);
    // The registry reserves 64 slots, but only eight are filled.
    EXPECT_EQ(txFilterRegistry::GetCapacity(), 64);
    for (const RegisteredFilter& f : kRegistrationOrder) {
        SCOPED_TRACE(f.index);
        const gfx::FilterDefinition* definition = txFilterRegistry::GetDefinition(f.index);
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->GetId(), f.id);
        if (f.name != nullptr) {
            EXPECT_STREQ(definition->GetName().c_str(), f.name);
        }
        EXPECT_EQ(txFilterRegistry::IndexOfId(f.id), f.index);
        // The declarations returned by index are the same text as the definition's parameter text.
        EXPECT_STREQ(txFilterRegistry::GetParamDeclarations(f.index), definition->GetParamsText().c_str());
    }
}

TEST_F(FilterRegistryTest, UnsharpMaskingIsNotRegistered)
{
    txFilterRegistryRef ref;
    EXPECT_EQ(txFilterRegistry::IndexOfId(0xA002), 4);
    // An id that was never registered gives -1, while a registered id gives its index.
    EXPECT_EQ(txFilterRegistry::IndexOfId(0xA009), -1);
}

// References nest: the inner one raises the count to 2, and releasing it keeps all eight filters.
// Only the release of the last reference empties the registry.
TEST_F(FilterRegistryTest, LastReleaseFreesAndANewReferenceRegistersAnew)
{
    {
        txFilterRegistryRef outer;
        {
            txFilterRegistryRef inner;
            EXPECT_EQ(txFilterRegistry::GetReferenceCount(), 2);
        }
        EXPECT_EQ(txFilterRegistry::GetFilterCount(), 8);
    }
    EXPECT_EQ(txFilterRegistry::GetFilterCount(), 0);
    // After the last release, capacity, definitions and id lookups are all gone as well, not just
    // the count.
    EXPECT_EQ(txFilterRegistry::GetCapacity(), 0);
    EXPECT_EQ(txFilterRegistry::GetDefinition(1), nullptr);
    EXPECT_EQ(txFilterRegistry::IndexOfId(0xA002), -1);

    // A new reference after a full release registers all eight filters again.
    txFilterRegistryRef again;
    EXPECT_EQ(txFilterRegistry::GetFilterCount(), 8);
    ASSERT_NE(txFilterRegistry::GetDefinition(4), nullptr);
    EXPECT_EQ(txFilterRegistry::GetDefinition(4)->GetId(), 0xA002);
}

TEST_F(FilterRegistryTest, DefaultValuesAreTheDeclaredDefaultsAsText)
{
    txFilterRegistryRef ref;
    for (int32_t index = 0; index < 8; ++index) {
        gfx::FilterParams fresh(txFilterRegistry::GetParamDeclarations(index));
        // The default values of each filter equal the text of a FilterParams built freshly from
        // that filter's declarations.
        EXPECT_STREQ(txFilterRegistry::GetDefaultValues(index), fresh.ToText().c_str()) << index;
    }
}

TEST_F(FilterRegistryTest, UnregisteredIndexGivesNoFilterAndAnEmptyDefinition)
{
    txFilterRegistryRef ref;
    // Indexes outside 0..7 give no filter, no definition and an empty declaration text.
    for (int32_t index : {-1, 8, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(txFilterRegistry::CreateFilter(nullptr, index, -1), nullptr);
        EXPECT_EQ(txFilterRegistry::GetDefinition(index), nullptr);
        EXPECT_STREQ(txFilterRegistry::GetParamDeclarations(index), "");
    }
}

// ---- The 16-bit adapter ----

// Counts the rows its base hands on.
class CountingAdapter : public MphViewImageAccessor {
public:
    using MphViewImageAccessor::MphViewImageAccessor;
    // The adapter's base calls RowWritten for each row it hands on. Recording y shows which rows
    // went through it and in what order.
    void RowWritten(int32_t y) override { rows.push_back(y); }
    std::vector<int> rows;
};

TEST(MphViewImageAccessor, PresentsEightBitRowsAsSixteenBitAndBack)
{
    MemoryAccessor inner(4, 2, basalt::PixelFormatRgb24);
    const int levels[4] = {0, 1, 128, 255};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            inner.Set(x, 0, c, levels[x]);
    MphViewImageAccessor adapter(&inner);
    // The adapter presents a 16-bit-per-channel format over the 24-bit inner accessor.
    EXPECT_TRUE(adapter.GetPixelFormat() == basalt::PixelFormat(basalt::PixelFormatRgb48));
    EXPECT_EQ(adapter.GetWidth(), 4);
    EXPECT_EQ(adapter.GetHeight(), 2);

    uint16_t wide[12] = {};
    adapter.ReadPixels(0, 0, 4, wide, nullptr);
    // Each 8-bit level reads back as level x 257, for example 128 reads as 32896.
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(wide[x * 3 + c], levels[x] * 257) << x;

    // Back into the eight-bit row below: the nearest level of each sample.
    const uint16_t written[6] = {65535, 65535, 65535, 0x12FF, 0x1200, 0x00FF};
    // Two pixels are written from x=1 on row 1. In the second pixel, 0x12FF (4863) is about 18.9 x
    // 257, so it narrows to 0x13. 0x1200 (4608) is about 17.9 x 257, so it narrows to 0x12. 0x00FF
    // is about 0.99 x 257, so it narrows to 1.
    adapter.WritePixels(1, 1, 2, written, nullptr);
    EXPECT_EQ(inner.Get(1, 1, 0), 255);
    EXPECT_EQ(inner.Get(2, 1, 0), 0x13);
    EXPECT_EQ(inner.Get(2, 1, 1), 0x12);
    EXPECT_EQ(inner.Get(2, 1, 2), 1);
    // Only row 1 is reported as written to the inner accessor.
    EXPECT_EQ(inner.WrittenRows(), std::vector<int>{1});
}

TEST(MphViewImageAccessor, SixteenBitRowsPassUnchanged)
{
    MemoryAccessor inner(3, 1);
    MphViewImageAccessor adapter(&inner);
    const uint16_t row[9] = {1, 2, 3, 40000, 50000, 60000, 65535, 0, 7};
    // The nine samples fill three pixels of three 16-bit channels each, and the adapter passes
    // them through unchanged.
    adapter.WritePixels(0, 0, 3, row, nullptr);
    uint16_t back[9] = {};
    adapter.ReadPixels(0, 0, 3, back, nullptr);
    EXPECT_EQ(std::memcmp(row, back, sizeof row), 0);
}

TEST(MphViewImageAccessor, NoiseIsThePostProcessPattern)
{
    // The post-process with no sharpening passes rows on with its noise;
    // the adapter must lay down the same noise at the same place.
    struct Case {
        int x, y, width;
        double noise;
    };
    // Each case sets the row's origin, its width and the noise amount. The cases include origins
    // away from zero, so that the noise must match by position and not only by order.
    const Case cases[] = {{0, 0, 16, 0.2}, {3, 5, 40, 0.2}, {7, 2, 9, 1.0}, {0, 9, 5, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y);
        std::vector<uint16_t> row(static_cast<size_t>(c.width) * 3);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint16_t>(20000 + (i * 2719) % 20000);

        // The target is made just large enough to hold the row at x, y.
        MemoryAccessor viaPostProcess(c.x + c.width, c.y + 1);
        UnsharpMaskPostProcess postProcess(&viaPostProcess);
        postProcess.SetNoise(c.noise);
        postProcess.Prepare({c.x, c.y, c.width, 1}, viaPostProcess.GetPixelFormat());
        // Set up with noise only, the post-process reports itself inactive, so it passes the row
        // on with its noise. This is the path the adapter must reproduce.
        ASSERT_FALSE(postProcess.IsActive());
        postProcess.ProcessLine(c.y, c.width, row.data());

        MemoryAccessor viaAdapter(c.x + c.width, c.y + 1);
        MphViewImageAccessor adapter(&viaAdapter);
        // The adapter is given the amplitude that the post-process derived from SetNoise, so both
        // sides apply noise of the same strength.
        adapter.SetNoise(true, postProcess.GetNoiseAmplitude());
        adapter.WritePixels(c.x, c.y, c.width, row.data(), nullptr);

        // Whole buffers are compared, so the noise must land at the same pixels and not just match
        // in amount.
        EXPECT_EQ(viaAdapter.Data(), viaPostProcess.Data());
        int changed = 0;
        for (int x = 0; x < c.width; ++x)
            changed += viaAdapter.Get(c.x + x, c.y, 0) != row[static_cast<size_t>(x) * 3];
        // More than half of the first-channel samples must differ from the input, which shows that
        // the equality above is not just two untouched copies.
        EXPECT_GT(changed, c.width / 2) << "noise was added";
    }
}

TEST(MphViewImageAccessor, RowsGoThroughThePostProcessWhenThereIsOne)
{
    MemoryAccessor inner(5, 4);
    MemoryAccessor postProcessTarget(5, 4);
    UnsharpMaskPostProcess postProcess(&postProcessTarget);
    postProcess.Prepare({0, 0, 5, 4}, postProcessTarget.GetPixelFormat());
    CountingAdapter adapter(&inner);
    // With a post-process set, rows go to the post-process's target instead of the inner accessor.
    // The adapter still reports every row through RowWritten.
    adapter.SetPostProcess(&postProcess);
    std::vector<uint16_t> row(15, 1000);
    for (int y = 0; y < 4; ++y)
        adapter.WritePixels(0, y, 5, row.data(), nullptr);
    EXPECT_TRUE(inner.WrittenRows().empty());
    EXPECT_EQ(postProcessTarget.WrittenRows(), (std::vector<int>{0, 1, 2, 3}));
    // A flat row of 1000 comes out of the post-process unchanged, even at the far corner.
    EXPECT_EQ(postProcessTarget.Get(4, 3, 2), 1000);
    EXPECT_EQ(adapter.rows, (std::vector<int>{0, 1, 2, 3}));
}

// ---- Manager and host of a processing run ----

struct StopFlag {
    bool stop = false;
    int asked = 0;
};

bool AskStopFlag(ResizeBase* run)
{
    // The tests pass a StopFlag disguised as a ResizeBase pointer. The manager only hands that
    // pointer to the installed query, so casting it back here recovers the flag. Each call is
    // counted.
    auto* flag = reinterpret_cast<StopFlag*>(run);
    ++flag->asked;
    return flag->stop;
}

class RunObjectsTest : public FilterRegistryTest {
protected:
    void TearDown() override
    {
        // The abort query is global, so it is cleared before the registry check to avoid leaking
        // into later tests.
        SetResizeAbortQuery(nullptr);
        FilterRegistryTest::TearDown();
    }
};

TEST_F(RunObjectsTest, ManagerAsksTheRunAndLatchesTheAbort)
{
    SetResizeAbortQuery(AskStopFlag);
    StopFlag flag;
    txFilterManager manager(nullptr, reinterpret_cast<ResizeBase*>(&flag));
    EXPECT_FALSE(manager.CheckAbort());
    EXPECT_FALSE(manager.WasAborted());
    flag.stop = true;
    EXPECT_TRUE(manager.CheckAbort());
    EXPECT_TRUE(manager.WasAborted());
    flag.stop = false;
    EXPECT_FALSE(manager.CheckAbort());
    // Once an abort has been seen, WasAborted stays true. CheckAbort still asks the query on every
    // call, which the count of 3 confirms.
    EXPECT_TRUE(manager.WasAborted()) << "the latch stays";
    EXPECT_EQ(flag.asked, 3);
}

TEST_F(RunObjectsTest, ManagerKeepsTheLastProgress)
{
    txFilterManager manager(nullptr, nullptr);
    double fraction = -1;
    int32_t row = -1;
    // Before any progress is reported, the fraction and the row both read as zero.
    manager.GetProgress(&fraction, &row);
    EXPECT_EQ(fraction, 0.0);
    EXPECT_EQ(row, 0);
    manager.OnProgress(17, 0.25);
    manager.OnProgress(33, 0.5);
    // Either output pointer may be null. Only the latest OnProgress call is kept: row 33 at 0.5.
    manager.GetProgress(&fraction, nullptr);
    manager.GetProgress(nullptr, &row);
    EXPECT_EQ(fraction, 0.5);
    EXPECT_EQ(row, 33);
}

TEST_F(RunObjectsTest, ManagerMakesFiltersOfTheRegistry)
{
    txFilterRegistryRef ref;
    MemoryAccessor input(4, 4);
    txFilterManager manager(&ref, nullptr);
    FilterHost host(&manager, &input);
    for (int32_t index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(manager.GetFilterDefinition(index), txFilterRegistry::GetDefinition(index));
        // Each filter is created for thread index 2 and bound to the given host, then released
        // under the same index.
        gfx::GfxFilter* filter = manager.CreateFilter(&host, index, 2);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetThreadIndex(), 2);
        EXPECT_EQ(filter->GetHost(), &host);
        manager.ReleaseFilter(index, filter);
    }
    // An index past the registry gives no filter. Releasing a null filter under such an index is
    // accepted.
    EXPECT_EQ(manager.CreateFilter(&host, 8, -1), nullptr);
    EXPECT_EQ(manager.GetFilterDefinition(-1), nullptr);
    manager.ReleaseFilter(8, nullptr);
}

TEST_F(RunObjectsTest, HostRegistersWithItsManagerAndHandsOutItsInput)
{
    txFilterRegistryRef ref;
    MemoryAccessor input(4, 4);
    txFilterManager manager(&ref, nullptr);
    EXPECT_EQ(manager.GetHost(), nullptr);
    {
        // A host registers itself with its manager when constructed, and unregisters when
        // destroyed, as the null host after this block shows.
        FilterHost host(&manager, &input);
        EXPECT_EQ(manager.GetHost(), &host);
        EXPECT_FALSE(host.GetLineDelivery());
        // The host hands back its input and has no output.
        EXPECT_EQ(host.GetInput(0, -1), &input);
        EXPECT_EQ(host.GetOutput(0, -1), nullptr);
        // The manager's abort and progress reach the host's filters.
        manager.SetThreadCount(0);
        EXPECT_FALSE(host.IsAborted());
        // A host's progress report goes to its manager, which then reads row 3 at 0.75.
        host.ReportProgress(0, 3, 0.75f);
        double fraction = 0;
        int32_t row = 0;
        manager.GetProgress(&fraction, &row);
        EXPECT_EQ(row, 3);
        EXPECT_EQ(fraction, 0.75);
    }
    EXPECT_EQ(manager.GetHost(), nullptr);
}

TEST_F(RunObjectsTest, HostDefinitionComesFromTheRegistryEntry)
{
    txFilterRegistryRef ref;
    MemoryAccessor input(4, 4);
    txFilterManager manager(&ref, nullptr);
    FilterHost host(&manager, &input);
    // Index 1 gives the definition with id 0xA005, whose parameters include "sharpness".
    txFilterRegistry::SetHostDefinition(&host, 1);
    ASSERT_NE(host.GetDefinition(), nullptr);
    EXPECT_EQ(host.GetDefinition()->GetId(), 0xA005);
    EXPECT_GE(host.GetParams().FindParam("sharpness"), 0);
    for (int32_t index : {-1, 8}) {
        // An index outside the registry clears the parameters and leaves either no definition or
        // one with id 0.
        txFilterRegistry::SetHostDefinition(&host, index);
        EXPECT_EQ(host.GetParams().GetCount(), 0) << index;
        EXPECT_TRUE(host.GetDefinition() == nullptr || host.GetDefinition()->GetId() == 0) << index;
    }
}

// A 24-bit BMP of width x 2 pixels, written out by hand.
std::vector<uint8_t> SmallBmp(int width)
{
    // BMP rows are padded to a multiple of four bytes. For a width of 5, the 15 bytes of pixels
    // pad to 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    // The 14-byte file header and 40-byte info header come before two padded rows. For a width of
    // 5, that gives 54 + 32 = 86 bytes.
    const int size = 54 + rowBytes * 2;
    std::vector<uint8_t> b(static_cast<size_t>(size), 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    // These fields set the pixel data offset, the info header size, the width, a height of 2, one
    // plane, 24 bits per pixel and the size of the pixel data, all little-endian.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, 2);
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<uint32_t>(rowBytes * 2));
    for (size_t i = 54; i < b.size(); ++i)
        b[i] = 200;
    return b;
}

TEST_F(RunObjectsTest, HostDecodesImagesHeldInMemory)
{
    // The codecs must be registered for decoding to work. They are removed at the end of the test
    // so other tests start without them.
    InitializeEngine();
    MemoryAccessor input(4, 4);
    txFilterManager manager(nullptr, nullptr);
    FilterHost host(&manager, &input);
    const std::vector<uint8_t> bmp = SmallBmp(5);
    // The caller owns the decoded image.
    std::unique_ptr<basalt::IxaImage> image(host.DecodeImage(bmp.data(), static_cast<int32_t>(bmp.size())));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_EQ(image->GetHeight(), 2);
    const char garbage[] = "not an image at all";
    // Unreadable data, a zero length and a null pointer all give no image.
    EXPECT_EQ(host.DecodeImage(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(host.DecodeImage(bmp.data(), 0), nullptr);
    EXPECT_EQ(host.DecodeImage(nullptr, 10), nullptr);
    codec::UnregisterAllCodecs();
}

// ---- Run set-up of the library-based methods ----

// A library-based method whose run is the nearest-neighbour scaler of the
// registry, single- or multi-threaded, and that records what it saw.
class ProbeMethod : public FilterGfxFilter {
public:
    void InitSettingsAndPresets() override {}
    uint32_t GetCode() const override { return MethodCode("test"); }
    Filter* NewInstance() const override { return new ProbeMethod; }
    wxString GetDisplayName() const override { return "Probe"; }
    wxString GetKey() const override { return "probe"; }

    void RunGfx(gfx::ImageAccessor* source, const basalt::RectF& sourceRect, gfx::ImageAccessor* destination,
                const basalt::Rect& destRect, int32_t firstRow, int32_t endRow) override
    {
        ++calls;
        this->firstRow = firstRow;
        this->endRow = endRow;
        txFilterManager* manager = GetManager();
        threadCount = manager->GetThreadCount();
        lineBudget = manager->GetLineBudget();
        registryReferences = txFilterRegistry::GetReferenceCount();
        // In progress mode, the method reports row 5 at one half and reads the method's own
        // progress while the manager is still running. It then returns without rendering.
        if (reportProgress) {
            manager->OnProgress(5, 0.5);
            progressInside = GetProgress();
            completedInside = GetCompletedPart();
            return;
        }
        FilterHost host(manager, source);
        // Otherwise, the host takes registry entry 0, the nearest-neighbour scaler, and maps the
        // source rectangle onto the destination rectangle.
        txFilterRegistry::SetHostDefinition(&host, 0);
        gfx::SetScalerGeometry(host.GetParams(), destRect.x, destRect.y, destRect.width, destRect.height,
                               sourceRect.x, sourceRect.y, sourceRect.width, sourceRect.height);
        // Only rows firstRow to endRow are rendered, across the destination's full width.
        manager->Run(0, *destination, {0, firstRow, destination->GetWidth(), endRow - firstRow});
    }

    bool reportProgress = false;
    int calls = 0;
    int32_t firstRow = -1;
    int32_t endRow = -1;
    int32_t threadCount = 0;
    int32_t lineBudget = 0;
    int32_t registryReferences = 0;
    float progressInside = -1;
    float completedInside = -1;
};

class MethodRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        commontest::EnsureToolkit();
        // Methods are created only when none are registered, and the preview cache must exist for
        // the tests that use it.
        if (Filter::GetMethodCount() == 0)
            CreateResizeMethods(nullptr);
        ASSERT_NE(Filter::GetPreviewCache(), nullptr);
        // Channel 1 holds 1000 x (y+1) + x, so every source pixel differs and a wrong row or
        // column shows in the output.
        m_source.Fill(0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                m_source.Set(x, y, 1, 1000 * (y + 1) + x);
    }
    void TearDown() override
    {
        SetResizeAbortQuery(nullptr);
        // A setting of -1 puts the worker count back to one thread per processor, as the
        // worker-count test shows.
        txFilterRegistry::SetWorkerThreadCount(-1);
        Filter::UnregisterAll();
        EXPECT_EQ(txFilterRegistry::GetReferenceCount(), 0);
    }
    // A 20 x 20 enlargement of the source.
    void Enlarge(ProbeMethod& method, MemoryAccessor& out, ResizeBase* run, bool useCache, int32_t key)
    {
        // Scales the whole 10 x 10 source to 20 x 20, with the given run, cache flag and cache
        // key.
        method.Resample(&m_source, {0, 0, 10, 10}, &out, {0, 0, 20, 20}, run, useCache, key);
    }

    MemoryAccessor m_source{10, 10};
};

TEST_F(MethodRunTest, PreviewWhoseRowsAreAllCachedNeverCreatesAManager)
{
    MemoryAccessor first(20, 20);
    ProbeMethod method;
    Enlarge(method, first, nullptr, true, 77);
    ASSERT_EQ(method.calls, 1);

    // A complete run leaves all rows it reported; store them all to be sure.
    Filter::GetPreviewCache()->Store(&first, {0, 0, 20, 20}, 77);
    MemoryAccessor second(20, 20);
    // With all twenty rows cached under the same key, RunGfx is not called again and no manager is
    // created. The output still matches the first render.
    Enlarge(method, second, nullptr, true, 77);
    EXPECT_EQ(method.calls, 1);
    EXPECT_FALSE(method.DidLastRunCreateManager());
    EXPECT_EQ(second.Data(), first.Data());
}

TEST_F(MethodRunTest, PartlyCachedPreviewRendersTheRestOnly)
{
    MemoryAccessor full(20, 20);
    ProbeMethod method;
    Enlarge(method, full, nullptr, false, 0);
    // Only rows 0 to 6 of the full render are cached under key 78.
    Filter::GetPreviewCache()->Store(&full, {0, 0, 20, 7}, 78);

    MemoryAccessor out(20, 20);
    Enlarge(method, out, nullptr, true, 78);
    EXPECT_TRUE(method.DidLastRunCreateManager());
    // The run starts at the first row the cache lacks and ends at the last row.
    EXPECT_EQ(method.firstRow, 7);
    EXPECT_EQ(method.endRow, 20);
    EXPECT_EQ(out.Data(), full.Data());
    // Rows 0-6 from the cache, then the rendered ones.
    std::vector<int> rows = out.WrittenRows();
    ASSERT_EQ(rows.size(), 20u);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(rows[static_cast<size_t>(y)], y);
}

TEST_F(MethodRunTest, WithoutTheCacheNothingIsLookedUpOrStored)
{
    MemoryAccessor out(20, 20);
    // An entry under key 79 exists but is not used. The run starts at row 0 and stores nothing, so
    // the cache still holds only one entry.
    Filter::GetPreviewCache()->Store(&out, {0, 0, 20, 20}, 79);
    ProbeMethod method;
    Enlarge(method, out, nullptr, false, 79);
    EXPECT_EQ(method.calls, 1);
    EXPECT_EQ(method.firstRow, 0);
    EXPECT_EQ(Filter::GetPreviewCache()->GetCount(), 1);
}

TEST_F(MethodRunTest, AbortedRunStoresItsFinishedRowsInTheCache)
{
    // A single worker keeps row completion in order, so the stop can be counted exactly.
    txFilterRegistry::SetWorkerThreadCount(1);
    SetResizeAbortQuery(StopWhenEnoughRows);
    for (size_t stopAt : {2u, 8u, 19u}) {
        SCOPED_TRACE(stopAt);
        MemoryAccessor out(20, 20);
        StopAfterRows stop{&out, stopAt};
        ProbeMethod method;
        const int32_t key = 80 + static_cast<int32_t>(stopAt);
        Enlarge(method, out, reinterpret_cast<ResizeBase*>(&stop), true, key);
        // The run stops after exactly stopAt rows have been written.
        EXPECT_EQ(out.WrittenRows().size(), stopAt);

        // The progress row is reported before each row is made: it may
        // trail the rows written by the one in hand.
        MemoryAccessor cached(20, 20);
        // Lookup returns how many rows were cached under the key.
        const int32_t rows = Filter::GetPreviewCache()->Lookup(&cached, {0, 0}, key);
        EXPECT_GE(rows, static_cast<int32_t>(stopAt) - 1);
        EXPECT_LE(rows, static_cast<int32_t>(stopAt));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(cached.Get(x, y, 1), out.Get(x, y, 1)) << x << "," << y;
    }
}

TEST_F(MethodRunTest, ManagerGetsTheWorkerCountAndTheLargeLineBudget)
{
    const int32_t processors = basalt::IxaThread::GetCPUCount();
    const struct {
        int32_t setting, threads;
    } cases[] = {{1, 1}, {3, 3}, {0, 0}, {-1, processors}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        txFilterRegistry::SetWorkerThreadCount(c.setting);
        MemoryAccessor out(20, 20);
        ProbeMethod method;
        Enlarge(method, out, nullptr, false, 0);
        EXPECT_EQ(method.threadCount, c.threads);
        // Every setting gets the same line budget of 0x10000000.
        EXPECT_EQ(method.lineBudget, 0x10000000);
        EXPECT_GE(method.registryReferences, 1) << "the registry exists during the run";
        EXPECT_EQ(out.WrittenRows().size(), 20u);
    }
    // Once the runs end, the method has released its reference and the registry is empty.
    EXPECT_EQ(txFilterRegistry::GetFilterCount(), 0) << "and is freed with the last reference";
}

TEST_F(MethodRunTest, ProgressReadsTheRunningManagerOnly)
{
    ProbeMethod method;
    method.reportProgress = true;
    // With no run in progress, both readings are zero.
    EXPECT_EQ(method.GetProgress(), 0.0f);
    EXPECT_EQ(method.GetCompletedPart(), 0.0f);

    MemoryAccessor full(20, 20);
    // Rows 0 to 4 are cached under key 90, so the run renders only the remaining fifteen rows.
    Filter::GetPreviewCache()->Store(&full, {0, 0, 20, 5}, 90);
    MemoryAccessor out(20, 20);
    Enlarge(method, out, nullptr, true, 90);
    EXPECT_EQ(method.progressInside, 0.5f);
    // Five rows from the cache and five reported, of twenty.
    EXPECT_EQ(method.completedInside, 0.5f);
    // After the run, its manager is gone and both readings are zero again.
    EXPECT_EQ(method.GetProgress(), 0.0f);
    EXPECT_EQ(method.GetCompletedPart(), 0.0f);
}

TEST_F(MethodRunTest, ProgressIsReadableFromAnotherThreadWhileRunsComeAndGo)
{
    ProbeMethod method;
    std::atomic<bool> done{false};
    // Polls progress from another thread while runs with one and four workers create and drop
    // their managers. Every reading must stay between 0 and 1.
    std::thread timer([&] {
        while (!done) {
            const float p = method.GetProgress();
            const float c = method.GetCompletedPart();
            EXPECT_TRUE(p >= 0.0f && p <= 1.0f) << p;
            EXPECT_TRUE(c >= 0.0f && c <= 1.0f) << c;
        }
    });
    for (int threads : {1, 4, 1, 4}) {
        txFilterRegistry::SetWorkerThreadCount(threads);
        MemoryAccessor out(20, 20);
        Enlarge(method, out, nullptr, false, 0);
    }
    done = true;
    timer.join();
}

// ---- Start-up ----

TEST(EngineStartup, RegistersTheCodecsOnceInTheirOrder)
{
    // Starting from an empty codec registry makes the expected order and count exact.
    codec::UnregisterAllCodecs();
    InitializeEngine();
    const std::vector<std::string> extensions = {"tif", "png", "jpg", "bmp", "tga", "gif"};
    // Six file formats are registered, plus one hidden in-memory format.
    ASSERT_EQ(codec::GetCodecCount(), extensions.size() + 1);
    for (size_t i = 0; i < extensions.size(); ++i) {
        // Each extension finds the codec at its registration index.
        EXPECT_EQ(codec::FindCodecByExtension(extensions[i].c_str()), codec::GetCodec(i)) << extensions[i];
    }
    EXPECT_TRUE(codec::GetCodec(extensions.size())->IsHidden()) << "the in-memory format comes last";
    EXPECT_TRUE(codec::AreExtendedPixelFormatsEnabled());
    // A second start-up adds no codecs.
    InitializeEngine();
    EXPECT_EQ(codec::GetCodecCount(), extensions.size() + 1);
    codec::UnregisterAllCodecs();
}

TEST(EngineStartup, KeepsACodecRegisteredBefore)
{
    codec::UnregisterAllCodecs();
    // A JPEG codec registered before start-up stays the one found for "jpg", and the total count
    // is still seven.
    codec::RegisterCodec(codec::CreateJpgCodec);
    codec::FormatCodec* early = codec::GetCodec(0);
    InitializeEngine();
    EXPECT_EQ(codec::GetCodecCount(), 7u);
    EXPECT_EQ(codec::FindCodecByExtension("jpg"), early);
    codec::UnregisterAllCodecs();
}

}  // namespace

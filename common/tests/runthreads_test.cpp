// The thread-count preference of a run (preview or save) reaches the
// methods that compute rows on their own workers: the classic kernels, with
// and without unsharp masking, and Lattix.

#include <dirent.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "common/filtergeneralinterpolation.h"
#include "common/filterlattix.h"
#include "common/interfaceservices.h"
#include "common/methodtables.h"
#include "common/resizebase.h"
#include "common/resizesavebase.h"
#include "common/resizethreads.h"
#include "support/memoryaccessor.h"
#include "support/testphoto.h"

namespace {

int ThreadsOfThisProcess()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// Notes the most threads alive while rows are written: the method's workers
// are alive then.
class CountingAccessor : public MemoryAccessor {
public:
    using MemoryAccessor::MemoryAccessor;
    // Samples the thread count on every written row and keeps the highest, so method workers that
    // start and end within one Resample call are still seen.
    void WritePixels(int32_t x, int32_t y, int32_t count, const void* src, gfx::GfxFilter* f) override
    {
        m_most = std::max(m_most, ThreadsOfThisProcess());
        MemoryAccessor::WritePixels(x, y, count, src, f);
    }
    int Most() const { return m_most; }

private:
    int m_most = 0;
};

// The smallest run that is not a save: enough for GetResizeThreadCount to take the preview
// preference, with no output file and no preview cache.
class PreviewRun : public ResizeBase {
public:
    bool UsesPreviewCache() const override { return false; }

protected:
    void DoProcessCleanUp() override {}
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }
};

// Replaces the kernel method's settings: row 0 switches unsharp masking on or off, and rows 1 and
// 2 get 1 and 2.5 whichever way it is set.
void SetKernelUnsharp(Filter& method, bool on)
{
    method.DeleteValues();
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[0], on ? 1 : 0, on ? 1.0f : 0.0f));
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[1], 1, 1.0f));
    method.AddValue(new txMethodSettingValue(&kKernelSettingRows[2], 1, 2.5f));
}

// Gives all eight Lattix rows a value; only the first is passed 0, not 1, as its second argument.
void SetLattixDefaults(Filter& method)
{
    method.DeleteValues();
    const float values[8] = {0, 1, 2.5f, 1, 0, 50, 40, 0};
    for (int i = 0; i < 8; ++i)
        method.AddValue(new txMethodSettingValue(&kLattixSettingRows[i], i == 0 ? 0 : 1, values[i]));
}

struct MethodCase {
    const char* name;
    std::function<std::unique_ptr<Filter>()> make;
    int pools;  // sets of workers alive at once (the resampler's, unsharp masking's)
};

// Turns a method type and a settings function into a factory, so each case resamples with a
// freshly made, freshly set method.
template <typename Method>
std::function<std::unique_ptr<Filter>()> Make(void (*settings)(Filter&))
{
    return [settings] {
        std::unique_ptr<Filter> method = std::make_unique<Method>();
        settings(*method);
        return method;
    };
}

void Plain(Filter& method) { SetKernelUnsharp(method, false); }
void Sharpened(Filter& method) { SetKernelUnsharp(method, true); }

const MethodCase kMethods[] = {
    {"Lanczos", Make<FilterLanczos>(Plain), 1},
    {"Lanczos sharpened", Make<FilterLanczos>(Sharpened), 2},
    {"Bilinear", Make<FilterBilinear>(Plain), 1},
    {"Lattix", Make<FilterLattix>(SetLattixDefaults), 1},
};

TEST(RunThreads, ThePreferenceOfTheRunReachesEveryMethod)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        const char* what;
        ProcessingPreferences preferences;  // preview threads, save threads, priorities
        bool saveRun;
        int threads;
    };
    // Preview runs read the first preference field and save runs the second. "preview, one thread"
    // sets save threads to 5 to show that the save value does not leak in. A save count of 0 is
    // expected to mean one thread per core.
    const Case cases[] = {
        {"preview, one thread", {1, 5, 1, 1}, false, 1},
        {"preview, three threads", {3, 1, 1, 1}, false, 3},
        {"save, two threads", {1, 2, 1, 1}, true, 2},
        {"save, automatic", {1, 0, 1, 1}, true, cores},
    };
    auto photo = LoadTestPhoto(40, 30);
    for (const Case& c : cases) {
        SetProcessingPreferences(c.preferences);
        std::unique_ptr<ResizeBase> run;
        if (c.saveRun)
            run = std::make_unique<ResizeSaveBase>(false);
        else
            run = std::make_unique<PreviewRun>();
        EXPECT_EQ(GetResizeThreadCount(run.get()), c.threads) << c.what;
        for (const MethodCase& m : kMethods) {
            auto method = m.make();
            // Enough rows that every worker gets some.
            const int rows = 16 * c.threads + 16;
            CountingAccessor out(90, rows);
            // Threads alive before the call are the baseline. Each pool is expected to add threads
            // − 1 workers, because the calling thread does its own share. For example, Lanczos
            // sharpened with three threads gives 2 × (3 − 1) = 4 extra.
            const int before = ThreadsOfThisProcess();
            method->Resample(photo.get(), {0, 0, 40, 30}, &out, {0, 0, 90, rows}, run.get(), false, 0);
            EXPECT_EQ(out.Most() - before, m.pools * (c.threads - 1)) << c.what << ", " << m.name;
        }
    }
    // Restores the default preferences, so later tests do not inherit the last case's automatic
    // save count.
    SetProcessingPreferences({});
}

TEST(RunThreads, WithoutARunTheDefaultCountApplies)
{
    // With no run there is no preference to read, so the count falls back to the core count, never
    // below 1.
    EXPECT_EQ(GetResizeThreadCount(nullptr),
              static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace

#pragma once
// The host of a multi-threaded run: it gives every worker thread its own
// read accessors over the shared inputs and forwards abort and progress to
// the manager. Thread index -1 (a filter running alone) gets the inputs
// themselves.

#include <cstdint>
#include <vector>

#include "basalt/ptrlist.h"
#include "basalt/threadlock.h"
#include "gfxlib/filterhost.h"

namespace gfx {

class MultiHelperReadAccessor;
class MultiThreadGfxFilterManager;

class MultiThreadGfxFilterHost : public GfxFilterHost {
public:
    explicit MultiThreadGfxFilterHost(MultiThreadGfxFilterManager* manager, const char* descriptor = nullptr);
    ~MultiThreadGfxFilterHost() override;

    // Around each multi-threaded run: n empty tables of each kind, and
    // their deletion with every accessor in them.
    void CreateThreadAccessors(int32_t n);
    void FreeThreadAccessors();

    ImageAccessor* GetInputAccessor(int32_t input, int32_t threadIndex) override;
    ImageAccessor* GetResourceImage(const char* name, int32_t width, int32_t height,
                                    int32_t threadIndex = -1) override;
    ImageAccessor* AcquireSharedImage(const void* data, int32_t width, int32_t height, int32_t size,
                                      int32_t threadIndex = -1) override;
    void ReleaseSharedImage(ImageAccessor* accessor, int32_t threadIndex = -1) override;
    bool IsAborted() override;
    void ReportProgress(int32_t progressIndex, int32_t row, float fraction) override;
    void FilterFinished(int32_t progressIndex) override;

    MultiThreadGfxFilterManager* GetManager() const { return m_manager; }
    int32_t GetWorkerCount() const { return m_workerCount; }

protected:
    MultiThreadGfxFilterManager* m_manager;

private:
    // The worker's read accessor over a shared image, made on first use.
    ImageAccessor* ThreadSharedAccessor(ImageAccessor* shared, int32_t threadIndex);

    std::vector<basalt::DynList<MultiHelperReadAccessor>> m_inputs;
    std::vector<basalt::DynList<MultiHelperReadAccessor>> m_sharedImages;
    int32_t m_workerCount = 0;
    basalt::IxaThreadLock* m_inputLock = nullptr;  // "mtgfh::i"
};

}  // namespace gfx

// The multi-threaded host: per-thread read accessors, and abort and
// progress forwarded to the manager.

#include "gfxlib/multithreadhost.h"

#include "gfxlib/multithreadmanager.h"
#include "gfxlib/sharedaccessor.h"

namespace gfx {

// The host keeps the manager pointer without owning it. The destructor only clears the pointer,
// and IsAborted, ReportProgress and FilterFinished all check it for null before forwarding.
MultiThreadGfxFilterHost::MultiThreadGfxFilterHost(MultiThreadGfxFilterManager* manager, const char* descriptor)
    : GfxFilterHost(descriptor), m_manager(manager)
{
}

MultiThreadGfxFilterHost::~MultiThreadGfxFilterHost()
{
    // Frees every worker's wrappers and the input lock, so a host dropped in the middle of a run
    // leaves no per-thread accessors behind.
    FreeThreadAccessors();
    m_manager = nullptr;
}

void MultiThreadGfxFilterHost::CreateThreadAccessors(int32_t n)
{
    // Any tables left from an earlier run are freed first, so each call starts from empty tables
    // and a new lock.
    FreeThreadAccessors();
    // A negative count is treated as zero workers, so every thread index then takes the unwrapped
    // path in the accessor methods.
    m_workerCount = n < 0 ? 0 : n;
    m_inputs.resize(static_cast<size_t>(m_workerCount));
    m_sharedImages.resize(static_cast<size_t>(m_workerCount));
    // GetInputAccessor locks this for any in-range thread index, so this method must run before
    // workers ask for inputs.
    m_inputLock = new basalt::IxaThreadLock("mtgfh::i");
}

void MultiThreadGfxFilterHost::FreeThreadAccessors()
{
    for (auto& table : m_inputs)
        table.DeleteAll();
    for (auto& table : m_sharedImages)
        table.DeleteAll();
    m_inputs.clear();
    m_sharedImages.clear();
    // With the count back at zero, later calls with any thread index bypass the tables and the
    // deleted lock.
    m_workerCount = 0;
    delete m_inputLock;
    m_inputLock = nullptr;
}

ImageAccessor* MultiThreadGfxFilterHost::GetInputAccessor(int32_t input, int32_t threadIndex)
{
    // An out-of-range thread index (for example -1 in a single-threaded run) or a negative input
    // gets the host's own accessor, unwrapped and uncached.
    if (threadIndex < 0 || threadIndex >= m_workerCount || input < 0)
        return GetInput(input, threadIndex);
    basalt::DynList<MultiHelperReadAccessor>& table = m_inputs[static_cast<size_t>(threadIndex)];
    const auto i = static_cast<uint64_t>(input);
    // Fast path without the lock: this worker already holds a wrapper for this input.
    if (i < table.Count() && table[i])
        return table[i];
    // The host's own inputs may not be safe to ask from several threads.
    m_inputLock->Lock();
    // Pads the table with nulls so that Set at index i is in range. For example, input 2 on an
    // empty table adds three nulls.
    while (table.Count() <= i)
        table.Add(nullptr);
    ImageAccessor* target = GetInput(input, threadIndex);
    // When the host has no such input, the slot stays null, so null is returned and the next call
    // tries again.
    if (target)
        table.Set(i, new MultiHelperReadAccessor(target, m_manager));
    m_inputLock->Unlock();
    return table[i];
}

// Per-thread accessors over shared images are found by the image they
// stand for: the positions in the process-wide image list move when an
// image is released.
ImageAccessor* MultiThreadGfxFilterHost::ThreadSharedAccessor(ImageAccessor* shared, int32_t threadIndex)
{
    if (!shared)
        return nullptr;
    // Outside a worker, the caller gets a fresh wrapper that it owns. ReleaseSharedImage deletes
    // it for the same out-of-range index.
    if (threadIndex < 0 || threadIndex >= m_workerCount)
        return new MultiHelperReadAccessor(shared, m_manager);
    basalt::DynList<MultiHelperReadAccessor>& table = m_sharedImages[static_cast<size_t>(threadIndex)];
    // Linear search by target, so each worker holds at most one wrapper per shared image.
    for (uint64_t i = 0; i < table.Count(); ++i) {
        if (table[i] && table[i]->GetTarget() == shared)
            return table[i];
    }
    auto* accessor = new MultiHelperReadAccessor(shared, m_manager);
    table.Add(accessor);
    return accessor;
}

ImageAccessor* MultiThreadGfxFilterHost::GetResourceImage(const char* name, int32_t width, int32_t height,
                                                          int32_t threadIndex)
{
    return ThreadSharedAccessor(GetResourceImageEntry(name, width, height, nullptr), threadIndex);
}

ImageAccessor* MultiThreadGfxFilterHost::AcquireSharedImage(const void* data, int32_t width, int32_t height,
                                                            int32_t size, int32_t threadIndex)
{
    return ThreadSharedAccessor(AcquireSharedImageEntry(data, width, height, size, nullptr), threadIndex);
}

void MultiThreadGfxFilterHost::ReleaseSharedImage(ImageAccessor* accessor, int32_t threadIndex)
{
    // Only wrappers made by this host are counted down. Any other accessor is ignored, and its
    // count is left as it is.
    auto* helper = dynamic_cast<MultiHelperReadAccessor*>(accessor);
    if (!helper)
        return;
    const bool deleted = ReleaseSharedImageCount(helper->GetTarget(), 1);
    if (threadIndex < 0 || threadIndex >= m_workerCount) {
        // The caller owned this one; it is of no use once released.
        delete helper;
        return;
    }
    // While the image still lives, the worker's wrapper stays cached, so a later acquire on the
    // same thread reuses it.
    if (!deleted)
        return;
    basalt::DynList<MultiHelperReadAccessor>& table = m_sharedImages[static_cast<size_t>(threadIndex)];
    const int64_t i = table.Find(helper);
    if (i >= 0)
        table.DeleteAt(static_cast<uint64_t>(i));
}

bool MultiThreadGfxFilterHost::IsAborted()
{
    // Without a manager, the run is never reported as aborted.
    return m_manager && m_manager->IsAborted();
}

void MultiThreadGfxFilterHost::ReportProgress(int32_t progressIndex, int32_t row, float fraction)
{
    if (m_manager)
        m_manager->ReportProgress(progressIndex, row, static_cast<double>(fraction));
}

void MultiThreadGfxFilterHost::FilterFinished(int32_t progressIndex)
{
    if (m_manager)
        m_manager->FilterFinished(progressIndex);
}

}  // namespace gfx

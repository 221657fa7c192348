// The worker of a multi-threaded run.

#include "basalt/stopwatch.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/multithreadmanager.h"

namespace gfx {

GfxFilterThread::GfxFilterThread(int32_t index, GfxFilter* filter, GfxFilterHost* host, ImageAccessor* dest,
                                 MultiThreadGfxFilterManager* manager)
    : m_filter(filter), m_host(host), m_manager(manager), m_dest(dest), m_index(index)
{
}

void GfxFilterThread::Run()
{
    basalt::ElapsedTimer watch;
    // Work items are pulled until the manager has none left or the host is aborted. A null filter
    // skips the loop entirely, but the thread is still marked done.
    while (m_filter && !m_host->IsAborted()) {
        FilterWorkItem* item = m_manager->NextWorkItem(m_index);
        if (!item)
            break;
        // Empty rectangles are not processed and add no time or pixels, but they are still deleted
        // because each item the manager hands out belongs to this thread.
        if (item->rect.width > 0 && item->rect.height > 0) {
            m_filter->SetProgressIndex(item->partIndex);
            watch.Start(0);
            m_filter->ProcessRegion(*m_dest, item->rect);
            m_milliseconds += static_cast<uint32_t>(watch.TimeMs());
            m_pixels += item->rect.width * item->rect.height;
        }
        delete item;
    }
    // This runs after every exit from the loop, including an abort.
    m_manager->MarkThreadDone(m_index);
}

}  // namespace gfx

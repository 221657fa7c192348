/*
 * Adapts the multi-threaded manager to one in-memory run. The host hands out the single input, and
 * the manager makes filters from the factory with their thread index and deletes them on release.
 */
#include "memoryrun.h"

namespace gfx::bench {

MemoryRunHost::MemoryRunHost(MultiThreadGfxFilterManager* manager, const char* descriptor, ImageAccessor* input)
    : MultiThreadGfxFilterHost(manager, descriptor), m_input(input)
{
}

ImageAccessor* MemoryRunHost::GetInput(int32_t input, int32_t)
{
    return input == 0 ? m_input : nullptr;
}

// The host receives the manager while the manager is still being constructed.
MemoryRunManager::MemoryRunManager(const char* descriptor, GfxFilterFactory factory, ImageAccessor* input)
    : m_definition(descriptor), m_factory(factory), m_host(this, descriptor, input)
{
}

GfxFilter* MemoryRunManager::CreateFilter(GfxFilterHost* host, int32_t, int32_t threadIndex)
{
    return m_factory(host, threadIndex);
}

void MemoryRunManager::ReleaseFilter(int32_t, GfxFilter* filter)
{
    delete filter;
}

MemoryRunImages::MemoryRunImages(basalt::IxaImage& source, int destWidth, int destHeight)
    : dest(basalt::IxaImage::New(destWidth, destHeight, source.GetFormat())),
      input(&source, 0),
      output(dest.get(), 0)
{
}

}  // namespace gfx::bench

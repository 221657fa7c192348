#pragma once
// One filter run over an in-memory image through the multi-threaded
// manager, as the engine runs it, but with nothing to abort it and nobody
// watching its progress. Free of the benchmark library, so that tools which
// run the filters once can use it too.

#include <memory>

#include "basalt/geometry.h"
#include "basalt/image.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/multithreadmanager.h"

namespace gfx::bench {

class MemoryRunHost : public MultiThreadGfxFilterHost {
public:
    MemoryRunHost(MultiThreadGfxFilterManager* manager, const char* descriptor, ImageAccessor* input);
    ImageAccessor* GetInput(int32_t input, int32_t) override;

private:
    ImageAccessor* m_input;
};

// Runs filter index 0, made by the given factory, with the given descriptor.
class MemoryRunManager : public MultiThreadGfxFilterManager {
public:
    MemoryRunManager(const char* descriptor, GfxFilterFactory factory, ImageAccessor* input);

    MultiThreadGfxFilterHost* GetHost() override { return &m_host; }
    GfxFilter* CreateFilter(GfxFilterHost* host, int32_t, int32_t threadIndex) override;
    const FilterDefinition* GetFilterDefinition(int32_t) override { return &m_definition; }
    void ReleaseFilter(int32_t, GfxFilter* filter) override;
    bool CheckAbort() override { return false; }
    void OnProgress(int32_t, double) override {}

    FilterParams& Params() { return m_host.GetParams(); }

private:
    FilterDefinition m_definition;
    GfxFilterFactory m_factory;
    MemoryRunHost m_host;
};

// A source and a new destination of the source's pixel format, with the
// accessors a run reads and writes through.
struct MemoryRunImages {
    MemoryRunImages(basalt::IxaImage& source, int destWidth, int destHeight);

    // The whole destination.
    basalt::Rect DestRect() const { return basalt::Rect(0, 0, dest->GetWidth(), dest->GetHeight()); }

    std::unique_ptr<basalt::IxaImage> dest;
    IxaImageAccessor input;
    IxaImageAccessor output;
};

}  // namespace gfx::bench

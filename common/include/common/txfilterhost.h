#pragma once
// The engine's side of the processing library: a reference-counted registry
// of the library filters the engine runs (descriptor, factory and parsed
// definition per entry), and the process-wide worker-thread count that every
// processing run's manager is given.

#include <cstdint>

namespace gfx {
class FilterDefinition;
class GfxFilter;
class GfxFilterHost;
}

class txFilterRegistry {
public:
    // Registry entries in registration order.
    enum Entry : int32_t {
        kNearestNeighbour = 0,
        kLattixXL = 1,
        kAdaptiveScaling = 2,
        kDownSampler = 3,
        kLattixMax = 4,
        kFilmGrain = 5,
        kDummy = 6,
        kReduceJpegArtifacts = 7,
    };

    // The first reference registers the eight filters; the last release
    // frees them.
    static void AddReference();
    static void ReleaseReference();
    static int32_t GetReferenceCount();
    static int32_t GetFilterCount();

    // Null for an index that is not registered.
    static gfx::GfxFilter* CreateFilter(gfx::GfxFilterHost* host, int32_t index, int32_t threadIndex);
    static const gfx::FilterDefinition* GetDefinition(int32_t index);
    // The host's definition from that entry ("" for an unregistered index).
    static void SetHostDefinition(gfx::GfxFilterHost* host, int32_t index);
    // First entry whose definition has that id, else -1.
    static int32_t IndexOfId(int32_t id);
    // Slots allocated per parallel array (0 while nothing is registered).
    static int32_t GetCapacity();
    // The entry's parameter declarations and its default values as
    // name=value lines ("" for an unregistered index).
    static const char* GetParamDeclarations(int32_t index);
    static const char* GetDefaultValues(int32_t index);

    // Worker threads per processing run; -1: one per processor.
    static void SetWorkerThreadCount(int32_t count);
    static int32_t GetWorkerThreadCount();
};

// Holds one registry reference for its lifetime.
class txFilterRegistryRef {
public:
    txFilterRegistryRef() { txFilterRegistry::AddReference(); }
    ~txFilterRegistryRef() { txFilterRegistry::ReleaseReference(); }
    txFilterRegistryRef(const txFilterRegistryRef&) = delete;
    txFilterRegistryRef& operator=(const txFilterRegistryRef&) = delete;
};

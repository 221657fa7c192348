// The registry of partitioners that filters bring along, keyed by filter id.

#include <vector>

#include "gfxlib/partitioner.h"

namespace gfx {

namespace {

struct Registration {
    int32_t filterId;
    CustomPartitionerFactory factory;
};

// Filled at start-up before threads exist, read by runs afterwards.
std::vector<Registration>& Registry()
{
    static std::vector<Registration> registry;
    return registry;
}

}  // namespace

void RegisterCustomPartitioner(int32_t filterId, CustomPartitionerFactory factory)
{
    if (factory)
        Registry().push_back({filterId, factory});
}

Partitioner* CreateCustomPartitioner(int32_t filterId, MultiThreadGfxFilterManager* manager, int32_t threadCount,
                                     int32_t bandLines)
{
    for (const Registration& r : Registry()) {
        if (r.filterId != filterId)
            continue;
        Partitioner* partitioner = r.factory(filterId, manager, threadCount, bandLines);
        if (partitioner && !partitioner->IsValid()) {
            delete partitioner;
            partitioner = nullptr;
        }
        return partitioner;
    }
    return nullptr;
}

}  // namespace gfx

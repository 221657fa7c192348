#include "handles.h"

#include <cstdlib>

namespace tarvexplugin {

namespace {

// The platform has no system handle memory, so the fallback keeps the same
// shape: a handle points at a master pointer that points at the block.
Handle NewHandle(int32_t size)
{
    if (size < 0)
        return nullptr;
    auto* master = static_cast<char**>(std::malloc(sizeof(char*)));
    if (!master)
        return nullptr;
    *master = static_cast<char*>(std::calloc(1, size > 0 ? static_cast<size_t>(size) : 1));
    if (!*master) {
        std::free(master);
        return nullptr;
    }
    return master;
}

Ptr HLock(Handle handle)
{
    return handle ? reinterpret_cast<Ptr>(*handle) : nullptr;
}

void DisposeHandle(Handle handle)
{
    if (!handle)
        return;
    std::free(*handle);
    std::free(handle);
}

}  // namespace

bool HasHostHandleProcs(const HandleProcs* procs)
{
    return procs && procs->handleProcsVersion == 1 && procs->numHandleProcs > 7 && procs->newProc &&
           procs->disposeProc && procs->getSizeProc && procs->setSizeProc;
}

Handle HostNewHandle(const HandleProcs* procs, int32_t size)
{
    return HasHostHandleProcs(procs) ? procs->newProc(size) : NewHandle(size);
}

Ptr HostLockHandle(const HandleProcs* procs, Handle handle, bool moveHigh)
{
    if (HasHostHandleProcs(procs))
        return procs->lockProc ? procs->lockProc(handle, moveHigh ? 1 : 0) : nullptr;
    return HLock(handle);
}

void HostDisposeHandle(const HandleProcs* procs, Handle handle)
{
    if (HasHostHandleProcs(procs))
        procs->disposeProc(handle);
    else
        DisposeHandle(handle);
}

}  // namespace tarvexplugin

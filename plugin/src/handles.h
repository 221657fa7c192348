// Host handles: through the host's handle procedures when it offers a usable
// set, otherwise through the platform's own handle memory.
#pragma once

#include "filterhost.h"

namespace tarvexplugin {

bool HasHostHandleProcs(const HandleProcs* procs);
Handle HostNewHandle(const HandleProcs* procs, int32_t size);
Ptr HostLockHandle(const HandleProcs* procs, Handle handle, bool moveHigh);
void HostDisposeHandle(const HandleProcs* procs, Handle handle);

}  // namespace tarvexplugin

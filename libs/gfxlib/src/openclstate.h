#pragma once
// Process-wide state shared by the OpenCL layer's sources.

#include "basalt/threadlock.h"
#include "gfxlib/openclcontext.h"

namespace gfx {

// Every OpenCL call and the handle count.
basalt::IxaThreadLock& CallLock();
// The device tables; may be held while the call lock is taken, never the
// reverse.
basalt::IxaThreadLock& DeviceTableLock();
const OpenCLApi& Api();
// Under the device-table lock.
void ResetDeviceTables();

// Asks the platform count in a child process. Returns false when the child
// crashed (or hung), true otherwise.
bool PlatformQuerySurvives();

}  // namespace gfx

#pragma once
// How a resampler asks its run whether to stop. The resize runs install
// their answer once; before that, and for a null run, nothing stops.
// Resamplers ask only from the thread that called Resample.

class ResizeBase;

using ResizeAbortQuery = bool (*)(ResizeBase* run);

void SetResizeAbortQuery(ResizeAbortQuery query);
bool IsResizeAborted(ResizeBase* run);

// Called by ResizeBase::Abort before it waits for the run's thread, on the
// aborting thread: whatever keeps a run's thread waiting for the main thread
// (a question to the user) must let it go here, or the wait never ends.
using ResizeAbortHook = void (*)();
void SetResizeAbortHook(ResizeAbortHook hook);
void RunResizeAbortHook();

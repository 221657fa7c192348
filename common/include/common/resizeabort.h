#pragma once
// How a resampler asks its run whether to stop. The resize runs install
// their answer once; before that, and for a null run, nothing stops.
// Resamplers ask only from the thread that called Resample.

class ResizeBase;

using ResizeAbortQuery = bool (*)(ResizeBase* run);

void SetResizeAbortQuery(ResizeAbortQuery query);
bool IsResizeAborted(ResizeBase* run);

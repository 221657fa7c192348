// The colour engine: the current ICC profile of the image being processed,
// the cached colour transform, and their clean-up. Every use of the colour
// management library is serialised by the lock "globalLcmsLock".
#pragma once

#include <cstddef>
#include <cstdint>

namespace basalt {

// Makes the ICC data the current profile (a copy is kept; null or size 0
// means none) and drops the cached transform. Returns true when the profile
// differs from the previous call's (pointer, size or content).
bool SetIccProfile(const void* data, size_t size);

// Silences the colour management library's error reports.
void SetLcmsErrorsIgnored();

// Frees the cached transform and the profiles (at exit; safe to call again).
void ReleaseColorEngine();

// Number of colour transforms built so far (for tests and diagnostics).
uint64_t GetColorTransformBuildCount();

}  // namespace basalt

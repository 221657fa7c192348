#pragma once
// LanczosTable: Lanczos-3 weights in 7-bit fixed point (128 = 1.0) at steps
// of 1/256 pixel. One table serves every scaler of the process; it is
// filled once, before the first worker reads it, and never changes again.

#include <cstdint>

namespace gfx {

class LanczosTable {
public:
    static constexpr int32_t kSize = 768;  // distances 0 ... 3 - 1/256

    // Fills the table on the first call, under the lock "xl::g"; later
    // calls return at once.
    static void Build();
    static bool IsBuilt();

    // Entry i (i >= 0); every index from kSize on is 0.
    static int32_t At(int32_t i) { return i < kSize ? s_entries[i] : 0; }
    // The weight for a distance d (sign ignored): entry floor(256 |d| + 0.5).
    static int32_t Weight(double d);

private:
    static int32_t s_entries[kSize];
};

}  // namespace gfx

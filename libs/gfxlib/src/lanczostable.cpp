// The process-wide Lanczos-3 table.

#include "gfxlib/lanczostable.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "basalt/threadlock.h"

namespace gfx {

namespace {

basalt::IxaThreadLock& TableLock()
{
    // A function-local static, so the lock exists at first use whatever the order of static
    // initialisation.
    static basalt::IxaThreadLock lock("xl::g");
    return lock;
}

// Built during static initialisation, before any thread exists.
[[maybe_unused]] const basalt::IxaThreadLock& s_tableLockAtStart = TableLock();

std::atomic<bool> s_built{false};

double Lanczos3(double t)
{
    // Near 0 the quotient is 0/0; its limit there is 1.
    if (t < 0.000001)
        return 1.0;
    const double a = std::numbers::pi * t;
    const double b = a / 3.0;
    return std::sin(a) * std::sin(b) / (a * b);
}

}  // namespace

int32_t LanczosTable::s_entries[LanczosTable::kSize];

void LanczosTable::Build()
{
    // The acquire load shows a finished table without the lock; the second test under the lock
    // stops two threads from both building it.
    if (s_built.load(std::memory_order_acquire))
        return;
    basalt::IxaThreadLock& lock = TableLock();
    lock.Lock(__LINE__, __FILE__);
    if (!s_built.load(std::memory_order_relaxed)) {
        // Weights are scaled so distance 0 gives 128, and entry i holds distance i / 256. Example:
        // i = 128, t = 0.5, sin(pi/2) sin(pi/6) / (pi²/12) = 6/pi² ≈ 0.608, so 77.8 rounds to 78.
        s_entries[0] = 128;
        for (int32_t i = 1; i < kSize; ++i)
            s_entries[i] = static_cast<int32_t>(std::floor(128.0 * Lanczos3(i / 256.0) + 0.5));
        s_built.store(true, std::memory_order_release);
    }
    lock.Unlock();
}

bool LanczosTable::IsBuilt()
{
    return s_built.load(std::memory_order_acquire);
}

int32_t LanczosTable::Weight(double d)
{
    // Rounds |d| to the nearest 1/256: d = 0.5 and d = -0.5 both give index 128.
    const double index = std::floor(256.0 * std::fabs(d) + 0.5);
    // Also refuses NaN.
    if (!(index < kSize))
        return 0;
    return s_entries[static_cast<int32_t>(index)];
}

}  // namespace gfx

// LattixMaxPartitioner: the first strip of the destination for the thread
// that may drive the OpenCL device, sized so that the device and the
// processor threads finish together, the rest shared among the others; on
// the processor alone, blocks.

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "basalt/threadlock.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/lattixmax.h"
#include "gfxlib/multithreadhost.h"
#include "gfxlib/multithreadmanager.h"

namespace gfx {

using basalt::Rect;

namespace {

struct ThreadRecords {
    LattixMaxThreadRecord device;
    LattixMaxThreadRecord processor;
};

ThreadRecords g_records;

basalt::IxaThreadLock& StatsLock()
{
    static basalt::IxaThreadLock lock;
    return lock;
}
// Built at start-up, before any worker exists.
[[maybe_unused]] const basalt::IxaThreadLock& s_statsLockAtStart = StatsLock();

// A width in pixels from a real product, truncated; out of range is
// clamped, not a conversion of a value int cannot hold.
int32_t TruncateWidth(double width)
{
    if (!(width > 0.0))
        return 0;
    if (width >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(width);
}

// The run's device widths, per source pixel times the enlargement; 0 when
// the run does not enlarge by 1.5 or more.
int32_t DeviceWidth(int32_t perSourceWidth, int32_t scaleClass, double sourceWidth, double destWidth)
{
    if (scaleClass == 0)
        return 0;
    // The product can pass 32 bits for the largest widths the parameter
    // allows.
    const int64_t numerator = static_cast<int64_t>(perSourceWidth) * 2 * scaleClass;
    return TruncateWidth(static_cast<double>(numerator) / (2.0 * scaleClass * sourceWidth) * destWidth);
}

}  // namespace

LattixMaxPartitioner::LattixMaxPartitioner(int32_t threadCount, int32_t gpuWidth, int32_t gpuStep, double speedRatio)
    : m_speedRatio(speedRatio),
      m_maxParts(std::max(threadCount, 1)),
      m_gpuWidth(gpuWidth),
      m_gpuStep(gpuStep),
      m_starts(static_cast<size_t>(m_maxParts), 0)
{
}

LattixMaxPartitioner::~LattixMaxPartitioner() = default;

Partitioner* LattixMaxPartitioner::Create(int32_t, MultiThreadGfxFilterManager* manager, int32_t threadCount,
                                          int32_t)
{
    MultiThreadGfxFilterHost* host = manager ? manager->GetHost() : nullptr;
    if (!host)
        return nullptr;
    const FilterParams& params = host->GetParams();
    const double sourceWidth = params.GetDoubleByName("sourceWidth");
    const double destWidth = params.GetDoubleByName("destWidth");
    int32_t scaleClass = 0;
    if (sourceWidth > 0.0 && std::isfinite(sourceWidth)) {
        const double f = destWidth / sourceWidth;
        scaleClass = f < 1.5 ? 0 : (f < 3.5 ? 1 : 2);
    }
    const bool device = params.GetIntByName("Type") != 0;
    // On the processor alone, the network's runs are shared out in blocks:
    // full-height strips finish far apart, since flat parts of a photo skip
    // the network.
    if (!device && scaleClass != 0)
        return new PartitionerBalancedBlocks(kProcessorBlockRows, threadCount, kProcessorPartsPerThread);
    int32_t gpuWidth = 0;
    int32_t gpuStep = 0;
    if (device) {
        gpuWidth = DeviceWidth(params.GetIntByName("OCLNeuralMinimalWidth"), scaleClass, sourceWidth, destWidth);
        gpuStep = DeviceWidth(params.GetIntByName("OCLNeuralChunkSize"), scaleClass, sourceWidth, destWidth);
    }
    return new LattixMaxPartitioner(threadCount, gpuWidth, gpuStep, params.GetDoubleByName("OCLSpeedRatio"));
}

bool LattixMaxPartitioner::IsValid()
{
    return m_gpuWidth != 0;
}

// Grows the device strip while the estimated finishing time of the run,
// the slower of the device strip and one processor strip, still falls.
int64_t LattixMaxPartitioner::ChooseGpuWidth(int64_t width) const
{
    const int64_t threads = m_maxParts;
    const int64_t spread = int64_t{kMinimalProcessorWidth} * (threads - 1);
    const int64_t step = m_gpuStep;
    double previous = static_cast<double>(width);
    int64_t accepted = 0;
    // With a positive ratio the estimate rises again at the latest one step
    // after the strip covers the whole width, so the bound changes nothing
    // but ends the search for a ratio that is not a number.
    for (int64_t f = m_gpuWidth; f <= width + 2 * step; f += step) {
        const int64_t rest = std::max<int64_t>(0, width - f);
        int64_t parts = spread < rest ? threads : rest / kMinimalProcessorWidth + 1;
        if (width - f > 0 && parts <= 1)
            parts = 2;
        const double device = static_cast<double>(f) / m_speedRatio;
        const double estimate =
            parts == 1 ? device : std::max(device, static_cast<double>(rest) / static_cast<double>(parts - 1));
        if (estimate > previous)
            break;
        previous = estimate;
        ++accepted;
        // A step of 0 never grows the strip: the first width is the only one.
        if (step <= 0)
            break;
    }
    return m_gpuWidth + std::max<int64_t>(0, accepted - 1) * step;
}

int32_t LattixMaxPartitioner::Begin()
{
    const int64_t width = m_total.width;
    m_started = true;
    m_current = 0;
    std::fill(m_starts.begin(), m_starts.end(), 0);
    // One thread, or not even the smallest device strip fits: one part.
    if (m_maxParts <= 1 || width < m_gpuWidth) {
        m_partCount = 1;
        return m_partCount;
    }
    const int64_t chosen = ChooseGpuWidth(width);
    int64_t parts = 1;
    if (width >= chosen) {
        const int64_t rest = width - chosen;
        parts = int64_t{kMinimalProcessorWidth} * (m_maxParts - 1) < rest ? m_maxParts
                                                                         : rest / kMinimalProcessorWidth + 1;
        parts = std::clamp<int64_t>(parts, 2, m_maxParts);
    }
    m_partCount = static_cast<int32_t>(parts);
    // Part 0 is a little narrower than the width chosen for the device, but
    // never of negative width: a chosen width under the margin leaves it
    // empty.
    const int64_t device = std::max<int64_t>(chosen - kDeviceMargin, 0);
    for (int64_t j = 1; j < parts; ++j)
        m_starts[static_cast<size_t>(j)] = static_cast<int32_t>(device + (width - device) * (j - 1) / (parts - 1));
    return m_partCount;
}

bool LattixMaxPartitioner::Next(int32_t workerIndex)
{
    if (!m_started || workerIndex < 0 || workerIndex >= m_partCount)
        return false;
    if (m_starts[static_cast<size_t>(workerIndex)] < 0)
        return false;
    m_current = workerIndex;
    return true;
}

Rect LattixMaxPartitioner::GetCurrentRect()
{
    if (!m_started || m_current < 0 || m_current >= m_partCount)
        return Rect(0, 0, 0, 0);
    int32_t& start = m_starts[static_cast<size_t>(m_current)];
    if (start >= 0)
        start = -start - 1;
    return GetPartRect(m_current);
}

int32_t LattixMaxPartitioner::GetCurrentIndex()
{
    return m_current;
}

int32_t LattixMaxPartitioner::PartStart(int32_t index) const
{
    const int32_t start = m_starts[static_cast<size_t>(index)];
    return start < 0 ? -start - 1 : start;
}

Rect LattixMaxPartitioner::GetPartRect(int32_t index)
{
    if (!m_started || index < 0 || index >= m_partCount)
        return Rect(0, 0, 0, 0);
    const int32_t start = PartStart(index);
    const int32_t end = index < m_partCount - 1 ? PartStart(index + 1) : m_total.width;
    return Rect(m_total.x + start, m_total.y, end - start, m_total.height);
}

void LattixMaxPartitioner::ReportThreadStats(int32_t workerIndex, uint32_t milliseconds, int32_t pixels)
{
    basalt::IxaThreadLock& lock = StatsLock();
    lock.Lock();
    LattixMaxThreadRecord& record = workerIndex == 0 ? g_records.device : g_records.processor;
    if (pixels > record.pixels) {
        record.pixels = pixels;
        record.milliseconds = milliseconds;
    }
    lock.Unlock();
}

LattixMaxThreadRecord GetLattixMaxThreadRecord(bool device)
{
    basalt::IxaThreadLock& lock = StatsLock();
    lock.Lock();
    const LattixMaxThreadRecord record = device ? g_records.device : g_records.processor;
    lock.Unlock();
    return record;
}

void RegisterLattixMaxPartitioner()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterCustomPartitioner(LattixMax::kId, &LattixMaxPartitioner::Create); });
}

}  // namespace gfx

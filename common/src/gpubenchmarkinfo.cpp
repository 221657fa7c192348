/*
 * Holds per-device GPU benchmark results and reads and writes them in the common configuration,
 * under an escaped group per device. A record has overall values plus, for each of six scale
 * classes, a speed ratio and two width limits. Setters mark the record changed so that Save writes
 * it. Lookups map a scale to a class either exactly or by range, with optional linear
 * interpolation for ratios, and ratios are stored as integers in 1/65536 units. The main thread
 * owns the current record, and each set, take or explicit publish replaces an immutable copy that
 * threads fetch under a mutex.
 */
#include "common/gpubenchmarkinfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include <wx/fileconf.h>

#include "basalt/settings.h"
#include "common/filter.h"

// Scales are in ascending order, and ClassOf and the interpolation depend on that order.
const int32_t BenchmarkScaleClasses[6] = {151, 200, 349, 350, 400, 600};

namespace {

constexpr int kClassCount = static_cast<int>(std::size(BenchmarkScaleClasses));
// Load reads fields only from records saved with this layout number, and SaysNotTested also
// requires it.
constexpr int kLayoutVersion = 2;
constexpr float kRatioUnit = 65536.0f;

// Index of the class that is exactly scale; 0 when scale is not a class.
int ExactClass(int32_t scale)
{
    // A scale that is not in the table falls back to class 0, so setters given such a scale write
    // to class 0.
    for (int k = 0; k < kClassCount; ++k)
        if (BenchmarkScaleClasses[k] == scale)
            return k;
    return 0;
}

// The class scale falls in: one more for every class boundary below it.
int ClassOf(int32_t scale)
{
    // Counts the boundaries 200..600 that lie below scale: 151 gives 0, 200 gives 0, 201 gives 1,
    // 350 gives 2 and 601 gives 5.
    int k = 0;
    for (int i = 1; i < kClassCount; ++i)
        if (BenchmarkScaleClasses[i] < scale)
            ++k;
    return k;
}

int LookUp(int32_t scale, bool byClass)
{
    return byClass ? ClassOf(scale) : ExactClass(scale);
}

// Ratios are kept as integers in units of 1/65536. A ratio too large for
// that (a device measured against an almost idle processor) is kept as the
// largest value instead of overflowing.
int32_t RatioToStored(double ratio)
{
    // For example, a ratio of 1.5 becomes 98304, and NaN becomes 0.
    const float scaled = static_cast<float>(ratio) * kRatioUnit;
    if (std::isnan(scaled))
        return 0;
    // The limit is compared as a float, since INT32_MAX is not exactly representable as one; at
    // 2^31 or beyond, the cast would overflow.
    if (scaled >= 2147483648.0f)
        return INT32_MAX;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

double StoredToRatio(long stored)
{
    // Inverse of RatioToStored within float precision: 98304 gives 1.5.
    return static_cast<double>(static_cast<float>(stored) * (1.0f / kRatioUnit));
}

// Every setter marks the record changed, so that Save stores it.
template <class Field>
void Change(Field& field, Field value, bool& changed)
{
    field = value;
    changed = true;
}

// The record the main thread keeps and edits, and the copy of it that
// worker threads read. Threads hold their copy for as long as they need it;
// a record replaced or changed meanwhile never reaches them half made.
std::unique_ptr<GpuBenchmarkInfo> g_currentDevice;
std::mutex g_publishedLock;
std::shared_ptr<const GpuBenchmarkInfo> g_published;

void PublishCopy()
{
    // A null current record publishes null. The swap happens under the lock, and readers still
    // holding the previous copy keep it alive.
    std::shared_ptr<const GpuBenchmarkInfo> copy;
    if (g_currentDevice)
        copy = std::make_shared<const GpuBenchmarkInfo>(*g_currentDevice);
    std::shared_ptr<const GpuBenchmarkInfo> previous;
    {
        std::lock_guard<std::mutex> lock(g_publishedLock);
        previous = std::exchange(g_published, std::move(copy));
    }
    // The old copy goes outside the lock, here or with its last reader.
}

} // namespace

GpuBenchmarkInfo::GpuBenchmarkInfo(const wxString& deviceKey) : m_name(deviceKey)
{
    Load();
}

GpuBenchmarkInfo::~GpuBenchmarkInfo() = default;

wxString GpuBenchmarkInfo::GroupOf(const wxString& deviceKey)
{
    // Device names are free text: escaped, no key can reach another
    // device's record or leave "Benchmarks".
    wxString group = "/Benchmarks";
    // An empty key yields the bare "/Benchmarks" group.
    if (!deviceKey.empty())
        group << "/" << PresetNameToGroup(deviceKey);
    return group;
}

void GpuBenchmarkInfo::SetSupported(int32_t value) { Change(m_supported, value, m_changed); }

void GpuBenchmarkInfo::SetOptimalParallelism(int32_t value) { Change(m_optimalParallelism, value, m_changed); }

void GpuBenchmarkInfo::SetMinimalParallelism(int32_t value) { Change(m_minimalParallelism, value, m_changed); }

void GpuBenchmarkInfo::SetUse(bool value) { Change(m_use, value, m_changed); }

void GpuBenchmarkInfo::SetSpeedRatio(double value) { Change(m_speedRatio, value, m_changed); }

void GpuBenchmarkInfo::SetDriverError(bool value) { Change(m_driverError, value, m_changed); }

int32_t GpuBenchmarkInfo::GetOptimalLattixMaxWidth(int32_t scale, bool byClass) const
{
    // With byClass the range class is used. Otherwise only exact class scales match, and any other
    // scale reads class 0.
    return m_optimalWidths[LookUp(scale, byClass)];
}

int32_t GpuBenchmarkInfo::GetMinimalLattixMaxWidth(int32_t scale, bool byClass) const
{
    return m_minimalWidths[LookUp(scale, byClass)];
}

// Accepts exact class scales only; any other scale writes class 0.
void GpuBenchmarkInfo::SetOptimalLattixMaxWidth(int32_t scale, int32_t value)
{
    Change(m_optimalWidths[ExactClass(scale)], value, m_changed);
}

void GpuBenchmarkInfo::SetMinimalLattixMaxWidth(int32_t scale, int32_t value)
{
    Change(m_minimalWidths[ExactClass(scale)], value, m_changed);
}

float GpuBenchmarkInfo::GetSpeedRatioForScale(int32_t scale, bool interpolate) const
{
    if (!interpolate)
        return static_cast<float>(m_classRatios[ExactClass(scale)]);
    // Scales at or below the first class, or above the last, take that end class's ratio
    // unchanged.
    if (scale <= BenchmarkScaleClasses[0])
        return static_cast<float>(m_classRatios[0]);
    if (scale > BenchmarkScaleClasses[kClassCount - 1])
        return static_cast<float>(m_classRatios[kClassCount - 1]);
    // Finds the first class at or above the scale and interpolates from the class before it. For
    // scale 275, between 200 and 349, t = 75/149 ≈ 0.5, so the result lies about halfway between
    // those two ratios.
    int b = 1;
    while (BenchmarkScaleClasses[b] < scale)
        ++b;
    const int a = b - 1;
    const double t = static_cast<double>(scale - BenchmarkScaleClasses[a]) /
                     static_cast<double>(BenchmarkScaleClasses[b] - BenchmarkScaleClasses[a]);
    return static_cast<float>(m_classRatios[a] + t * (m_classRatios[b] - m_classRatios[a]));
}

void GpuBenchmarkInfo::SetSpeedRatioForScale(int32_t scale, double value)
{
    Change(m_classRatios[ExactClass(scale)], value, m_changed);
}

bool GpuBenchmarkInfo::IsComplete() const
{
    // Requires a support verdict, both parallelism values and an overall ratio that is not
    // negligible.
    if (m_supported == -1 || m_optimalParallelism == 0 || m_minimalParallelism == 0 || m_speedRatio < 0.00001)
        return false;
    // Per-class data is required only when NeedsClassWidths holds.
    if (!NeedsClassWidths())
        return true;
    for (int k = 0; k < kClassCount; ++k)
        if (m_classRatios[k] < 0.0001 || m_optimalWidths[k] == 0 || m_minimalWidths[k] == 0)
            return false;
    return true;
}

bool GpuBenchmarkInfo::NeedsClassWidths() const
{
    // Batches of 8 or fewer vectors leave the device idle most of the time.
    constexpr int32_t kSmallestUsefulParallelism = 8;
    // Only a device faster than the processor, with minimal parallelism above 8, needs per-class
    // widths.
    return m_speedRatio > 1.0 && m_minimalParallelism > kSmallestUsefulParallelism;
}

bool GpuBenchmarkInfo::SaysNotTested() const
{
    // True only for a record saved in this layout whose support was never determined. A record
    // from another layout, or one never saved, does not count.
    return m_configVersion == kLayoutVersion && m_supported == -1;
}

void GpuBenchmarkInfo::Reset()
{
    m_supported = -1;
    m_optimalParallelism = 0;
    m_minimalParallelism = 0;
    m_speedRatio = 0.0;
    std::fill(std::begin(m_classRatios), std::end(m_classRatios), 0.0);
    std::fill(std::begin(m_optimalWidths), std::end(m_optimalWidths), 0);
    std::fill(std::begin(m_minimalWidths), std::end(m_minimalWidths), 0);
    m_use = false;
    // A reset record must reach the settings, or the old measurement
    // would come back with the next Load.
    m_changed = true;
}

void GpuBenchmarkInfo::Save()
{
    // Unchanged records are not rewritten. When the configuration is missing, m_changed stays set,
    // so a later Save tries again.
    if (!m_changed)
        return;
    wxFileConfig* store = basalt::GetCommonConfig();
    if (!store)
        return;
    // Each field goes to its own key, and class fields carry the class scale as a suffix, for
    // example SpeedRatio_350.
    const wxString group = GetGroup() + "/";
    store->Write(group + "ConfigVersion", static_cast<long>(kLayoutVersion));
    store->Write(group + "Use", static_cast<long>(m_use ? 1 : 0));
    store->Write(group + "Supported", static_cast<long>(m_supported));
    store->Write(group + "OptimalParallelism", static_cast<long>(m_optimalParallelism));
    store->Write(group + "MinimalParallelism", static_cast<long>(m_minimalParallelism));
    store->Write(group + "SpeedRatio", static_cast<long>(RatioToStored(m_speedRatio)));
    for (int k = 0; k < kClassCount; ++k) {
        const int scale = BenchmarkScaleClasses[k];
        store->Write(group + wxString::Format("SpeedRatio_%d", scale),
                     static_cast<long>(RatioToStored(m_classRatios[k])));
        store->Write(group + wxString::Format("OptimalLattixMaxWidth_%d", scale),
                     static_cast<long>(m_optimalWidths[k]));
        store->Write(group + wxString::Format("MinimalLattixMaxWidth_%d", scale),
                     static_cast<long>(m_minimalWidths[k]));
    }
    store->Write(group + "DriverError", static_cast<long>(m_driverError ? 1 : 0));
    basalt::ReleaseCommonConfig();
    // After writing, the record counts as saved in the current layout and unchanged.
    m_configVersion = kLayoutVersion;
    m_changed = false;
}

void GpuBenchmarkInfo::StoreUse(bool use)
{
    // Writes only the Use key, immediately, and leaves m_changed alone. m_use is updated even when
    // no configuration is available.
    m_use = use;
    wxFileConfig* store = basalt::GetCommonConfig();
    if (!store)
        return;
    store->Write(GetGroup() + "/Use", static_cast<long>(m_use ? 1 : 0));
    basalt::ReleaseCommonConfig();
}

void GpuBenchmarkInfo::Load()
{
    wxFileConfig* store = basalt::GetCommonConfig();
    if (!store)
        return;
    const wxString group = GetGroup() + "/";
    auto read = [&](const wxString& key, long fallback) {
        long value = fallback;
        store->Read(group + key, &value, fallback);
        return value;
    };
    // Only a record in the current layout is read. Otherwise the fields keep their values and
    // m_configVersion holds the stored number, which is 0 when absent.
    m_configVersion = static_cast<int32_t>(read("ConfigVersion", 0));
    if (m_configVersion == kLayoutVersion) {
        // Missing keys take the fallbacks given here; Use defaults to on.
        m_use = read("Use", 1) != 0;
        m_supported = static_cast<int32_t>(read("Supported", -1));
        m_optimalParallelism = static_cast<int32_t>(read("OptimalParallelism", 0));
        m_minimalParallelism = static_cast<int32_t>(read("MinimalParallelism", 0));
        m_speedRatio = StoredToRatio(read("SpeedRatio", 0));
        double largest = 0.0;
        for (int k = 0; k < kClassCount; ++k) {
            const int scale = BenchmarkScaleClasses[k];
            m_classRatios[k] = StoredToRatio(read(wxString::Format("SpeedRatio_%d", scale), 0));
            m_optimalWidths[k] = static_cast<int32_t>(read(wxString::Format("OptimalLattixMaxWidth_%d", scale), 0));
            m_minimalWidths[k] = static_cast<int32_t>(read(wxString::Format("MinimalLattixMaxWidth_%d", scale), 0));
            largest = std::max(largest, m_classRatios[k]);
        }
        // Without an overall ratio the best class's stands for it.
        if (m_speedRatio < 0.001 && largest > m_speedRatio)
            m_speedRatio = largest;
        m_driverError = read("DriverError", 0) != 0;
    }
    basalt::ReleaseCommonConfig();
    // Also cleared when the layout did not match, so Save writes nothing until a setter or Reset
    // runs.
    m_changed = false;
}

GpuBenchmarkInfo* GetCurrentDeviceBenchmarkInfo()
{
    return g_currentDevice.get();
}

void SetCurrentDeviceBenchmarkInfo(std::unique_ptr<GpuBenchmarkInfo> info)
{
    // The main-thread pointer is replaced first, and then a copy of it is published for readers.
    g_currentDevice = std::move(info);
    PublishCopy();
}

std::unique_ptr<GpuBenchmarkInfo> TakeCurrentDeviceBenchmarkInfo()
{
    // Taking the record publishes null, so later snapshots are empty.
    std::unique_ptr<GpuBenchmarkInfo> taken = std::move(g_currentDevice);
    PublishCopy();
    return taken;
}

void PublishCurrentDeviceBenchmarkInfo()
{
    // Needed after the current record is edited in place, because the setters do not publish.
    PublishCopy();
}

std::shared_ptr<const GpuBenchmarkInfo> GetCurrentDeviceBenchmarkSnapshot()
{
    // The caller's copy stays valid and unchanged even if a newer one is published.
    std::lock_guard<std::mutex> lock(g_publishedLock);
    return g_published;
}

#pragma once
// What the GPU speed optimisation measured for an OpenCL device: whether it
// is supported and wanted, the batch sizes that pay off, and per enlargement
// class the processing widths and the speed ratio against the processor.
// Each device keeps its own record in the "Common" settings scope, in the
// group "Benchmarks/<device key>" (the key escaped so that it names exactly
// one group; the empty key addresses "Benchmarks" itself).

#include <cstdint>
#include <memory>

#include <wx/string.h>

// Percent of enlargement of the six classes.
extern const int32_t BenchmarkScaleClasses[6];

class GpuBenchmarkInfo {
public:
    // Loads the stored record of that device.
    explicit GpuBenchmarkInfo(const wxString& deviceKey);
    ~GpuBenchmarkInfo();

    int32_t GetSupported() const { return m_supported; }
    void SetSupported(int32_t value);
    int32_t GetOptimalParallelism() const { return m_optimalParallelism; }
    void SetOptimalParallelism(int32_t value);
    int32_t GetMinimalParallelism() const { return m_minimalParallelism; }
    void SetMinimalParallelism(int32_t value);
    bool GetUse() const { return m_use; }
    void SetUse(bool value);
    double GetSpeedRatio() const { return m_speedRatio; }
    void SetSpeedRatio(double value);
    bool GetDriverError() const { return m_driverError; }
    void SetDriverError(bool value);
    int32_t GetConfigVersion() const { return m_configVersion; }
    const wxString& GetDeviceKey() const { return m_name; }
    // The settings group the record lives in, "/Benchmarks[/<escaped key>]".
    wxString GetGroup() const { return GroupOf(m_name); }
    static wxString GroupOf(const wxString& deviceKey);

    // scale: percent of enlargement. byClass: the class the scale falls in
    // (up to 200 gives 151, above 200 up to 349 gives 200, ..., above 600
    // gives 600); else the exact class (the first when scale is not a class).
    int32_t GetOptimalLattixMaxWidth(int32_t scale, bool byClass) const;
    int32_t GetMinimalLattixMaxWidth(int32_t scale, bool byClass) const;
    // The exact class receives the value (the first when scale is not a class).
    void SetOptimalLattixMaxWidth(int32_t scale, int32_t value);
    void SetMinimalLattixMaxWidth(int32_t scale, int32_t value);
    // interpolate: linear between the neighbouring classes, the first and
    // last class's ratio outside them; else the exact class's ratio.
    float GetSpeedRatioForScale(int32_t scale, bool interpolate) const;
    void SetSpeedRatioForScale(int32_t scale, double value);

    // True when the record holds a finished measurement.
    bool IsComplete() const;
    // Whether the device is fast enough, at batches large enough, for a run
    // to measure the widths of every class. One rule for the run and for
    // IsComplete, so a run that skipped them is still a finished one.
    bool NeedsClassWidths() const;
    // A record of this layout that says no run has finished: all it can
    // hold is what cancelled runs measured, for the next run to go on from.
    bool SaysNotTested() const;
    bool IsChanged() const { return m_changed; }
    // Back to "not tested"; marks the record changed so that Save stores it.
    void Reset();
    // Writes the record when it changed.
    void Save();
    // Sets the use flag and writes that entry alone: the rest of the stored
    // record stays as it is, whatever it holds.
    void StoreUse(bool use);
    // Reads the record; one stored in another layout leaves the fields as
    // they are.
    void Load();

private:
    wxString m_name;
    int32_t m_optimalWidths[6] = {};
    int32_t m_minimalWidths[6] = {};
    double m_classRatios[6] = {};
    double m_speedRatio = 0.0;
    int32_t m_supported = -1;
    int32_t m_optimalParallelism = 0;
    int32_t m_minimalParallelism = 0;
    int32_t m_configVersion = 0;
    bool m_use = false;
    bool m_driverError = false;
    bool m_changed = false;
};

// The current OpenCL device's record, kept by the application (null when no
// record exists; Lattix Max then never uses OpenCL). Main thread only; not
// owned by the caller.
GpuBenchmarkInfo* GetCurrentDeviceBenchmarkInfo();
// Installs the current record; the previous one is deleted.
void SetCurrentDeviceBenchmarkInfo(std::unique_ptr<GpuBenchmarkInfo> info);
// Hands the current record to the caller (who may install it again later);
// none is current afterwards.
std::unique_ptr<GpuBenchmarkInfo> TakeCurrentDeviceBenchmarkInfo();
// After the current record was changed in place: lets the threads see the
// change. Setting, taking and this are the only moments they do.
void PublishCurrentDeviceBenchmarkInfo();
// For any thread: a copy of the current record as last installed or
// published, kept alive by the caller (null when none is current).
std::shared_ptr<const GpuBenchmarkInfo> GetCurrentDeviceBenchmarkSnapshot();

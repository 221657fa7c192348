#pragma once
// LattixMax (0xA002): enlarges or reduces through a chain of sub-filters
// chosen per run from the scale factors (artifact reduction, down-sampling,
// neural enlargement by powers of two, the edge-adaptive scaler, unsharp
// masking and film grain), and its partitioner, which gives the first strip
// of the destination to the thread that may drive the OpenCL device.

#include <cstdint>
#include <vector>

#include "basalt/geometry.h"
#include "gfxlib/combinedfilter.h"
#include "gfxlib/scalerfilter.h"
#include "gfxlib/partitioner.h"

namespace gfx {

class FilterParams;
class ReduceJpegArtifacts;

class LattixMax : public CombinedGfxFilter {
public:
    static const char* const kDescriptor;
    static constexpr int32_t kId = 0xA002;
    // Artifact stages a LattixMax creates; the process-wide limit may use fewer.
    static constexpr int32_t kArtifactStages = 5;

    LattixMax(GfxFilterHost* host, int32_t threadIndex);
    ~LattixMax() override;

    void Init() override;
    void BuildSubFilters() override;

    // The factory Init gives to the artifact stages.
    static GfxFilter* CreateArtifactStage(GfxFilterHost* host, int32_t threadIndex);

    // The stages, valid after Init (null before).
    ReduceJpegArtifacts* GetArtifactStage(int32_t i) const;
    GfxFilter* GetFirstDownSampler() const { return m_down1; }
    GfxFilter* GetSecondDownSampler() const { return m_down2; }
    GfxFilter* GetNeuralStage() const { return m_neural; }
    GfxFilter* GetScaler() const { return m_scaler; }
    GfxFilter* GetUnsharpMasking() const { return m_usm; }
    GfxFilter* GetFilmGrain() const { return m_grain; }
    GfxFilter* GetDummy() const { return m_dummy; }

private:
    // Which stages a run uses, from its scale factors and parameters.
    struct Plan : ScalerGeometry {
        double fx = 0.0;
        double fy = 0.0;
        int32_t px = 1;  // the neural stage's factor per axis
        int32_t py = 1;
        int32_t artifactStages = 0;
        double blur = 0.0;
        bool down1 = false;
        bool neural = false;
        bool overX = false;
        bool overY = false;
        bool down2 = false;
        bool scaler = false;
        bool usm = false;
        bool grain = false;
    };

    // False when the geometry cannot be scaled (empty or not finite).
    static bool ReadPlanGeometry(const FilterParams& params, Plan& plan);
    void SetStageParameters(const FilterParams& params, Plan& plan);
    void ChooseStages(const FilterParams& params, Plan& plan) const;
    void ConnectChain(const Plan& plan);
    void SetOffsets(const Plan& plan);
    void PlaceStages(const Plan& plan);
    void SizeIntermediates(const Plan& plan);
    // Sizes the stage's output to hold rect, then turns rect into what the
    // stage reads.
    void SizeAndStepBack(GfxFilter* stage, basalt::Rect& rect);

    std::vector<ReduceJpegArtifacts*> m_artifactStages;  // owned by the combined filter
    GfxFilter* m_down1 = nullptr;
    GfxFilter* m_down2 = nullptr;
    GfxFilter* m_neural = nullptr;
    GfxFilter* m_scaler = nullptr;
    GfxFilter* m_usm = nullptr;
    GfxFilter* m_grain = nullptr;
    GfxFilter* m_dummy = nullptr;
};

// Number of artifact stages a LattixMax may use (5 at start-up); set before
// any LattixMax exists.
void SetLattixMaxArtifactStageLimit(int32_t stages);
int32_t GetLattixMaxArtifactStageLimit();

// Vertical strips of full height: part 0, sized from the speed of the
// OpenCL device relative to one processor thread, for thread 0, which may
// drive the device; the rest shared evenly among the other threads. Thread
// i renders part i.
class LattixMaxPartitioner : public Partitioner {
public:
    static constexpr int32_t kMinimalProcessorWidth = 50;
    // How much narrower than the chosen device width part 0 is.
    static constexpr int32_t kDeviceMargin = 64;
    // Blocks of runs without the device: every block recomputes some rows
    // of the intermediate images above and below it, which shorter blocks
    // pay for in evaluations of the network.
    static constexpr int32_t kProcessorBlockRows = 128;
    static constexpr int32_t kProcessorPartsPerThread = 8;

    // gpuWidth: the smallest device strip; gpuStep: the step it grows by.
    LattixMaxPartitioner(int32_t threadCount, int32_t gpuWidth, int32_t gpuStep, double speedRatio);
    ~LattixMaxPartitioner() override;

    // The registry's factory: reads the run's parameters from the manager's
    // host. Without the device, an enlargement of 1.5 or more gets balanced
    // blocks; otherwise the result is not valid when the device is not
    // wanted or the run does not enlarge by 1.5 or more.
    static Partitioner* Create(int32_t filterId, MultiThreadGfxFilterManager* manager, int32_t threadCount,
                               int32_t bandLines);

    int32_t Begin() override;
    bool Next(int32_t workerIndex) override;
    basalt::Rect GetCurrentRect() override;
    int32_t GetCurrentIndex() override;
    basalt::Rect GetPartRect(int32_t index) override;
    bool IsValid() override;
    void ReportThreadStats(int32_t workerIndex, uint32_t milliseconds, int32_t pixels) override;

    int32_t GetGpuWidth() const { return m_gpuWidth; }
    int32_t GetGpuStep() const { return m_gpuStep; }
    double GetSpeedRatio() const { return m_speedRatio; }
    int32_t GetPartCount() const { return m_partCount; }

private:
    int64_t ChooseGpuWidth(int64_t width) const;
    int32_t PartStart(int32_t index) const;  // a handed-out mark read back

    bool m_started = false;
    int32_t m_current = 0;
    int32_t m_partCount = 0;
    double m_speedRatio;
    int32_t m_maxParts;
    int32_t m_gpuWidth;
    int32_t m_gpuStep;
    // Start column of each part relative to the total rectangle; a part
    // handed out holds -start - 1.
    std::vector<int32_t> m_starts;
};

// The largest pixel count one run's thread reported and the time it took:
// thread 0 (the device's) and the others.
struct LattixMaxThreadRecord {
    int32_t pixels = 0;
    uint32_t milliseconds = 0;
};
LattixMaxThreadRecord GetLattixMaxThreadRecord(bool device);

// Registers LattixMax's partitioner with the custom-partitioner registry;
// called once at start-up, before worker threads exist. Idempotent.
void RegisterLattixMaxPartitioner();

}  // namespace gfx

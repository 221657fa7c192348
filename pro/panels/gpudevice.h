#pragma once
// Which OpenCL devices the GPU speed optimisation and Lattix Max may use,
// and what the optimisation measures with. The program keeps to graphics
// devices; the switch lets a processor device (an OpenCL platform that runs
// on the CPU) stand in for one where no GPU exists.
#include <functional>
#include <memory>

class BenchmarkMeasurements;

// Also installs the matching device network for Lattix Max.
void SetProcessorDeviceAllowed(bool allowed);
bool IsProcessorDeviceAllowed();

// The measurements of one optimisation run: the real ones on the allowed
// devices, unless a maker was set (an empty one restores them).
using BenchmarkMeasurementsMaker = std::function<std::unique_ptr<BenchmarkMeasurements>()>;
void SetBenchmarkMeasurementsMaker(BenchmarkMeasurementsMaker maker);
std::unique_ptr<BenchmarkMeasurements> MakeBenchmarkMeasurements();

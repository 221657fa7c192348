#pragma once
// Which OpenCL devices the GPU speed optimisation and Lattix Max may use,
// and how long each network timing of the optimisation runs. The program
// keeps to graphics devices; the switch lets a processor device (an OpenCL
// platform that runs on the CPU) stand in for one where no GPU exists.

// Also installs the matching device network for Lattix Max.
void SetProcessorDeviceAllowed(bool allowed);
bool IsProcessorDeviceAllowed();

// Milliseconds per network timing; 0 restores the default.
void SetBenchmarkTimingMs(int milliseconds);
int GetBenchmarkTimingMs();

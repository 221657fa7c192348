#pragma once
// The engine's start-up work, called once by the application shell on the
// main thread before any resize run exists; later calls do nothing.

// Registers the codecs (TIFF, PNG, JPEG, BMP, TGA, GIF, then the in-memory
// format) and prepares the metadata library for worker threads, registers
// Lattix Max's partitioner and installs the OpenCL network factory of the
// neural enlargement.
void InitializeEngine();

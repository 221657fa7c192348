#pragma once
// When the GPU speed optimisation is offered, the texts of its wizard, and
// the program's current benchmark record (GetCurrentDeviceBenchmarkInfo),
// which is made here for the application's OpenCL device.
class wxString;
class wxWindow;

// Offers and runs the optimisation; true when the wizard ended with a
// result, false when it was not needed, declined or cancelled.
// reset: the device is measured again from scratch.
bool AskRunGpuOptimization(wxWindow* parent, bool showNotSupportedPage, bool reset);
// The start-up step: offers the optimisation when the machine has a usable
// OpenCL device whose record is not complete.
void RunStartupGpuOptimization(wxWindow* parent);
void ShowGpuNotSupportedMessage(wxWindow* parent);

// A usable device: an OpenCL platform and a device the optimisation may use.
bool HasUsableOpenCLDevice();

// The wizard's texts, translated and filled in.
wxString GpuNotSupportedText();
wxString GpuQuestionText();
wxString GpuPreparationText();
wxString GpuRunningText();

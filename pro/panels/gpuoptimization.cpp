/*
 * Supplies the wizard's texts and runs the GPU speed optimisation for the current OpenCL device.
 * CurrentRecord creates the shared benchmark record for the device key on first use.
 * AskRunGpuOptimization runs the wizard with an OCLBenchmarkTask that writes into that record,
 * then publishes it. RunStartupGpuOptimization starts each launch with a fresh record for the
 * device. If the run does not finish and the stored record must be kept, it restores the stored
 * copy. When OpenCL is unusable after a driver crash, it saves a driver-error record under a fixed
 * platform key instead.
 */
#include "panels/gpuoptimization.h"

#include <memory>

#include <wx/string.h>

#include "panels/panelapp.h"
#include "basalt/translate.h"
#include "common/benchmarkmeasure.h"
#include "common/gpubenchmarkinfo.h"
#include "common/oclbenchmark.h"
#include "common/storedbenchmarkrecord.h"
#include "gfxlib/openclcontext.h"
#include "panels/gpubenchmarkdialog.h"
#include "panels/gpudevice.h"

using basalt::Translate;

namespace {

const char kProductName[] = "Tarvex Pro 5";
constexpr int kSpeedUp = 5;
const char kUnknownPlatform[] = "UnknownPlatform";

GpuBenchmarkInfo& CurrentRecord()
{
    if (!GetCurrentDeviceBenchmarkInfo())
        SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>(GetPanelApp().GetOpenCLDeviceKey()));
    return *GetCurrentDeviceBenchmarkInfo();
}

} // namespace

wxString GpuNotSupportedText()
{
    return wxString::Format(Translate("Sorry, your video card is not supported.") + "\n" +
                                Translate("%s will run normally, but without GPU acceleration."),
                            kProductName);
}

wxString GpuQuestionText()
{
    // The arguments fill the placeholders in order: name, speed-up, name.
    return wxString::Format(Translate("By optimizing once, %s will permanently perform up to %d times faster.") +
                                "\n\n" + Translate("This process may take a few minutes.") + "\n\n" +
                                Translate("Do you want to optimize %s for this computer now?"),
                            kProductName, kSpeedUp, kProductName);
}

wxString GpuPreparationText()
{
    return Translate("For optimum results, it is recommended to close or pause any resource-heavy processes you "
                     "may currently be running.") +
           "\n\n" + Translate("Start optimizing now?");
}

wxString GpuRunningText()
{
    return wxString::Format(Translate("Now optimizing, please wait...") + " " +
                                Translate("This one-time process may take a few minutes.") + "\n" +
                                Translate("When finished, %s will permanently perform up to %d times faster."),
                            kProductName, kSpeedUp);
}

bool HasUsableOpenCLDevice()
{
    PanelApp& app = GetPanelApp();
    // A context is not enough; the device must also have a non-empty key.
    return app.HasOpenCLContext() && !app.GetOpenCLDeviceKey().empty();
}

bool AskRunGpuOptimization(wxWindow* parent, bool showNotSupportedPage, bool reset)
{
    GpuBenchmarkInfo& record = CurrentRecord();
    // A reset clears the record and publishes the cleared state before the check below.
    if (reset) {
        record.Reset();
        PublishCurrentDeviceBenchmarkInfo();
    }
    // A complete record whose supported value is not -1 skips the wizard and returns false.
    if (record.IsComplete() && record.GetSupported() != -1)
        return false;
    const std::unique_ptr<BenchmarkMeasurements> measurements = MakeBenchmarkMeasurements();
    // The measurement writes into the record; previews and saves meanwhile
    // keep the copy they had.
    OCLBenchmarkTask task(&record, measurements.get());
    // The log is off here, and an empty not-supported text leaves the wizard without its last
    // page.
    const bool ran = RunBenchmarkDialog(parent, &task, false, Translate("GPU Speed Optimization"), GpuQuestionText(),
                                        GpuPreparationText(), GpuRunningText(),
                                        showNotSupportedPage ? GpuNotSupportedText() : wxString());
    // The record is published however the wizard ended, including any partial measurements.
    PublishCurrentDeviceBenchmarkInfo();
    return ran;
}

void RunStartupGpuOptimization(wxWindow* parent)
{
    PanelApp& app = GetPanelApp();
    // InitOpenCL must run first so that HasUsableOpenCLDevice can see a context and a device key.
    if (app.InitOpenCL() && HasUsableOpenCLDevice()) {
        const wxString key = app.GetOpenCLDeviceKey();
        SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>(key));
        // A run writes the record as it measures. Over nothing, or over a
        // record that says "not tested", what a cancelled run measured is
        // kept for the next run to go on from; any other record (a verdict,
        // even one with figures missing, or another layout's) only a
        // finished run may replace.
        const StoredBenchmarkRecord stored(GpuBenchmarkInfo::GroupOf(key));
        const bool keepsProgress = stored.IsEmpty() || GetCurrentDeviceBenchmarkInfo()->SaysNotTested();
        // A false answer here also covers a record that was already complete, which leads to the
        // same restore when progress is not kept.
        if (!AskRunGpuOptimization(parent, false, false) && !keepsProgress) {
            stored.Restore();
            // A fresh record replaces the partly written one, so the record in use and the
            // restored stored one agree.
            SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>(key));
        }
    } else if (gfx::HasOpenCLDriverCrashed()) {
        // A fixed key is used because no device key is available after the crash.
        GpuBenchmarkInfo record(kUnknownPlatform);
        record.SetDriverError(true);
        record.Save();
    }
}

void ShowGpuNotSupportedMessage(wxWindow* parent)
{
    ShowGpuNotSupportedDialog(parent, GpuNotSupportedText());
}

// A machine without any OpenCL platform (the ICD loader pointed at an empty
// vendor folder before anything asks it): the application starts without
// offering the GPU optimisation, and its Processing page shows GPU use as
// unavailable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/lattixapp.h"
#include "common/gpubenchmarkinfo.h"
#include "gfxlib/openclcontext.h"
#include "guitest/guitest.h"
#include "panels/cpuprefspage.h"
#include "panels/gpudevice.h"
#include "panels/gpuoptimization.h"
#include "panels/prefspages.h"
#include "support/realframe.h"
#include "support/testenv.h"

namespace {

// Before main: the loader reads its vendor list once per process.
const bool g_noVendors = [] {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarvex-no-opencl-vendors";
    std::filesystem::create_directories(folder);
    setenv("OCL_ICD_VENDORS", folder.c_str(), 1);
    return true;
}();

TEST(NoOpenCL, StartUpOffersNothingAndThePageShowsGpuUseUnavailable)
{
    ASSERT_TRUE(g_noVendors);
    {
        gfx::OpenCLContext probe;
        ASSERT_EQ(probe.GetPlatformCount(), 0);
    }
    commontest::ScopedConfigHome home;
    std::vector<wxString> shown;
    guitest::DialogDriver hook([&](wxDialog& dialog) {
        shown.push_back(dialog.GetTitle());
        return wxID_OK;
    });
    protest::ProgramRun run([] { return new Txp2App; }, {});
    ASSERT_TRUE(run.Start());
    // Even a processor device would do; there is none.
    SetProcessorDeviceAllowed(true);
    guitest::Pump(200);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(run.App()->HasOpenCLContext());
    EXPECT_FALSE(HasUsableOpenCLDevice());
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);

    auto* dialog = new wxDialog(run.Frame(), wxID_ANY, "Preferences");
    auto* notebook = new wxNotebook(dialog, wxID_ANY);
    auto* page = static_cast<txCpuPrefsPanel*>(CreateProcessingPrefsPage(notebook));
    notebook->AddPage(page, "Processing", true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook, 1, wxEXPAND);
    dialog->SetSizerAndFit(sizer);
    dialog->Show();
    ASSERT_TRUE(guitest::WaitFor([&] { return page->IsShownOnScreen(); }));
    EXPECT_FALSE(page->GetUseGpuCheckBox()->IsEnabled());
    EXPECT_FALSE(page->GetUseGpuCheckBox()->GetValue());
    EXPECT_FALSE(page->GetBadge()->IsShownOnScreen());
    EXPECT_FALSE(page->GetDeviceLabel()->IsShownOnScreen());

    // The optimisation is not offered either: the card is not supported.
    ASSERT_TRUE(guitest::ClickUntil(page->GetOptimizeButton(), [&] { return !shown.empty(); }, "click OptimizeButton"));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(GetCurrentDeviceBenchmarkInfo(), nullptr);
    page->SaveSettings();
    dialog->Destroy();
    SetProcessorDeviceAllowed(false);
}

}  // namespace

/*
 * Builds the processing preferences page and links the GPU checkbox to the current device's
 * benchmark record. CreateControls lays out two thread-and-priority groups, then the GPU block.
 * For a usable OpenCL device that has no record, it first makes an empty one, so the later checks
 * have a record to read. ShowGpuUse and the optimisation handler remember in m_shownUse what the
 * box showed, and SaveSettings writes the record only when the box differs from that. An
 * optimisation run keeps a snapshot of the stored group and the old record, and puts both back
 * when the run is not accepted.
 */
#include "panels/cpuprefspage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "panels/panelapp.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "common/gpubenchmarkinfo.h"
#include "common/storedbenchmarkrecord.h"
#include "panels/gpubadge.h"
#include "panels/gpuoptimization.h"
#include "panels/prefspages.h"
#include "panels/processingcontrols.h"
#include "panels/processingsettings.h"

using basalt::Translate;

namespace {

// True only when the current device has a record and its GetSupported() returns 2, so callers may
// dereference the record after a true result.
bool GpuPaysOff()
{
    const GpuBenchmarkInfo* record = GetCurrentDeviceBenchmarkInfo();
    return record && record->GetSupported() == 2;
}

} // namespace

txCpuPrefsPanel::txCpuPrefsPanel(wxWindow* notebook) : qvPrefsPanel(notebook)
{
    InitLayout();
}

txCpuPrefsPanel::~txCpuPrefsPanel() = default;

void txCpuPrefsPanel::CreateControls()
{
    LoadProcessingPreferences();
    auto* content = new wxBoxSizer(wxVERTICAL);
    // Set this early because UpdateGpuBadge calls Layout on m_contentSizer before the end of this
    // method, where it is replaced by the border-wrapped sizer.
    m_contentSizer = content;

    auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, Translate("Previewing"));
    m_previewControls = std::make_unique<PriorityAndThreadsControls>(false, preview->GetStaticBox(), preview);
    content->Add(preview, 0, wxEXPAND | wxALL, 5);
    auto* save = new wxStaticBoxSizer(wxVERTICAL, this, Translate("Saving"));
    m_saveControls = std::make_unique<PriorityAndThreadsControls>(true, save->GetStaticBox(), save);
    content->Add(save, 0, wxEXPAND | wxALL, 5);

    m_gpuSizer = new wxBoxSizer(wxVERTICAL);
    m_useGpuCheckBox = new wxCheckBox(this, wxID_ANY, Translate("Use GPU acceleration"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
    m_gpuSizer->Add(m_useGpuCheckBox);
    const bool usable = HasUsableOpenCLDevice();
    // A usable device without a record gets a fresh one keyed by the device, so that ShowGpuUse
    // and the badge have a record to check.
    if (usable && !GetCurrentDeviceBenchmarkInfo())
        SetCurrentDeviceBenchmarkInfo(std::make_unique<GpuBenchmarkInfo>(GetPanelApp().GetOpenCLDeviceKey()));
    ShowGpuUse();

    // Which device "GPU" means on this machine.
    m_deviceLabel = new wxStaticText(this, wxID_ANY, usable ? GetPanelApp().GetOpenCLDeviceName() : wxString(),
                                     wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_gpuSizer->Add(m_deviceLabel, 0, wxLEFT | wxTOP, 5);
    m_deviceLabel->Show(usable);

    m_optimizeButton = new wxButton(this, wxWindow::NewControlId(), Translate("Run GPU speed optimization"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_optimizeButton->Bind(wxEVT_BUTTON, &txCpuPrefsPanel::OnRunGpuOptimization, this);
    m_gpuSizer->Add(m_optimizeButton, 0, wxALL, 5);

    wxImage image;
    basalt::LoadImageFromBlob(image, kOpenCLBadgeBlob, wxBITMAP_TYPE_PNG);
    m_badge = new wxStaticBitmap(this, wxID_ANY, wxBitmap(image), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticBitmap");
    // The gap is a quarter of the badge width on each side and above and below, and the stretch
    // spacers centre the badge; a 128-pixel-wide badge gets 32-pixel gaps.
    const int q = m_badge->GetBitmap().GetWidth() / 4;
    m_badgeSizer = new wxBoxSizer(wxHORIZONTAL);
    m_badgeSizer->AddStretchSpacer();
    m_badgeSizer->AddSpacer(q);
    m_badgeSizer->Add(m_badge);
    m_badgeSizer->AddSpacer(q);
    m_badgeSizer->AddStretchSpacer();
    m_gpuSizer->AddSpacer(q);
    m_gpuSizer->Add(m_badgeSizer, 0, wxEXPAND);
    m_gpuSizer->AddSpacer(q);
    content->Add(m_gpuSizer, 0, wxEXPAND);

    UpdateGpuBadge();
    m_contentSizer = WrapInBorderSizer(content);
}

void txCpuPrefsPanel::ShowGpuUse()
{
    const bool paysOff = GpuPaysOff();
    // The && short-circuits, so the record is dereferenced only after GpuPaysOff has found one.
    m_shownUse = paysOff && GetCurrentDeviceBenchmarkInfo()->GetUse();
    m_useGpuCheckBox->SetValue(m_shownUse);
    m_useGpuCheckBox->Enable(paysOff);
}

void txCpuPrefsPanel::UpdateGpuBadge()
{
    // The third argument also shows or hides the badge sizer's own children; Layout then closes or
    // opens the space.
    m_gpuSizer->Show(m_badgeSizer, GpuPaysOff(), true);
    m_contentSizer->Layout();
}

void txCpuPrefsPanel::SaveSettings()
{
    m_previewControls->SaveSettings();
    m_saveControls->SaveSettings();
    // Only the person's turn of the box is stored: the record itself is the
    // optimisation's, which it wrote when it finished.
    GpuBenchmarkInfo* record = GetCurrentDeviceBenchmarkInfo();
    const bool use = m_useGpuCheckBox->GetValue();
    // Comparing with m_shownUse keeps an untouched box out of the record. Updating m_shownUse
    // afterwards stops a second OK from storing and publishing again.
    if (record && use != m_shownUse) {
        record->StoreUse(use);
        m_shownUse = use;
        PublishCurrentDeviceBenchmarkInfo();
    }
}

void txCpuPrefsPanel::OnRunGpuOptimization(wxCommandEvent&)
{
    wxWindow* parent = wxGetTopLevelParent(this);
    if (!HasUsableOpenCLDevice()) {
        ShowGpuNotSupportedMessage(parent);
        return;
    }
    // The run writes the device's record as it goes; only a finished run
    // may leave its record in the settings.
    const StoredBenchmarkRecord stored(GpuBenchmarkInfo::GroupOf(GetPanelApp().GetOpenCLDeviceKey()));
    // The old record is taken out so the run starts without it. It is dropped on success, and put
    // back together with the snapshot otherwise.
    std::unique_ptr<GpuBenchmarkInfo> previous = TakeCurrentDeviceBenchmarkInfo();
    if (AskRunGpuOptimization(parent, true, true)) {
        previous.reset();
        // A device that pays off is used at once.
        const bool paysOff = GpuPaysOff();
        m_useGpuCheckBox->Enable(paysOff);
        m_useGpuCheckBox->SetValue(paysOff);
        // The box is ticked from paysOff, but m_shownUse comes from the record's own use flag. So
        // when a paying-off record says not to use the GPU, the next SaveSettings sees a
        // difference and stores use as true.
        m_shownUse = paysOff && GetCurrentDeviceBenchmarkInfo()->GetUse();
    } else {
        SetCurrentDeviceBenchmarkInfo(std::move(previous));
        stored.Restore();
    }
    // After a refused run this saves the restored earlier record; if there was none before,
    // nothing is saved.
    if (GpuBenchmarkInfo* record = GetCurrentDeviceBenchmarkInfo())
        record->Save();
}

qvPrefsPanel* CreateProcessingPrefsPage(wxWindow* notebook)
{
    return new txCpuPrefsPanel(notebook);
}

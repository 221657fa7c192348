#pragma once
// The "Processing" page of the preferences: worker threads and priority for
// previewing and for saving, GPU use through OpenCL with the device's name
// and badge, and the GPU speed optimisation.
#include <memory>

#include "guicontrols/prefspanel.h"

class PriorityAndThreadsControls;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxStaticBitmap;
class wxStaticText;

class txCpuPrefsPanel : public qvPrefsPanel {
public:
    explicit txCpuPrefsPanel(wxWindow* notebook);
    ~txCpuPrefsPanel() override;

    void SaveSettings() override;
    void OnRunGpuOptimization(wxCommandEvent& event);

    wxCheckBox* GetUseGpuCheckBox() const { return m_useGpuCheckBox; }
    wxButton* GetOptimizeButton() const { return m_optimizeButton; }
    wxStaticBitmap* GetBadge() const { return m_badge; }
    wxStaticText* GetDeviceLabel() const { return m_deviceLabel; }
    PriorityAndThreadsControls* GetPreviewControls() const { return m_previewControls.get(); }
    PriorityAndThreadsControls* GetSaveControls() const { return m_saveControls.get(); }

protected:
    void CreateControls() override;

private:
    void UpdateGpuBadge();
    // Ticked and enabled only for a device where the GPU pays off.
    void ShowGpuUse();

    wxCheckBox* m_useGpuCheckBox = nullptr;
    wxButton* m_optimizeButton = nullptr;
    wxBoxSizer* m_gpuSizer = nullptr;
    wxBoxSizer* m_badgeSizer = nullptr;
    std::unique_ptr<PriorityAndThreadsControls> m_previewControls;
    std::unique_ptr<PriorityAndThreadsControls> m_saveControls;
    wxStaticBitmap* m_badge = nullptr;
    wxStaticText* m_deviceLabel = nullptr;
    // What the box showed of the stored record: OK stores the use only when
    // the person turned it.
    bool m_shownUse = false;
};

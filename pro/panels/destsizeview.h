#pragma once
// The output size of the selected jobs: width and height with their unit,
// the resolution, how proportions are kept, the standard sizes and the
// crop. Every edit applies at once to all selected jobs; a change of the
// selection shows their common values.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/docview.h>
#include <wx/panel.h>

class wxButton;
class wxChoice;
class wxMenu;
class BatchDoc;
class FilterDoc;
class SizeEdit;
class txSizeSettings;
class qvEditDimension;
class qvUnitCtrl;
class txCollapsiblePane;
class txDestSizeView;

class txDestSizePanel : public wxPanel {
public:
    txDestSizePanel(wxWindow* parent, txDestSizeView* view);
    ~txDestSizePanel() override;

    void UpdateFromSelection(wxObject* changed);
    void ApplyChange(wxObject* sender);
    wxMenu* BuildStandardSizeMenu(int mode);
    void ApplyStandardSize(int index);
    void AdjustCrop();

    txCollapsiblePane* GetPane() const { return m_pane; }
    qvEditDimension* GetWidthEdit() const { return m_widthEdit; }
    qvEditDimension* GetHeightEdit() const { return m_heightEdit; }
    qvEditDimension* GetResolutionEdit() const { return m_resolutionEdit; }
    qvUnitCtrl* GetSizeUnitCtrl() const { return m_sizeUnitCtrl; }
    qvUnitCtrl* GetResolutionUnitCtrl() const { return m_resolutionUnitCtrl; }
    wxChoice* GetAspectChoice() const { return m_aspectChoice; }
    wxButton* GetAdjustButton() const { return m_adjustButton; }
    wxButton* GetSizesButton() const { return m_sizesButton; }

private:
    void OnEditChanged(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent&) {}
    void OnStandardSize(wxCommandEvent& event);

    BatchDoc* GetBatch() const;
    wxWindow* FindControl(int field, bool wantEdit) const;
    void UpdateAdjustButton(BatchDoc* batch);
    // The values the size fields show, for the sides a change makes explicit.
    txSizeSettings ShownSizes() const;
    // The edit a change from sender goes on with: typing in one field is
    // one edit until the field is left; any other change is an edit of its own.
    SizeEdit& EditFor(wxObject* sender, const std::vector<FilterDoc*>& jobs);
    void EndEdit();
    void OnFieldLeft(qvEditDimension* edit);
    void BeginChange();
    void EndChange(BatchDoc* batch, bool cropInvolved, wxObject* sender);
    // Shows the jobs' sizes again and tells why the change was not made.
    void ReportRefusedSize();

    txDestSizeView* m_view;
    std::unordered_map<int, int> m_menuIdToSize;
    txCollapsiblePane* m_pane;
    qvEditDimension* m_widthEdit;
    qvEditDimension* m_heightEdit;
    qvUnitCtrl* m_sizeUnitCtrl;
    qvUnitCtrl* m_heightUnitCtrl;
    wxButton* m_sizesButton;
    qvEditDimension* m_resolutionEdit = nullptr;
    qvEditDimension* m_verticalResolutionEdit = nullptr;
    qvUnitCtrl* m_resolutionUnitCtrl = nullptr;
    qvUnitCtrl* m_verticalResolutionUnitCtrl = nullptr;
    wxChoice* m_aspectChoice;
    wxButton* m_adjustButton;
    int m_mode;
    // The panel's own controls whose change events it accepts.
    std::vector<qvEditDimension*> m_edits;
    std::vector<qvUnitCtrl*> m_unitCtrls;
    std::unique_ptr<SizeEdit> m_edit;
    wxObject* m_editSource = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class txDestSizeView : public wxView {
public:
    explicit txDestSizeView(wxWindow* parent);

    txDestSizePanel* GetPanel() const { return m_panel; }
    void SetSizeUnit(int unit);
    void SetResolutionUnit(int unit);
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

private:
    txDestSizePanel* m_panel;
};

// The largest resolution the resolution field takes, pixels per inch.
constexpr int kMaxResolution = 38400;

#pragma once
// The method view: a view of the batch document that shows and edits the
// resize method of the selected jobs in the method panel, and hands out
// the shown method settings for new jobs.

#include <cstdint>

#include <wx/docview.h>

#include "common/filtercommand.h"

class Filter;
class FullPanel;
class txFilterDocSelection;
class txMethodSettings;
class txResizeMethodPanel;

class txMethodView : public wxView {
public:
    explicit txMethodView(wxWindow* parent);
    ~txMethodView() override;

    FullPanel* GetPanel() const { return m_panel; }
    // New settings of the shown method (the default method's when none is
    // shown); mixed values keep state 2. The caller owns them.
    txMethodSettings* GetMethodSettings();
    int GetCurrentMethodIndex() const;
    int GetCurrentPage() const { return m_currentPage; }
    void ReloadPresets();

    void OnUpdate(wxView* sender, wxObject* hint) override;
    void OnDraw(wxDC*) override {}

    // Follows the document's selected jobs.
    void UpdateFromJobs(wxObject* sender);
    void ShowJobSettings(const Filter& settings, wxObject* sender);
    void SelectPresetEntry(int index);
    // Writes an enabled preset into the selected jobs of its method.
    void ApplyPreset(int entry);
    // The selected page's settings; the caller owns them.
    Filter* ReadPageSettings();
    // The method at index with its default preset, then the enabled preset
    // given (-1: none); null for an unknown method. The caller owns it.
    static Filter* CreatePageSettings(int methodIndex, int presetIndex);
    // The first selected job's method (not a copy), or null.
    Filter* GetCurrentJobMethod();
    txFilterDocSelection* GetSelection() const;
    txResizeMethodPanel* GetCurrentPagePanel() const;

private:
    void ClearPage();
    void ShowSettingsArea(bool forced);
    // The settings of the selected jobs with differing values marked mixed;
    // null when they do not share one method. The caller owns it.
    Filter* MergeSelectedSettings(txFilterDocSelection* selection) const;

    wxWindow* m_parentWindow;
    int m_settingsAreaMarker = -2;
    FullPanel* m_panel = nullptr;
    int m_currentPage = -1;
    friend class FullPanel;
};

// The method view of the running program (set by its panel), or null.
txMethodView* GetMethodView();
void SetMethodView(txMethodView* view);

// The registry index of the method with that four-character code; -1 for
// none and for four blanks.
int FindMethodIndexByCode(uint32_t code);

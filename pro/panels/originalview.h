#pragma once
// Facts about the source image of the selected job: its size in memory and
// on disk, its pixel format, its dimensions and its resolution.
// qvOriginalView shows whatever image information it is given;
// txOriginalView feeds it the batch document's single selected job.

#include <cstdint>

#include <wx/docview.h>
#include <wx/panel.h>

#include "basalt/sizeunits.h"

class wxStaticBox;
class wxStaticText;
class qvOriginalView;

namespace codec {
class BasicImageInfo;
}

class qvOriginalPanel : public wxPanel {
public:
    qvOriginalPanel(wxWindow* parent, qvOriginalView* view, bool withGroupBox);

    void Update(const codec::BasicImageInfo* info, uint64_t fileSize, bool showSizes, SizeUnit sizeUnit,
                SizeUnit resolutionUnit);

    wxStaticText* GetSizeLabel() const { return m_sizeLabel; }
    wxStaticText* GetFormatLabel() const { return m_formatLabel; }
    wxStaticText* GetDimensionsLabel() const { return m_dimensionsLabel; }
    wxStaticText* GetResolutionLabel() const { return m_resolutionLabel; }

private:
    qvOriginalView* m_view;
    bool m_printShown;
    wxStaticBox* m_groupBox = nullptr;
    wxStaticText* m_sizeLabel;
    wxStaticText* m_formatLabel;
    wxStaticText* m_dimensionsLabel;
    SizeUnit m_sizeUnit;
    wxStaticText* m_resolutionLabel;
    SizeUnit m_resolutionUnit;
};

class qvOriginalView : public wxView {
public:
    qvOriginalView(wxWindow* parent, bool withGroupBox);

    qvOriginalPanel* GetPanel() const { return m_panel; }
    void OnDraw(wxDC*) override {}
    void Update(const codec::BasicImageInfo* info, uint64_t fileSize, bool showSizes, SizeUnit sizeUnit,
                SizeUnit resolutionUnit)
    {
        m_panel->Update(info, fileSize, showSizes, sizeUnit, resolutionUnit);
    }

private:
    qvOriginalPanel* m_panel;
};

class txOriginalView : public qvOriginalView {
public:
    txOriginalView(wxWindow* parent, bool withGroupBox) : qvOriginalView(parent, withGroupBox) {}

    void OnUpdate(wxView* sender, wxObject* hint) override;
};

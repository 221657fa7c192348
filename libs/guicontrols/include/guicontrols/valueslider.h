#pragma once
// A slider with its value shown between a low and a high label, used by the
// image-format panels for quality and compression levels.
#include <wx/panel.h>

class wxBoxSizer;
class wxCommandEvent;
class wxSlider;
class wxStaticText;

class qvSlider : public wxPanel {
public:
    using wxPanel::wxPanel;
    virtual int GetValue() const = 0;
};

class qvSliderImpl : public qvSlider {
public:
    // With a group box the caption (without its colons) titles the box;
    // without, it stands left of the slider.
    qvSliderImpl(wxWindow* parent, const wxString& caption, const wxString& lowLabel, const wxString& highLabel,
                 int value, int minimum, int maximum, bool withGroupBox);

    int GetValue() const override;

private:
    void OnSlider(wxCommandEvent& event);

    wxSlider* m_slider = nullptr;
    wxStaticText* m_valueLabel = nullptr;
    wxBoxSizer* m_labelRow = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// "Quality:" from "Worse" to "Better", 0 to 100.
qvSliderImpl* CreateQualitySlider(wxWindow* parent, int value, bool withGroupBox);
// "Compression (without data loss) :" from "None" to "Best", 0 to 9, boxed.
qvSliderImpl* CreateCompressionSlider(wxWindow* parent, int value);

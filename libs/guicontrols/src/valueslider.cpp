/*
 * Builds a labelled integer slider panel: a caption, shown either as a group-box title or as text
 * to the left, over a row with the low label, the live value and the high label, and the slider
 * below. OnSlider keeps the value text in step with the thumb. Two factories make the quality
 * slider (0 to 100) and the lossless compression slider (0 to 9).
 */
#include "guicontrols/valueslider.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "basalt/translate.h"

namespace {

constexpr int kSliderWidth = 160;
constexpr int kCaptionGap = 16;
constexpr int kLabelRowGap = 8;
// Ranges wider than this get a tick every fifth step only.
constexpr int kDenseTickRange = 10;

wxString FormatValue(int value)
{
    return wxString::Format("%d", value);
}

} // namespace

wxBEGIN_EVENT_TABLE(qvSliderImpl, qvSlider)
    EVT_SLIDER(wxID_ANY, qvSliderImpl::OnSlider)
wxEND_EVENT_TABLE()

qvSliderImpl::qvSliderImpl(wxWindow* parent, const wxString& caption, const wxString& lowLabel,
                           const wxString& highLabel, int value, int minimum, int maximum, bool withGroupBox)
    : qvSlider(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    wxBoxSizer* outer = nullptr;
    if (withGroupBox) {
        wxString title = caption;
        // Colons are dropped when the caption becomes the box title.
        title.Replace(":", "");
        outer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0,
                                                     "groupBox"),
                                     wxVERTICAL);
    } else {
        outer = new wxBoxSizer(wxHORIZONTAL);
        outer->Add(new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, kCaptionGap);
    }
    m_labelRow = new wxBoxSizer(wxHORIZONTAL);
    m_valueLabel = new wxStaticText(this, wxID_ANY, FormatValue(value), wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL, "staticText");
    m_labelRow->Add(new wxStaticText(this, wxID_ANY, lowLabel, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
                    wxALIGN_CENTER_VERTICAL);
    // Stretch spacers on both sides keep the value text centred between the end labels.
    m_labelRow->AddStretchSpacer();
    m_labelRow->Add(m_valueLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_labelRow->AddStretchSpacer();
    m_labelRow->Add(new wxStaticText(this, wxID_ANY, highLabel, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
                    0, wxALIGN_CENTER_VERTICAL);

    // The slider is 160 pixels wide, whatever the range.
    m_slider = new wxSlider(this, wxID_ANY, value, minimum, maximum, wxDefaultPosition, wxSize(kSliderWidth, -1),
                            wxSL_HORIZONTAL | wxSL_AUTOTICKS, wxDefaultValidator, "slider");
    // The 0-to-100 quality range gets a tick every 5 steps; the 0-to-9 compression range gets one
    // per step.
    m_slider->SetTickFreq(maximum - minimum > kDenseTickRange ? 5 : 1);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_labelRow, 0, wxEXPAND | wxBOTTOM, kLabelRowGap);
    column->Add(m_slider, 0, wxALIGN_CENTER_HORIZONTAL);
    outer->Add(column, 1, wxALIGN_CENTER);
    SetSizer(outer);
}

int qvSliderImpl::GetValue() const
{
    return m_slider->GetValue();
}

void qvSliderImpl::OnSlider(wxCommandEvent& event)
{
    m_valueLabel->SetLabel(FormatValue(event.GetInt()));
    // Laying out the row again re-centres the value after its text width changes, e.g. from "9" to
    // "10".
    m_labelRow->Layout();
}

qvSliderImpl* CreateQualitySlider(wxWindow* parent, int value, bool withGroupBox)
{
    return new qvSliderImpl(parent, basalt::Translate("Quality:"), basalt::Translate("Worse"),
                            basalt::Translate("Better"), value, 0, 100, withGroupBox);
}

qvSliderImpl* CreateCompressionSlider(wxWindow* parent, int value)
{
    // Always inside a group box.
    return new qvSliderImpl(parent, basalt::Translate("Compression (without data loss) :"),
                            basalt::Translate("None"), basalt::Translate("Best"), value, 0, 9, true);
}

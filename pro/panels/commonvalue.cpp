/*
 * One settings row with a value edit and a slider sharing one value: an optional right-aligned
 * label, the edit, the minimum, the slider and the maximum side by side. CommonValueEdit and
 * CommonValueSlider pass their changes to their CommonValue owner. A typed value moves the slider
 * and turns the row on; a slider move writes the mapped value into the edit. The slider runs from
 * 0 to kSliderRange, and ValueToPosition and PositionToValue map linearly between that and m_min
 * to m_max. The OnState handlers redraw the row for the on, off and mixed states of the
 * TriStateContainer base.
 */
#include "panels/commonvalue.h"

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CommonValueEdit, qvEditRange);
wxIMPLEMENT_DYNAMIC_CLASS(CommonValueSlider, wxSlider);

namespace {

// The value a new row shows until the page assigns the real one.
const double kInitialValue = 4.0;
const int kMinimumTicks = 5;

// The number is shown rounded to a whole value; the minimum width from widthSample makes the range
// labels line up across rows.
wxStaticText* MakeRangeText(wxWindow* page, double number, const char* widthSample)
{
    auto* text = new wxStaticText(page, wxID_ANY, wxString::Format("%.0f", number),
                                  wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT, "staticText");
    text->SetMinSize(wxSize(page->GetTextExtent(widthSample).GetWidth(), -1));
    return text;
}

} // namespace

CommonValueEdit::CommonValueEdit() = default;

CommonValueEdit::CommonValueEdit(wxWindow* page, double minimum, double maximum,
                                 CommonValue* owner)
    : qvEditRange(page, wxID_ANY, 0, 2, 4, kInitialValue, minimum, maximum, 1.0), m_owner(owner)
{
    Bind(qvEVT_EDITRANGE_CHANGED, &CommonValueEdit::OnValueChanged, this);
}

void CommonValueEdit::OnValueChanged(wxCommandEvent& event)
{
    // Only this edit's own change events reach the owner.
    if (m_owner && event.GetEventObject() == this)
        m_owner->TakeEditedValue(GetValue());
    // The page writes the setting into the jobs.
    event.Skip();
}

CommonValueSlider::CommonValueSlider() = default;

CommonValueSlider::CommonValueSlider(wxWindow* page, int position, CommonValue* owner)
    : wxSlider(page, wxID_ANY, position, 0, CommonValue::kSliderRange, wxDefaultPosition,
               wxSize(100, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS, wxDefaultValidator, "slider"),
      m_owner(owner)
{
    // Every kind of scroll event is bound, so dragging, paging and keyboard steps all update the
    // edit.
    for (const wxEventType type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
          wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
          wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(wxEventTypeTag<wxScrollEvent>(type), &CommonValueSlider::OnScroll, this);
}

void CommonValueSlider::OnScroll(wxScrollEvent& event)
{
    if (m_owner)
        m_owner->OnSliderMoved(GetValue());
    event.Skip();
}

// ---------------------------------------------------------------------------

CommonValue::CommonValue(wxWindow* page, const FilterSettingInfo* row, const wxString& label,
                         float minimum, float maximum)
    : TriStateContainer(page, row), m_min(minimum), m_max(maximum)
{
    if (!label.empty())
        m_label = new wxStaticText(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_RIGHT, "staticText");
    m_edit = new CommonValueEdit(page, m_min, m_max, this);
    m_minText = MakeRangeText(page, m_min, "00");
    m_maxText = MakeRangeText(page, m_max, "0000");
    m_slider = new CommonValueSlider(page, ValueToPosition(kInitialValue), this);
    // Ticks are spaced from the value range, so they fall on whole units where the slider allows
    // it.
    m_slider->SetTickFreq(TickFrequency(m_min, m_max));

    if (m_label) {
        m_rowSizer->AddStretchSpacer(1);
        m_rowSizer->Add(m_label, 0, wxALIGN_CENTER_VERTICAL);
    }
    m_rowSizer->Add(m_edit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    m_rowSizer->Add(m_minText, 0, wxALIGN_CENTER_VERTICAL);
    m_rowSizer->Add(m_slider, 0, wxALIGN_CENTER_VERTICAL);
    m_rowSizer->Add(m_maxText, 0, wxALIGN_CENTER_VERTICAL);
    SetValueOnly(static_cast<float>(kInitialValue));
}

// kSliderRange / span is the number of slider positions per unit of value, used as the spacing
// between ticks; 4 or less, or an empty or reversed range, gives a tick every 5 positions, and the
// spacing never exceeds the slider's whole range.
int CommonValue::TickFrequency(double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (!(span > 0.0))
        return kMinimumTicks;
    const double ticks = std::trunc(kSliderRange / span);
    if (ticks <= 4.0)
        return kMinimumTicks;
    return static_cast<int>(std::min(ticks, static_cast<double>(kSliderRange)));
}

int CommonValue::ValueToPosition(double value) const
{
    const double span = m_max - m_min;
    if (!(span > 0.0) || !std::isfinite(value))
        return 0;
    // Rounded to the nearest position and clamped to the slider; a value of 4 on a range of 0 to
    // 10 lands at 40 % of kSliderRange, and values outside the range go to an end.
    const double position = std::round((value - m_min) * kSliderRange / span);
    return static_cast<int>(std::clamp(position, 0.0, static_cast<double>(kSliderRange)));
}

double CommonValue::PositionToValue(int position) const
{
    const double span = m_max - m_min;
    // An empty or reversed range maps every position to the minimum.
    if (!(span > 0.0))
        return m_min;
    return m_min + position * span / kSliderRange;
}

void CommonValue::EnableRange(bool enable)
{
    // Returns early when the slider is already in the asked state; the two range labels are
    // switched together with it.
    if (m_slider->IsEnabled() == enable)
        return;
    m_slider->Enable(enable);
    m_minText->Enable(enable);
    m_maxText->Enable(enable);
}

void CommonValue::TakeEditedValue(double value)
{
    m_slider->SetValue(ValueToPosition(value));
    SetValueOnly(static_cast<float>(value));
    // The range controls are enabled again in case the row was off or mixed.
    EnableRange(true);
    // Typing into a mixed or switched-off row turns it on.
    SetStateOnly(kSettingOn);
}

void CommonValue::OnSliderMoved(int position)
{
    m_edit->SetValue(PositionToValue(position), true);
}

void CommonValue::OnStateOff()
{
    // The edit is cleared but the slider keeps the stored value's position, so switching the row
    // back on shows the same place.
    m_edit->Disable();
    m_edit->SetText(wxEmptyString);
    EnableRange(false);
    m_slider->SetValue(ValueToPosition(GetValue()));
}

void CommonValue::OnStateOn()
{
    if (!m_edit->IsEnabled())
        m_edit->Enable();
    m_edit->SetValue(GetValue(), false);
    m_slider->SetValue(ValueToPosition(GetValue()));
    EnableRange(true);
}

void CommonValue::OnStateMixed()
{
    // Unlike the off state, the edit stays enabled, so typing a value goes through TakeEditedValue
    // and turns the row on.
    m_edit->SetText(wxEmptyString);
    EnableRange(false);
}

/*
 * Spin-edit panel holding one clamped double value. A text field (Edit) and an up/down button
 * (Spin) sit side by side, and both call back into their owner. Typed text is parsed by ReadNumber
 * and stored by AssignValue, while SetValue stores a value and then rewrites the text through
 * FormatNumber. Keys and spin clicks step the value by m_step. AssignValue clamps to [m_min,
 * m_max], ignores unchanged values and, when asked to notify and OnValueChanging returns false,
 * queues qvEVT_EDITRANGE_CHANGED.
 */
#include "guicontrols/editrange.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "basalt/sizeunits.h"

wxDEFINE_EVENT(qvEVT_EDITRANGE_CHANGED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(qvEditRange, wxPanel);

namespace {

const int kFallbackEditWidth = 80;
const int kSpinReach = 1000000;

int MeasureEditWidth(wxWindow* window)
{
    int width = 0, height = 0;
    // The sample string stands for four integer and four decimal digits, giving the field a fixed
    // starting width.
    window->GetTextExtent("####.####", &width, &height);
    return width > 0 ? width : kFallbackEditWidth;
}

} // namespace

qvEditRange::qvEditRange() = default;

qvEditRange::qvEditRange(wxWindow* parent, wxWindowID id, int minIntegerDigits, int minDecimals,
                         int maxDecimals, double value, double minimum, double maximum,
                         double step)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    // The children are created first, because SetValue below calls RefreshText, which writes into
    // m_edit.
    CreateChildren();
    m_minIntegerDigits = minIntegerDigits;
    m_minDecimals = minDecimals;
    m_maxDecimals = maxDecimals;
    // The range is set before the value, so the initial value is clamped against it.
    SetRange(minimum, maximum);
    SetValue(value, false);
    m_step = step;
}

qvEditRange::~qvEditRange()
{
    // The children go before the panel so that none of their late
    // notifications reaches a half-destroyed owner.
    if (m_edit) {
        // Each pointer is cleared before the delete, so any handler that runs during deletion sees
        // null and returns early.
        Edit* edit = m_edit;
        m_edit = nullptr;
        delete edit;
    }
    if (m_spin) {
        Spin* spin = m_spin;
        m_spin = nullptr;
        delete spin;
    }
}

void qvEditRange::CreateChildren()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_edit = new Edit(this);
    m_edit->SetInitialSize(wxSize(MeasureEditWidth(this), -1));
    sizer->Add(m_edit, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    m_spin = new Spin(this);
    sizer->AddSpacer(2);
    // GTK refuses to draw its spin button lower than its own minimum.
    m_spin->SetMinSize(
        wxSize(-1, std::max(m_edit->GetSize().GetHeight(), m_spin->GetBestSize().GetHeight())));
    sizer->Add(m_spin, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 2);
    SetSizerAndFit(sizer);
}

// This only stores the bounds: the current value is not clamped again until the next AssignValue,
// so it can lie outside a narrowed range.
void qvEditRange::SetRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void qvEditRange::SetDigits(int minIntegerDigits, int minDecimals, int maxDecimals)
{
    // The new digit counts take effect at the next RefreshText; the text shown now keeps its old
    // format.
    m_minIntegerDigits = minIntegerDigits;
    m_minDecimals = minDecimals;
    m_maxDecimals = maxDecimals;
}

bool qvEditRange::AssignValue(double value, bool notify)
{
    // Example with a range of 1 to 100: a value of 150 is stored as 100, and if 100 was already
    // stored the call returns false and queues nothing.
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    if (value == m_value)
        return false;
    m_value = value;
    // The event is queued rather than processed, so handlers run after this call returns; a true
    // result from OnValueChanging suppresses it.
    if (notify && !OnValueChanging()) {
        auto* event = new wxCommandEvent(qvEVT_EDITRANGE_CHANGED, GetId());
        event->SetEventObject(this);
        GetEventHandler()->QueueEvent(event);
    }
    return true;
}

void qvEditRange::SetValue(double value, bool notify)
{
    AssignValue(value, notify);
    RefreshText();
}

void qvEditRange::SetText(const wxString& text)
{
    if (!m_edit)
        return;
    m_edit->ChangeValue(text);
    // ChangeValue sends no notification: read the text as typing would.
    OnTextTyped(text);
    // Non-empty text enables the spin even when it does not parse, which OnTextTyped alone would
    // not do.
    if (!text.empty())
        EnableSpin();
}

wxString qvEditRange::GetText() const
{
    return m_edit ? m_edit->GetValue() : wxString();
}

void qvEditRange::RefreshText()
{
    if (!m_edit)
        return;
    // The flag is dropped only around ChangeValue, so OnTextTyped ignores the value written here.
    m_handleTextEvents = false;
    m_edit->ChangeValue(FormatNumber(m_minIntegerDigits, m_minDecimals, m_maxDecimals, m_value));
    m_handleTextEvents = true;
    EnableSpin();
}

void qvEditRange::EnableSpin()
{
    if (m_spin && !m_spin->IsEnabled())
        m_spin->Enable();
}

bool qvEditRange::ReadNumber(const wxString& text, double& value)
{
    double parsed = 0.0;
    // The locale-aware parse is tried first; only if it fails are the comma and code point 0x066B
    // replaced by dots and the C-locale parse used. For example, "2,5" fails in a dot locale and
    // is then read as 2.5.
    bool ok = text.ToDouble(&parsed);
    if (!ok) {
        wxString copy(text);
        copy.Replace(",", ".");
        copy.Replace(wxString(wxUniChar(0x066B)), ".");
        ok = copy.ToCDouble(&parsed);
    }
    // Infinities and NaN are rejected, so AssignValue only ever clamps finite numbers.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

void qvEditRange::OnTextTyped(const wxString& text)
{
    double typed = 0.0;
    if (!m_handleTextEvents || !ReadNumber(text, typed))
        return;
    AssignValue(typed, true);
    EnableSpin();
}

bool qvEditRange::HandleKey(int keyCode, bool shift, bool control, bool alt)
{
    // The modifiers multiply: with a step of 1, Shift+Ctrl gives 20, and PageUp then adds ten
    // times that, 200.
    double step = m_step;
    if (shift)
        step *= 2.0;
    if (control)
        step *= 10.0;
    if (alt)
        step *= 100.0;
    switch (keyCode) {
    case WXK_UP:
        SetValue(m_value + step, true);
        return true;
    case WXK_DOWN:
        SetValue(m_value - step, true);
        return true;
    case WXK_PAGEUP:
        SetValue(m_value + 10.0 * step, true);
        return true;
    case WXK_PAGEDOWN:
        SetValue(m_value - 10.0 * step, true);
        return true;
    case WXK_ESCAPE:
        // Escape throws away the typed text by writing the stored value back, and returns false so
        // the key still goes on to the default handling.
        RefreshText();
        return false;
    case WXK_SPACE:
        // Space is reported as used, so it is swallowed and never enters the field.
        return true;
    case WXK_TAB:
        if (wxWindow* parent = GetParent()) {
            // Tab becomes a navigation event for the parent, so focus leaves the whole panel.
            // Shift reverses the direction and Ctrl asks for a window change.
            wxNavigationKeyEvent nav;
            nav.SetDirection(!shift);
            nav.SetWindowChange(control);
            nav.SetFromTab(true);
            nav.SetEventObject(parent);
            nav.SetCurrentFocus(this);
            parent->GetEventHandler()->ProcessEvent(nav);
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------

qvEditRange::Edit::Edit(qvEditRange* owner)
    : wxTextCtrl(owner, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                 wxDefaultValidator, "text"),
      m_owner(owner)
{
    // Every handler of Edit reaches the panel through m_owner and checks it for null first.
    Bind(wxEVT_TEXT, &Edit::OnText, this);
    Bind(wxEVT_CHAR, &Edit::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &Edit::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &Edit::OnKillFocus, this);
}

bool qvEditRange::Edit::TryBefore(wxEvent& event)
{
    // The owner may claim a click on the field before the field reacts.
    if (event.GetEventType() == wxEVT_LEFT_DOWN && m_owner &&
        m_owner->GetEventHandler()->ProcessEventLocally(event))
        return true;
    return wxTextCtrl::TryBefore(event);
}

void qvEditRange::Edit::OnText(wxCommandEvent& event)
{
    // This runs on each wxEVT_TEXT, so the stored value follows every keystroke that parses.
    if (m_owner)
        m_owner->OnTextTyped(GetValue());
    event.Skip();
}

void qvEditRange::Edit::OnChar(wxKeyEvent& event)
{
    const int mods = event.GetModifiers();
    const bool used = m_owner && m_owner->HandleKey(event.GetKeyCode(), (mods & wxMOD_SHIFT) != 0,
                                                    (mods & wxMOD_CONTROL) != 0,
                                                    (mods & wxMOD_ALT) != 0);
    // Keys that HandleKey reports as used are not skipped, so the text control never sees them;
    // all other keys go on to normal editing.
    if (!used)
        event.Skip();
}

void qvEditRange::Edit::OnSetFocus(wxFocusEvent& event)
{
    // Selecting everything on focus lets the first keystroke replace the old number.
    SelectAll();
    event.Skip();
}

void qvEditRange::Edit::OnKillFocus(wxFocusEvent& event)
{
    // Leaving the field rewrites it from the stored, clamped value, so an out-of-range or
    // unparsable entry is replaced by the value that was accepted.
    if (m_owner)
        m_owner->RefreshText();
    event.Skip();
}

// ---------------------------------------------------------------------------

qvEditRange::Spin::Spin(qvEditRange* owner)
    : wxSpinButton(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxSP_VERTICAL | wxSP_ARROW_KEYS | wxSP_WRAP, "wxSpinButton"),
      m_owner(owner)
{
    // The toolkit tells up from down by comparing positions, which a wrap
    // would invert: keep the position far from both ends instead.
    SetRange(-kSpinReach, kSpinReach);
    // Position 0 sits in the middle of the range, 1000000 steps from either end.
    SetValue(0);
    Bind(wxEVT_SPIN_UP, &Spin::OnSpinUp, this);
    Bind(wxEVT_SPIN_DOWN, &Spin::OnSpinDown, this);
}

void qvEditRange::Spin::OnSpinUp(wxSpinEvent& event)
{
    if (m_owner)
        m_owner->SetValue(m_owner->m_value + m_owner->m_step, true);
}

void qvEditRange::Spin::OnSpinDown(wxSpinEvent& event)
{
    if (m_owner)
        m_owner->SetValue(m_owner->m_value - m_owner->m_step, true);
}

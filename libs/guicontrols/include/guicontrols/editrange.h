#pragma once
// The numeric entry of every panel: a text field with a spin button beside
// it, keeping a double clamped to a range. Each change of the value is
// announced by a queued qvEVT_EDITRANGE_CHANGED command event (id = the
// control's id, event object = the control); the new value is read with
// GetValue.

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

wxDECLARE_EVENT(qvEVT_EDITRANGE_CHANGED, wxCommandEvent);

class qvEditRange : public wxPanel {
public:
    class Edit;
    class Spin;

    qvEditRange();
    qvEditRange(wxWindow* parent, wxWindowID id, int minIntegerDigits, int minDecimals,
                int maxDecimals, double value, double minimum, double maximum, double step);
    ~qvEditRange() override;

    void SetValue(double value, bool notify);
    double GetValue() const { return m_value; }
    double GetMinimum() const { return m_min; }
    double GetMaximum() const { return m_max; }
    void SetRange(double minimum, double maximum);
    void SetDigits(int minIntegerDigits, int minDecimals, int maxDecimals);

    // Puts the text in unchanged; text that reads as a number also becomes
    // the value. An empty text shows "no common value".
    void SetText(const wxString& text);
    void RefreshText();
    wxString GetText() const;

    Edit* GetEdit() const { return m_edit; }
    Spin* GetSpin() const { return m_spin; }

    // Asked just before a change is announced; true suppresses the event.
    virtual bool OnValueChanging() { return false; }

    // Typed numbers: the current locale first, then "," "." or U+066B as
    // the decimal separator whatever the locale. Non-finite values are refused.
    static bool ReadNumber(const wxString& text, double& value);

    // The key handling of the text field; true when the key was used up.
    bool HandleKey(int keyCode, bool shift, bool control, bool alt);

private:
    friend class Edit;
    friend class Spin;

    void CreateChildren();
    // Clamps and stores; true when the value changed.
    bool AssignValue(double value, bool notify);
    void OnTextTyped(const wxString& text);
    void EnableSpin();

    bool m_handleTextEvents = true;
    Edit* m_edit = nullptr;
    Spin* m_spin = nullptr;
    double m_value = -1.0;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_step = 1.0;
    int m_minIntegerDigits = 0;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;

    wxDECLARE_DYNAMIC_CLASS(qvEditRange);
};

class qvEditRange::Edit : public wxTextCtrl {
public:
    explicit Edit(qvEditRange* owner);

protected:
    bool TryBefore(wxEvent& event) override;

private:
    void OnText(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    qvEditRange* m_owner;
};

class qvEditRange::Spin : public wxSpinButton {
public:
    explicit Spin(qvEditRange* owner);

private:
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);

    qvEditRange* m_owner;
};

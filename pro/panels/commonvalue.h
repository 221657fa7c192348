#pragma once
// A number row of a method page: label, number field, slider and the
// range's two ends. The slider's 0..100 stands for the row's minimum to
// maximum.

#include "panels/settingcontrols.h"

class CommonValue;

class CommonValueEdit : public qvEditRange {
public:
    CommonValueEdit();
    CommonValueEdit(wxWindow* page, double minimum, double maximum, CommonValue* owner);
    CommonValue* GetOwner() const { return m_owner; }

private:
    void OnValueChanged(wxCommandEvent& event);

    CommonValue* m_owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CommonValueEdit);
};

class CommonValueSlider : public wxSlider {
public:
    CommonValueSlider();
    CommonValueSlider(wxWindow* page, int position, CommonValue* owner);
    CommonValue* GetOwner() const { return m_owner; }

private:
    void OnScroll(wxScrollEvent& event);

    CommonValue* m_owner = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CommonValueSlider);
};

class CommonValue : public TriStateContainer {
public:
    static const int kSliderRange = 100;

    CommonValue(wxWindow* page, const FilterSettingInfo* row, const wxString& label,
                float minimum, float maximum);

    CommonValueEdit* GetEdit() const { return m_edit; }
    CommonValueSlider* GetSlider() const { return m_slider; }
    wxStaticText* GetLabel() const { return m_label; }

    // The slider scale over minimum .. maximum; a range without width
    // keeps the slider at 0 and every position at the minimum.
    int ValueToPosition(double value) const;
    double PositionToValue(int position) const;
    // Every 100 / (maximum - minimum) positions, but at least every 5.
    static int TickFrequency(double minimum, double maximum);

    // The field or slider changed the value: the row follows it.
    void TakeEditedValue(double value);
    void OnSliderMoved(int position);

protected:
    void OnStateOff() override;
    void OnStateOn() override;
    void OnStateMixed() override;

private:
    void EnableRange(bool enable);

    double m_min;
    double m_max;
    wxStaticText* m_label = nullptr;
    CommonValueEdit* m_edit;
    CommonValueSlider* m_slider = nullptr;
    wxStaticText* m_minText = nullptr;
    wxStaticText* m_maxText = nullptr;
};

#pragma once
// The numeric entry of an image dimension or resolution: its range and
// number format follow the unit in which the value is shown.

#include <cstdint>

#include "guicontrols/editrange.h"

class qvEditDimension : public qvEditRange {
public:
    // mode: 0 pixels, 1 print, 2 resolution, 3 pixels and print.
    qvEditDimension(wxWindow* parent, int mode, uint32_t maxPixels, bool horizontal);

    // Switches the unit and recomputes the range; the value is neither
    // converted nor announced (callers assign the converted value).
    // reference: the size (or resolution) that 100 percent stands for;
    // resolution: pixels per inch for print lengths.
    void SetUnit(int unit, double reference, double resolution);
    int GetUnit() const { return m_unit; }
    int GetMode() const { return m_mode; }
    int GetFieldIndex() const;

private:
    void UpdateFormat();

    int m_unit = 1;
    int m_mode = 0;
    uint32_t m_maxPixels = 0;
    bool m_horizontal = true;
};

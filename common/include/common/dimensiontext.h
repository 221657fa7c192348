#pragma once
// Reading typed sizes and resolutions: a number with a unit word, or (when
// admitted) the name of a standard size.

#include <wx/string.h>

#include "basalt/sizeunits.h"

// Flags of ParseDimensionText.
enum : int {
    DT_ACCEPT_ZERO = 1,          // a plain 0 is a value
    DT_ACCEPT_STANDARD_SIZE = 2  // standard-size names are read
};

// Returned by ParseSizeValue and ParseResolutionValue when no value could be read.
constexpr int kNoDimensionValue = -0xFFFF;

// The unit a unit word (or a unit's short name) names, adapted to the
// category. False when the text names no unit: the unit is then pixels,
// adapted, which typed sizes without a unit word take.
bool ParseUnitName(const wxString& text, SizeUnit& unit, int category);

// Splits a typed size into its number (value) and unit word (unitText).
bool ParseDimensionText(const wxString& text, double& value, wxString& unitText, int flags);

// 0, or kNoDimensionValue when no value could be read.
int ParseSizeValue(const wxString& text, double& value, SizeUnit& unit, int category, int flags);
// As ParseSizeValue; any percent unit becomes percent of the resolution.
int ParseResolutionValue(const wxString& text, double& value, SizeUnit& unit, int category,
                         int flags);

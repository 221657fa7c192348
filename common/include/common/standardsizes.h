#pragma once
// The built-in table of standard paper, envelope, photo, television and
// display sizes, loaded once into a global list of Dimension entries that the
// size menus read and the size parsers search by name.

#include <cstdint>

#include <wx/string.h>

#include "basalt/sizeunits.h"

// One record of a size table. A name beginning with "+" opens a group (the
// rest is its title), "-" closes it, an empty name with unit SU_NONE is a
// separator; every other record is a size.
struct StandardSizeRecord {
    const char* name;
    uint64_t translate;     // 1: the name goes through the translation at load time
    double width;
    double height;
    uint32_t unit;
};

constexpr int kStandardSizeCount = 162;
extern const StandardSizeRecord StandardSizeTable[kStandardSizeCount];

class Dimension {
public:
    Dimension(const wxString& name, double width, double height, SizeUnit unit);

    const wxString& GetName() const { return m_name; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    SizeUnit GetUnit() const { return m_unit; }

    bool IsSeparator() const;
    // Neither a group heading or end nor a separator.
    bool IsSize() const;
    // A percentage of the same amount on both sides, which suits any image.
    bool IsUniformPercent() const;

    // "US Letter (8 1/2 x 11 inch)", or "8 1/2 x 11 inch" without a name.
    wxString GetLabel() const;

private:
    wxString m_name;
    double m_width;
    double m_height;
    SizeUnit m_unit;
};

// Appends one entry per record; a null table means the built-in one.
void LoadStandardSizes(const StandardSizeRecord* table = nullptr, int count = kStandardSizeCount);
void ClearStandardSizes();
int GetStandardSizeCount();
const Dimension* GetStandardSize(int index);

// The size a typed name denotes (exact name first, then an unambiguous
// beginning); only sizes are found, never group headings or separators.
const Dimension* FindStandardSize(const wxString& text);

// "8 1/2" for halves to ninths, else the locale number with up to 3 decimals.
wxString FormatFraction(double value);

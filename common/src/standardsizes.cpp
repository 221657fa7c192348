/*
 * Keeps a global list of Dimension entries, which LoadStandardSizes appends from a record table
 * (the built-in one by default) and which is read back by index. An entry is a separator when it
 * has no unit and no name. It is a non-size entry when its name starts with "+" or is "-", and a
 * size otherwise. FindStandardSize matches typed text against size names reduced to letters and
 * digits. FormatFraction renders a number the way GetLabel shows it.
 */
#include "common/standardsizes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/wxcrt.h>

#include "basalt/ptrlist.h"
#include "basalt/translate.h"

namespace {

// Loading appends without clearing, so a second load without ClearStandardSizes duplicates every
// entry.
basalt::DynList<Dimension> g_standardSizes;

// For example, "Letter-Size" becomes "LetterSize".
wxString ReducedName(const wxString& text)
{
    wxString reduced;
    for (wxUniChar c : text) {
        if (wxIsalnum(c))
            reduced += c;
    }
    return reduced;
}

} // namespace

Dimension::Dimension(const wxString& name, double width, double height, SizeUnit unit)
    : m_name(name), m_width(width), m_height(height), m_unit(unit)
{
}

bool Dimension::IsSeparator() const
{
    return m_unit == SU_NONE && m_name.empty();
}

bool Dimension::IsSize() const
{
    if (IsSeparator())
        return false;
    return !m_name.StartsWith("+") && m_name != "-";
}

// The same percentage on both sides, such as 50 x 50 in a percent unit.
bool Dimension::IsUniformPercent() const
{
    return IsSize() && IsPercentUnit(m_unit) && m_width == m_height;
}

wxString Dimension::GetLabel() const
{
    const wxString w = FormatFraction(m_width);
    const wxString h = FormatFraction(m_height);
    const wxString u = GetUnitName(m_unit, false);
    if (m_name.empty())
        return wxString::Format("%s x %s %s", w, h, u);
    return wxString::Format("%s (%s x %s %s)", m_name, w, h, u);
}

void LoadStandardSizes(const StandardSizeRecord* table, int count)
{
    if (!table) {
        // When the table is null, count is ignored and the built-in table's own count is used.
        table = StandardSizeTable;
        count = kStandardSizeCount;
    }
    for (int i = 0; i < count; ++i) {
        const StandardSizeRecord& record = table[i];
        wxString name = wxString::FromUTF8(record.name ? record.name : "");
        if (record.translate) {
            // A leading '+' or '-' stays untranslated and only the rest is translated.
            if (!name.empty() && (name[0] == '+' || name[0] == '-'))
                name = name.Left(1) + basalt::Translate(name.Mid(1));
            else
                name = basalt::Translate(name);
        }
        g_standardSizes.Add(
            new Dimension(name, record.width, record.height, static_cast<SizeUnit>(record.unit)));
    }
}

void ClearStandardSizes()
{
    g_standardSizes.DeleteAll();
}

int GetStandardSizeCount()
{
    return static_cast<int>(g_standardSizes.Count());
}

const Dimension* GetStandardSize(int index)
{
    // Negative or out-of-range indexes give nullptr.
    if (index < 0 || static_cast<uint64_t>(index) >= g_standardSizes.Count())
        return nullptr;
    return g_standardSizes.Get(static_cast<uint64_t>(index));
}

const Dimension* FindStandardSize(const wxString& text)
{
    const wxString wanted = ReducedName(text);
    if (wanted.empty())
        return nullptr;

    // Group headings (0 x 0) and separators are no sizes: never found.
    const int count = GetStandardSizeCount();
    std::vector<wxString> reduced;
    reduced.reserve(static_cast<size_t>(count));
    size_t longest = 0;
    for (int i = 0; i < count; ++i) {
        const Dimension* d = GetStandardSize(i);
        // Non-size entries get an empty name, which neither the exact pass nor the prefix pass can
        // match.
        reduced.push_back(d->IsSize() ? ReducedName(d->GetName()) : wxString());
        longest = std::max(longest, reduced.back().length());
    }

    // A case-insensitive exact match wins first.
    for (int i = 0; i < count; ++i) {
        if (!reduced[i].empty() && reduced[i].IsSameAs(wanted, false))
            return GetStandardSize(i);
    }

    // Each pass drops k trailing characters from every name, and it returns only when exactly one
    // shortened name equals the input. For example, with "A4" and "A5", typing "A" gets two
    // matches at k=1, and at k=2 both names are too short, so the result is nullptr.
    for (size_t k = 0; k < longest; ++k) {
        int match = -1;
        int matches = 0;
        for (int i = 0; i < count; ++i) {
            const wxString& name = reduced[i];
            if (name.length() <= k)
                continue;
            if (name.Left(name.length() - k).IsSameAs(wanted, false)) {
                match = i;
                ++matches;
            }
        }
        if (matches == 1)
            return GetStandardSize(match);
    }
    return nullptr;
}

wxString FormatFraction(double value)
{
    // Only fractional parts exactly equal to n/d with d from 2 to 9 are written as fractions,
    // smallest d first. So 8.5 gives "8 1/2" and 11.75 gives "11 3/4". Whole numbers fall through
    // to FormatNumber.
    const double whole = std::floor(value);
    const double f = value - whole;
    // Keeps the whole part within the range the int cast can hold.
    if (std::isfinite(whole) && std::fabs(whole) < 2147483647.0) {
        for (unsigned d = 2; d <= 9; ++d) {
            for (unsigned n = 1; n < d; ++n) {
                if (f == static_cast<double>(n) / d)
                    return wxString::Format("%d %u/%u", static_cast<int>(whole), n, d);
            }
        }
    }
    return FormatNumber(0, 0, 3, value);
}

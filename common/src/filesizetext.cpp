/*
 * Formats a byte count as text in the largest unit it reaches, from bytes up to terabytes, with
 * the unit name translated; FormatFileSize keeps two decimals and FormatFileSizeShort keeps none.
 */
#include "common/filesizetext.h"

#include "basalt/translate.h"
#include "basalt/sizeunits.h"

namespace {

wxString FormatWithUnit(int64_t bytes, int minIntDigits, int minDecimals)
{
    static const struct {
        int64_t size;
        const char* name;
    } kUnits[] = {{1099511627776LL, "TB"}, {1073741824LL, "GB"}, {1048576LL, "MB"}, {1024LL, "KB"}, {1, "bytes"}};
    for (const auto& unit : kUnits) {
        // The size-1 entry matches everything smaller, including zero and negative counts, so the
        // loop always returns.
        if (bytes >= unit.size || unit.size == 1)
            return wxString::Format("%s %s", FormatNumber(minIntDigits, minDecimals, 2, double(bytes) / double(unit.size)),
                                    basalt::Translate(unit.name));
    }
    return wxString();
}

}  // namespace

wxString FormatFileSize(int64_t bytes) { return FormatWithUnit(bytes, 1, 2); }

wxString FormatFileSizeShort(int64_t bytes) { return FormatWithUnit(bytes, 0, 0); }

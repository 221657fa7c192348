/*
 * Splits dotted versions into numeric groups and compares them group by group, after padding the
 * shorter list with zeros.
 */
#include "update/versioncompare.h"

#include <algorithm>

bool ParseVersion(const wxString& text, std::vector<unsigned long long>& parts)
{
    parts.clear();
    if (text.empty())
        return false;
    wxString rest = text;
    for (;;) {
        const wxString part = rest.BeforeFirst('.');
        // Eighteen digits always fit; longer groups are no version of ours.
        if (part.empty() || part.length() > 18 || part.find_first_not_of("0123456789") != wxString::npos)
            return false;
        unsigned long long value = 0;
        part.ToULongLong(&value, 10);
        parts.push_back(value);
        if (!rest.Contains("."))
            return true;
        rest = rest.AfterFirst('.');
    }
}

int CompareVersions(const wxString& a, const wxString& b)
{
    std::vector<unsigned long long> pa, pb;
    // Example: "abc" against "0.1" gives pa {0}, padded to {0,0}, and pb {0,1}, so the result is
    // -1.
    if (!ParseVersion(a, pa))
        pa.assign(1, 0);
    if (!ParseVersion(b, pb))
        pb.assign(1, 0);
    const size_t count = std::max(pa.size(), pb.size());
    pa.resize(count, 0);
    pb.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

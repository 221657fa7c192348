#include "batchlines.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// A header as the configuration reader takes it: "[" up to a "]" that is
// not escaped by a backslash.
bool IsIntactHeader(std::string_view trimmed)
{
    if (trimmed.empty() || trimmed.front() != '[')
        return false;
    for (size_t i = 1; i < trimmed.size(); ++i) {
        if (trimmed[i] == '\\')
            ++i;
        else if (trimmed[i] == ']')
            return true;
    }
    return false;
}

class LineSorter {
public:
    explicit LineSorter(size_t size) { m_out.text.reserve(size); }

    void Take(std::string_view line)
    {
        if (line.size() > kMaxBatchLineBytes) {
            m_out.damaged = true;
            const std::string_view trimmed = TrimLeft(line.substr(0, 256));
            if (!trimmed.empty() && trimmed.front() == '[')
                DropSection(trimmed);
            return;
        }
        if (line.find('\0') == std::string_view::npos) {
            TakeWhole(line);
            return;
        }
        m_out.damaged = true;
        std::string joined(line);
        joined.erase(std::remove(joined.begin(), joined.end(), '\0'), joined.end());
        const std::string_view trimmed = TrimLeft(joined);
        if (!trimmed.empty() && trimmed.front() == '[' && !HasIntactHeaderPiece(line)) {
            DropSection(trimmed);
            return;
        }
        for (size_t start = 0; start <= line.size();) {
            size_t end = line.find('\0', start);
            if (end == std::string_view::npos)
                end = line.size();
            TakeWhole(line.substr(start, end - start));
            start = end + 1;
        }
    }

    BatchLines Result() { return std::move(m_out); }

private:
    static bool HasIntactHeaderPiece(std::string_view line)
    {
        for (size_t start = 0; start <= line.size();) {
            size_t end = line.find('\0', start);
            if (end == std::string_view::npos)
                end = line.size();
            if (IsIntactHeader(TrimLeft(line.substr(start, end - start))))
                return true;
            start = end + 1;
        }
        return false;
    }

    void TakeWhole(std::string_view line)
    {
        const std::string_view trimmed = TrimLeft(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (!IsIntactHeader(trimmed)) {
                m_out.damaged = true;
                DropSection(trimmed);
                return;
            }
            m_dropping = false;
        } else if (m_dropping) {
            return;
        }
        m_out.text.append(line.data(), line.size());
        m_out.text += '\n';
    }

    // Leaves out the lines up to the next intact header; names the item
    // when the header was an item's.
    void DropSection(std::string_view header)
    {
        m_dropping = true;
        std::string_view name = header.substr(1);
        while (!name.empty() && (IsBlank(name.back()) || name.back() == ']'))
            name.remove_suffix(1);
        while (!name.empty() && name.front() == '/')
            name.remove_prefix(1);
        const std::string_view items = "Items/Item";
        if (name.size() <= items.size() || name.substr(0, items.size()) != items)
            return;
        const std::string_view digits = name.substr(items.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return;
        m_out.droppedItems.push_back(wxString::FromUTF8(name.substr(6).data(), name.size() - 6));
    }

    BatchLines m_out;
    bool m_dropping = false;
};

}  // namespace

BatchLines KeepIntactLines(const std::string& utf8)
{
    LineSorter sorter(utf8.size());
    for (size_t start = 0; start < utf8.size();) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        sorter.Take(std::string_view(utf8).substr(start, end - start));
        start = end + 1;
    }
    return sorter.Result();
}

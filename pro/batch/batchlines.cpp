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

    // The sections in the order of their headers' text (stable: repeated
    // headers keep theirs), the lines before the first header first. The
    // configuration reader keeps each level's groups in a sorted array and
    // inserts every new group into it; groups that come in sorted order go
    // to its end, so reading stays linear in the number of items.
    BatchLines Result()
    {
        if (std::is_sorted(m_sections.begin(), m_sections.end(), SectionLess(m_out.text)))
            return std::move(m_out);
        std::stable_sort(m_sections.begin(), m_sections.end(), SectionLess(m_out.text));
        std::string sorted;
        sorted.reserve(m_out.text.size());
        const size_t firstHeader = m_sections.empty() ? m_out.text.size() : FirstHeaderStart();
        sorted.append(m_out.text, 0, firstHeader);
        for (const Section& section : m_sections)
            sorted.append(m_out.text, section.start, section.end - section.start);
        m_out.text = std::move(sorted);
        return std::move(m_out);
    }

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

    struct Section {
        size_t start, end;        // its lines in the kept text
        size_t nameStart, nameEnd;  // the header's text after "["
    };
    class SectionLess {
    public:
        explicit SectionLess(const std::string& text) : m_text(text) {}
        bool operator()(const Section& a, const Section& b) const
        {
            return std::string_view(m_text).substr(a.nameStart, a.nameEnd - a.nameStart) <
                   std::string_view(m_text).substr(b.nameStart, b.nameEnd - b.nameStart);
        }

    private:
        const std::string& m_text;
    };

    size_t FirstHeaderStart() const
    {
        size_t first = m_sections.front().start;
        for (const Section& section : m_sections)
            first = std::min(first, section.start);
        return first;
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
            const size_t start = m_out.text.size();
            const size_t nameStart = start + size_t(trimmed.data() - line.data()) + 1;
            m_sections.push_back(Section{start, start, nameStart, nameStart + trimmed.find(']') - 1});
        } else if (m_dropping) {
            return;
        }
        m_out.text.append(line.data(), line.size());
        m_out.text += '\n';
        if (!m_sections.empty())
            m_sections.back().end = m_out.text.size();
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
    std::vector<Section> m_sections;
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

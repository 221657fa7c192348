#include "batchlines.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <wx/wxcrt.h>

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

// Control characters other than a tab. The writer never puts them into a
// header or an entry's name, and the reader fails its own checks on them
// there; in a value they are a path's own bytes (the writer escapes only
// line ends, tabs, backslashes and quotes) and are read as they are.
bool HasControlCharacters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t';
    });
}

// The configuration reader takes a carriage return anywhere for a line end.
std::string_view WithoutLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Where an entry's name ends, as the configuration reader finds it: at the
// first "=" not escaped by a backslash; npos when there is none.
size_t NameEnd(std::string_view trimmed)
{
    for (size_t i = 0; i < trimmed.size(); i += trimmed[i] == '\\' ? 2 : 1)
        if (trimmed[i] == '=')
            return i;
    return std::string_view::npos;
}

// A value in quotes (after the blanks the reader skips) that holds another
// quote before its end, not escaped: the reader's message about it fails
// the toolkit's own check of its format arguments.
bool HasQuoteInsideQuotes(std::string_view value)
{
    if (std::count(value.begin(), value.end(), '"') < 2)
        return false;
    const wxString text = wxString::FromUTF8(value.data(), value.size());
    auto i = text.begin();
    while (i != text.end() && wxIsspace(*i))
        ++i;
    if (i == text.end() || *i != '"')
        return false;
    for (++i; i != text.end(); ++i) {
        if (*i == '\\') {
            if (++i == text.end())
                break;
        } else if (*i == '"' && i + 1 != text.end()) {
            return true;
        }
    }
    return false;
}

// Backslashes removed as the configuration reader removes them from names:
// each one takes the next character as it is.
std::string Unescaped(std::string_view text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && ++i == text.size())
            break;
        plain += text[i];
    }
    return plain;
}

// A name that is empty once blanks and escapes are gone; the configuration
// reader refuses to make such an entry.
bool IsEmptyName(std::string_view name)
{
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    return Unescaped(name).empty();
}

// An entry line the configuration reader cannot take: a carriage return
// inside it, a control character or nothing in its name, or a quoted value
// with a quote inside. A line without "=" the reader reports itself.
bool IsDamagedEntry(std::string_view line)
{
    const std::string_view body = WithoutLineEnd(line);
    if (body.find('\r') != std::string_view::npos)
        return true;
    const std::string_view trimmed = TrimLeft(body);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
        return false;
    const size_t end = NameEnd(trimmed);
    if (end == std::string_view::npos)
        return HasControlCharacters(trimmed);
    const std::string_view name = trimmed.substr(0, end);
    return HasControlCharacters(name) || IsEmptyName(name) || HasQuoteInsideQuotes(trimmed.substr(end + 1));
}

// The group an intact header names, as the configuration reader finds it:
// escapes removed, empty parts skipped, ".." one level up, letters in
// either case the same. Empty for the top level.
std::string GroupKey(std::string_view trimmed)
{
    size_t end = 1;
    while (trimmed[end] != ']')
        end += trimmed[end] == '\\' ? 2 : 1;
    const std::string name = Unescaped(trimmed.substr(1, end - 1));
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= name.size();) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string_view part = std::string_view(name).substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty()) {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string key;
    for (std::string_view part : parts)
        key.append("/").append(part);
    return wxString::FromUTF8(key.data(), key.size()).Lower().utf8_string();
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
            // A group named a second time would be a second header of one
            // group to the configuration reader, which it cannot take.
            if (!IsIntactHeader(trimmed) || HasControlCharacters(WithoutLineEnd(line)) ||
                !IsFirstHeaderOfItsGroup(trimmed)) {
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
        } else if (IsDamagedEntry(line)) {
            m_out.damaged = true;
            return;
        }
        m_out.text.append(line.data(), line.size());
        m_out.text += '\n';
        if (!m_sections.empty())
            m_sections.back().end = m_out.text.size();
    }

    bool IsFirstHeaderOfItsGroup(std::string_view trimmed)
    {
        std::string key = GroupKey(trimmed);
        return key.empty() || m_groups.insert(std::move(key)).second;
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
    std::unordered_set<std::string> m_groups;  // the groups named by a header so far
    bool m_dropping = false;
};

}  // namespace

BatchLines KeepIntactLines(const std::string& utf8)
{
    LineSorter sorter(utf8.size());
    // A text without a line feed has classic Mac line ends.
    const char lineEnd = utf8.find('\n') == std::string::npos ? '\r' : '\n';
    for (size_t start = 0; start < utf8.size();) {
        size_t end = utf8.find(lineEnd, start);
        if (end == std::string::npos)
            end = utf8.size();
        sorter.Take(std::string_view(utf8).substr(start, end - start));
        start = end + 1;
    }
    return sorter.Result();
}

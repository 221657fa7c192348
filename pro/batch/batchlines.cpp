#include "batchlines.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The characters the configuration reader takes for blanks in some locale.
// It asks the C library's locale (wxIsspace), which in the "C" locale knows
// the ASCII blanks only and in the UTF-8 locales these Unicode spaces too;
// no-break spaces and byte-order marks are blanks in none. Lines are
// decided by this one table, and the kept text leaves the reader nothing
// that its locale could decide otherwise, so a batch gives the same items
// in every locale.
bool IsBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// The reader trims names on the right of ASCII blanks only, in any locale.
bool IsAsciiBlank(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && IsBlank(byte);
}

// The character a UTF-8 sequence starts with and its length in bytes; a
// broken or cut sequence gives U+FFFD, which is no blank.
char32_t DecodeFirst(std::string_view s, size_t& length)
{
    const auto lead = static_cast<unsigned char>(s.front());
    length = 1;
    if (lead < 0x80)
        return lead;
    const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || s.size() < size)
        return 0xFFFD;
    char32_t value = lead & (0x7Fu >> size);
    for (size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(s[i]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        value = (value << 6) | (next & 0x3Fu);
    }
    length = size;
    return value;
}

// The reader passes over the blanks that start a line: what follows
// decides what the line is. Kept lines lose them.
std::string_view TrimLeft(std::string_view s)
{
    size_t length = 0;
    while (!s.empty() && IsBlank(DecodeFirst(s, length)))
        s.remove_prefix(length);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsAsciiBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimAsciiLeft(std::string_view s)
{
    while (!s.empty() && IsAsciiBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

// Where a header's name ends, as the configuration reader finds it: at the
// first "]" after the "[" that is not escaped by a backslash; npos when
// the header does not close.
size_t HeaderEnd(std::string_view header)
{
    for (size_t i = 1; i < header.size(); ++i) {
        if (header[i] == '\\')
            ++i;
        else if (header[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

bool IsIntactHeader(std::string_view trimmed)
{
    return !trimmed.empty() && trimmed.front() == '[' && HeaderEnd(trimmed) != std::string_view::npos;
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

// Where an entry's name ends, as the configuration reader finds it: at the
// first "=" not escaped by a backslash; npos when there is none.
size_t NameEnd(std::string_view trimmed)
{
    for (size_t i = 0; i < trimmed.size(); i += trimmed[i] == '\\' ? 2 : 1)
        if (trimmed[i] == '=')
            return i;
    return std::string_view::npos;
}

// A value in quotes (after the blanks every locale passes over) that holds
// another quote before its end, not escaped: the reader's message about it
// fails the toolkit's own check of its format arguments.
bool HasQuoteInsideQuotes(std::string_view value)
{
    value = TrimAsciiLeft(value);
    if (value.empty() || value.front() != '"')
        return false;
    for (size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '\\')
            ++i;
        else if (value[i] == '"' && i + 1 != value.size())
            return true;
    }
    return false;
}

// A value that starts, after the ASCII blanks, with a Unicode blank: the
// reader passes over that blank too in a locale that takes it for one, and
// the writer leaves it unquoted in a locale that does not. The value is
// what it says, blank included: quoted as the writer quotes a value, with
// its escapes kept and its quotes escaped, it reads so in every locale.
// Empty when the value needs no quotes. A backslash ending the value is
// one the reader drops with a warning; it is dropped here, and damaged told.
std::string QuotedForEveryLocale(std::string_view value, bool& damaged)
{
    value = TrimAsciiLeft(value);
    size_t length = 0;
    if (value.empty() || static_cast<unsigned char>(value.front()) < 0x80 || !IsBlank(DecodeFirst(value, length)))
        return std::string();
    std::string quoted = "\"";
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (i + 1 == value.size()) {
                damaged = true;
                break;
            }
            quoted.append(value.substr(i++, 2));
            continue;
        }
        if (value[i] == '"')
            quoted += '\\';
        quoted += value[i];
    }
    quoted += '"';
    return quoted;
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
bool IsEmptyName(std::string_view name) { return Unescaped(TrimRight(name)).empty(); }

bool IsComment(std::string_view trimmed)
{
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// An entry line the configuration reader cannot take: a control character
// or nothing in its name (the blanks before its "=" are trimmed), or a
// quoted value with a quote inside. A line without "=" the reader reports
// itself.
bool IsDamagedEntry(std::string_view trimmed)
{
    if (IsComment(trimmed))
        return false;
    const size_t end = NameEnd(trimmed);
    if (end == std::string_view::npos)
        return HasControlCharacters(trimmed);
    const std::string_view name = TrimRight(trimmed.substr(0, end));
    return HasControlCharacters(name) || IsEmptyName(name) || HasQuoteInsideQuotes(trimmed.substr(end + 1));
}

// A header with something before it that is a blank in no locale (a
// no-break space, the byte-order mark of a second file joined on) or with
// other damage. The reader refuses such a line when it has no "=" and takes
// it for an entry of the section before when it has one; either way the
// lines after it would go to the section before. A name the writer wrote
// never has characters beyond ASCII before an unescaped "[".
bool IsRefusedHeader(std::string_view trimmed)
{
    if (IsComment(trimmed) || trimmed.front() == '[')
        return false;
    const size_t nameEnd = NameEnd(trimmed);
    if (nameEnd == std::string_view::npos)
        return trimmed.find('[') != std::string_view::npos;
    const auto beyondAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    const auto name = trimmed.substr(0, nameEnd);
    const auto first = std::find_if_not(name.begin(), name.end(), beyondAscii);
    return first != name.begin() && first != name.end() && *first == '[';
}

// The group an intact header names, as the configuration reader finds it:
// escapes removed, empty segments skipped, ".." one level up, letters in
// either case the same. Empty for the top level. A "." segment is left out,
// but the reader keeps its dot for the next segment: "[a/./b]" names "a/.b",
// "[a/./.]" goes up to the top.
std::string GroupKey(std::string_view trimmed)
{
    const size_t end = HeaderEnd(trimmed);
    const std::string name = Unescaped(trimmed.substr(1, end - 1));
    std::vector<std::string> segments;
    std::string segment;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') {
            segment += name[i];
        } else if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            segment.clear();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(std::move(segment));
            segment.clear();
        }
    }
    std::string key;
    for (const std::string& each : segments)
        key.append("/").append(each);
    return wxString::FromUTF8(key.data(), key.size()).Lower().utf8_string();
}

// An entry whose value starts with a Unicode blank, with that value quoted
// as every locale reads it; empty for any other line, which every locale
// reads as it is.
std::string RequotedEntry(std::string_view trimmed, bool& damaged)
{
    const size_t end = NameEnd(trimmed);
    if (IsComment(trimmed) || trimmed.front() == '[' || end == std::string_view::npos)
        return std::string();
    const std::string quoted = QuotedForEveryLocale(trimmed.substr(end + 1), damaged);
    return quoted.empty() ? quoted : std::string(trimmed.substr(0, end + 1)) + quoted;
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

    // A kept line starts with what decides it, so that no locale's blanks
    // decide it otherwise.
    void TakeWhole(std::string_view line)
    {
        const std::string_view trimmed = TrimLeft(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            // A group named a second time would be a second header of one
            // group to the configuration reader, which it cannot take.
            const size_t end = HeaderEnd(trimmed);
            if (end == std::string_view::npos || HasControlCharacters(trimmed.substr(0, end)) ||
                !IsFirstHeaderOfItsGroup(trimmed)) {
                m_out.damaged = true;
                DropSection(trimmed);
                return;
            }
            m_dropping = false;
            const size_t start = m_out.text.size();
            m_sections.push_back(Section{start, start, start + 1, start + end});
            Keep(trimmed);
        } else if (IsRefusedHeader(trimmed)) {
            m_out.damaged = true;
            DropSection(trimmed.substr(trimmed.find('[')));
        } else if (m_dropping) {
            return;
        } else if (IsDamagedEntry(trimmed)) {
            m_out.damaged = true;
        } else {
            const std::string requoted = RequotedEntry(trimmed, m_out.damaged);
            Keep(requoted.empty() ? trimmed : std::string_view(requoted));
        }
    }

    void Keep(std::string_view line)
    {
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
        const size_t end = HeaderEnd(header);
        std::string_view name = header.substr(1, end == std::string_view::npos ? end : end - 1);
        while (!name.empty() && (IsAsciiBlank(name.back()) || name.back() == ']'))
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

// Where the line starting at start ends, and where the next one starts: the
// configuration reader ends a line at a line feed, a carriage return and
// line feed pair or a carriage return alone, so a Windows file copied once
// more as text (two carriage returns, then a line feed) has an empty line
// after each.
size_t LineEnd(const std::string& text, size_t start, size_t& next)
{
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    next = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return end;
}

}  // namespace

BatchLines KeepIntactLines(const std::string& utf8)
{
    LineSorter sorter(utf8.size());
    for (size_t start = 0, next = 0; start < utf8.size(); start = next) {
        const size_t end = LineEnd(utf8, start, next);
        sorter.Take(std::string_view(utf8).substr(start, end - start));
    }
    return sorter.Result();
}

std::string QuoteUnicodeBlankValues(const std::string& utf8)
{
    std::string text;
    text.reserve(utf8.size());
    bool damaged = false;
    for (size_t start = 0; start < utf8.size();) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string_view line = std::string_view(utf8).substr(start, end - start);
        const std::string requoted = RequotedEntry(line, damaged);
        text += requoted.empty() ? line : std::string_view(requoted);
        if (end < utf8.size())
            text += '\n';
        start = end + 1;
    }
    return text;
}

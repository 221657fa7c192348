#include "batchlines.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "batchlayout.h"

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

// A name that is empty once blanks and escapes are gone; the configuration
// reader refuses to make such an entry.
bool IsEmptyName(std::string_view name) { return UnescapedName(TrimRight(name)).empty(); }

bool IsComment(std::string_view trimmed)
{
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// An entry line the configuration reader cannot take: a control character
// or nothing in its name (the blanks before its "=" are trimmed), or a
// quoted value with a quote inside.
bool IsDamagedEntry(std::string_view trimmed)
{
    const size_t end = NameEnd(trimmed);
    const std::string_view name = TrimRight(trimmed.substr(0, end));
    return HasControlCharacters(name) || IsEmptyName(name) || HasQuoteInsideQuotes(trimmed.substr(end + 1));
}

// The item whose header a line that does not start with "[" once was: one
// that shows an item's name ("Items/Item1") where an entry has its name
// (the whole of a line without "=" or of a comment). The writer puts an
// item's name into no other line, so such a line is that item's header,
// damaged: a character before its "[" (one that is a blank in no locale, a
// letter, an escape), an "=" after it, the "[" gone. The reader would
// refuse it or take it for an entry, and the item's lines would go to the
// item before. Empty for any other line.
std::string_view DamagedHeaderItem(std::string_view trimmed)
{
    const size_t end = IsComment(trimmed) ? std::string_view::npos : NameEnd(trimmed);
    return ItemNameIn(trimmed.substr(0, end));
}

// The group of these segments as the configuration reader finds it, its
// letters in either case the same; empty for the top level.
std::string GroupKey(const std::vector<std::string>& segments)
{
    std::string key;
    for (const std::string& segment : segments)
        key.append("/").append(segment);
    return wxString::FromUTF8(key.data(), key.size()).Lower().utf8_string();
}

// The key an entry line sets in its group, as the configuration compares
// keys: trimmed, escapes removed, ASCII letters in either case the same (a
// key of other letters is no key of a batch).
std::string EntryKey(std::string_view trimmed)
{
    std::string key = UnescapedName(TrimRight(trimmed.substr(0, NameEnd(trimmed))));
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return key;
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
            const std::string_view start = TrimLeft(line.substr(0, 256));
            if (!start.empty() && start.front() == '[')
                DropSection(ItemNameIn(start));
            else if (const std::string_view item = DamagedHeaderItem(start); !item.empty())
                DropSection(item);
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
            DropSection(ItemNameIn(trimmed));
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
        if (!std::is_sorted(m_sections.begin(), m_sections.end(), SectionLess(m_out.text))) {
            std::stable_sort(m_sections.begin(), m_sections.end(), SectionLess(m_out.text));
            std::string sorted;
            sorted.reserve(m_out.text.size());
            const size_t firstHeader = m_sections.empty() ? m_out.text.size() : FirstHeaderStart();
            sorted.append(m_out.text, 0, firstHeader);
            for (const Section& section : m_sections)
                sorted.append(m_out.text, section.start, section.end - section.start);
            m_out.text = std::move(sorted);
        }
        LeaveOutRepeatedKeys();
        return std::move(m_out);
    }

private:
    static bool HasIntactHeaderPiece(std::string_view line)
    {
        for (size_t start = 0; start <= line.size();) {
            size_t end = line.find('\0', start);
            if (end == std::string_view::npos)
                end = line.size();
            const std::string_view piece = TrimLeft(line.substr(start, end - start));
            if (!piece.empty() && piece.front() == '[' && HeaderEnd(piece) != std::string_view::npos)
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
    // decide it otherwise. A line that is no header costs only itself; a
    // damaged header costs its section.
    void TakeWhole(std::string_view line)
    {
        const std::string_view trimmed = TrimLeft(line);
        if (trimmed.empty())
            return;
        if (trimmed.front() == '[') {
            TakeHeader(trimmed);
            return;
        }
        if (const std::string_view item = DamagedHeaderItem(trimmed); !item.empty()) {
            m_out.damaged = true;
            DropSection(item);
            return;
        }
        if (m_dropping || IsComment(trimmed))
            return;
        // A line without "=" is none the writer wrote.
        if (NameEnd(trimmed) == std::string_view::npos || IsDamagedEntry(trimmed)) {
            m_out.damaged = true;
            return;
        }
        TakeEntry(trimmed);
    }

    // A header that does not close, or with a control character in its
    // name, or that names a group already named, is damaged: the reader
    // would fail its own checks on it or put its lines into the section
    // before. What follows its "]" is no part of it: a comment, or damage.
    void TakeHeader(std::string_view trimmed)
    {
        const size_t end = HeaderEnd(trimmed);
        if (end == std::string_view::npos || HasControlCharacters(trimmed.substr(0, end))) {
            m_out.damaged = true;
            DropSection(ItemNameIn(trimmed));
            return;
        }
        const std::string_view header = trimmed.substr(0, end + 1);
        if (!IsComment(TrimLeft(trimmed.substr(end + 1))))
            m_out.damaged = true;
        const std::vector<std::string> segments = GroupSegments(header);
        std::string group = GroupKey(segments);
        if (!group.empty() && !m_groups.insert(group).second) {
            m_out.damaged = true;
            DropSection(ItemNameIn(trimmed));
            return;
        }
        m_dropping = false;
        m_group = std::move(group);
        m_item = ItemOfGroup(segments);
        // A line that shows another item's name than its group's is that
        // item's header, damaged ("[]Items/Item1]", "[Items/Item1 ]"): the
        // item is named. Its lines stay in this group, which is not that
        // item's: the reader tells a group it does not use, or a key of no
        // item.
        if (const std::string_view shown = ItemNameIn(trimmed); shown != m_item)
            Name(shown);
        const size_t start = m_out.text.size();
        m_sections.push_back(Section{start, start, start + 1, start + end});
        Keep(header);
    }

    // A key given twice in one group would leave only the later value, which
    // may be the next item's, whose header was lost: an item with a key
    // given twice is unreadable, and any other group loses that key.
    void TakeEntry(std::string_view trimmed)
    {
        const std::string key = EntryKey(trimmed);
        if (!m_keys.insert(m_group + '\n' + key).second) {
            m_out.damaged = true;
            if (!m_item.empty())
                m_refusedItems.insert(m_group);
            else
                m_repeatedKeys.insert(m_group + '\n' + key);
            const std::string name = UnescapedName(TrimRight(trimmed.substr(0, NameEnd(trimmed))));
            if (m_group == "/items" && !BatchItemDigits(wxString::FromUTF8(name)).empty())
                Name(name);
        }
        const std::string requoted = RequotedEntry(trimmed, m_out.damaged);
        Keep(requoted.empty() ? trimmed : std::string_view(requoted));
    }

    void Keep(std::string_view line)
    {
        m_out.text.append(line.data(), line.size());
        m_out.text += '\n';
        if (!m_sections.empty())
            m_sections.back().end = m_out.text.size();
    }

    // The kept text without the refused items and the keys given twice.
    void LeaveOutRepeatedKeys()
    {
        if (m_refusedItems.empty() && m_repeatedKeys.empty())
            return;
        std::string kept;
        kept.reserve(m_out.text.size());
        std::string group;
        bool refused = false;
        for (size_t start = 0; start < m_out.text.size();) {
            const size_t end = m_out.text.find('\n', start) + 1;
            const std::string_view line = std::string_view(m_out.text).substr(start, end - start - 1);
            start = end;
            if (line.front() == '[') {
                const std::vector<std::string> segments = GroupSegments(line);
                group = GroupKey(segments);
                refused = m_refusedItems.count(group) > 0;
                if (refused)
                    Name(ItemOfGroup(segments));
            } else if (m_repeatedKeys.count(group + '\n' + EntryKey(line)) > 0) {
                continue;
            }
            if (!refused)
                kept.append(line).append("\n");
        }
        m_out.text = std::move(kept);
    }

    void Name(std::string_view item)
    {
        if (!item.empty())
            m_out.droppedItems.push_back(wxString::FromUTF8(item.data(), item.size()));
    }

    // Leaves out the lines up to the next intact header; names the item
    // when the damaged header showed one.
    void DropSection(std::string_view item)
    {
        m_dropping = true;
        Name(item);
    }

    BatchLines m_out;
    std::vector<Section> m_sections;
    std::unordered_set<std::string> m_groups;  // the groups named by a header so far
    bool m_dropping = false;
    std::string m_group;  // the group of the lines taken now
    std::string m_item;   // the item that group is, if any
    std::unordered_set<std::string> m_keys;          // group and key of each entry kept
    std::unordered_set<std::string> m_refusedItems;  // groups of items with a key given twice
    std::unordered_set<std::string> m_repeatedKeys;  // group and key given twice elsewhere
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

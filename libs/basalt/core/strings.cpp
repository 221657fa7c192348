/*
 * Supplies the byte-string helpers (length, comparison, integer parsing, UTF-8 decoding and
 * checking), the heap-backed `string` class and the `Strings` list built on it. A `string` holds
 * either a null `m_data` or a NUL-terminated buffer of `m_capacity` bytes. `Reserve` grows that
 * buffer in 256-byte steps, and `Assign` and `AppendBytes` are the write paths that the other
 * members funnel into. `Strings` keeps its `string` records in one raw block, also grown in steps
 * of 256 elements. It builds each record with placement new, destroys it by an explicit destructor
 * call, and moves records with plain byte copies.
 */
#include "basalt/strings.h"

#include <new>

#include "basalt/memory.h"

namespace basalt {

namespace {

// Only space and tab count as blanks for `TrimLeft` and `Trim`; line breaks are kept.
const char kBlanks[] = " \t";

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Bytes compare as signed 8-bit values, but a proper prefix always sorts
// first (a NUL is not compared as a value).
int CompareBytes(const char* a, const char* b, bool fold) {
    // A null pointer compares as the empty text, so `StrCompare(nullptr, "")` is 0.
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        const signed char ca = static_cast<signed char>(fold ? FoldCase(*a) : *a);
        const signed char cb = static_cast<signed char>(fold ? FoldCase(*b) : *b);
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        // The prefix rule overrides the signed value: for "ab" against "ab\xE9" the third bytes
        // are 0 and -23, yet the shorter text still sorts first.
        if (ca == 0)
            return -1;
        if (cb == 0)
            return 1;
        // Because bytes are signed, every byte from 0x80 up sorts before ASCII: 'a' (97) against
        // 0xC3 (-61) gives 1.
        return ca < cb ? -1 : 1;
    }
}

bool InSet(char c, const char* set, size_t setLength) {
    for (size_t i = 0; i < setLength; ++i)
        if (set[i] == c)
            return true;
    return false;
}

// Decimal digits of the magnitude, with '-' for negative values; the most
// negative value is handled by working in unsigned arithmetic.
void AppendDecimal(string& out, int64_t value) {
    char digits[24];
    int n = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // The do-while writes a single '0' for zero; 24 bytes hold the 20 digits of the largest
    // magnitude.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        out.Append('-');
    // Digits were collected least significant first, so they are emitted in reverse.
    while (n > 0)
        out.Append(digits[--n]);
}

}  // namespace

size_t StrLen(const char* s) {
    if (!s)
        return 0;
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

int StrCompare(const char* a, const char* b) { return CompareBytes(a, b, false); }

int StrCompareNoCase(const char* a, const char* b) { return CompareBytes(a, b, true); }

bool StrEqualN(const void* a, const void* b, size_t n, bool caseSensitive) {
    // Case folding covers ASCII A-Z only; other bytes must match exactly.
    if (caseSensitive)
        return MemEqual(a, b, n);
    const auto* pa = static_cast<const char*>(a);
    const auto* pb = static_cast<const char*>(b);
    for (size_t i = 0; i < n; ++i)
        if (FoldCase(pa[i]) != FoldCase(pb[i]))
            return false;
    return true;
}

// Advances the cursor past blanks, one sign and the digits, leaving it on the first other byte: "
// -12x" returns -12 with the cursor on 'x'. With no digits the result is 0, and the cursor has
// still moved past any sign.
int ParseInt(const char*& cursor) {
    if (!cursor)
        return 0;
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    bool negative = false;
    if (*cursor == '-' || *cursor == '+')
        negative = *cursor++ == '-';
    // Unsigned arithmetic wraps by definition; the conversion back to int is
    // modular since C++20, so the 32-bit wrap-around is exact.
    uint32_t value = 0;
    while (*cursor >= '0' && *cursor <= '9')
        value = value * 10u + static_cast<uint32_t>(*cursor++ - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

// Reads one sequence, advances the cursor past the bytes it accepted, and returns the code point
// or -1. Lead bytes up to six-byte forms are accepted, so values reach 0x7FFFFFFF.
int Utf8Decode(const char*& cursor) {
    static const uint32_t kSmallest[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    const auto lead = static_cast<uint8_t>(*cursor++);
    if (lead < 0x80)
        return lead;
    int k = 0;
    // k counts the lead's high one bits: 0xC3 gives 2. A stray continuation byte gives 1, and 0xFE
    // or 0xFF give 7 or 8; all three are rejected.
    while (k < 8 && (lead & (0x80 >> k)))
        ++k;
    if (k < 2 || k > 6)
        return -1;
    // The lead contributes its low 8-k bits. For 0xC3 0xA9 this gives 3, then (3 << 6) | 0x29 =
    // 0xE9.
    uint32_t value = lead & ((1u << (8 - k)) - 1);
    for (int i = 1; i < k; ++i) {
        const auto c = static_cast<uint8_t>(*cursor);
        if ((c & 0xC0) != 0x80)
            return -1;  // a NUL stays under the cursor
        ++cursor;
        value = (value << 6) | (c & 0x3F);
    }
    // A longer form than the value needs would let a filter that looks
    // for plain bytes (such as '/' or NUL) be bypassed.
    if (value < kSmallest[k])
        return -1;
    return static_cast<int>(value);
}

bool IsValidUtf8(const char* s) {
    if (!s)
        return true;
    // Stops at the first bad sequence; a null pointer counts as valid.
    while (*s)
        if (Utf8Decode(s) < 0)
            return false;
    return true;
}

// ---- construction, assignment, storage -------------------------------------

string::string() { Reserve(0); }

// A count of npos means "up to the NUL"; a null text gives an empty, buffered string.
string::string(const char* text, size_t count) {
    Assign(text, count);
}

// Copying a moved-from string, whose data is null, still gives a buffered empty string because
// `Assign` reserves for length 0.
string::string(const string& other) { Assign(other.m_data, npos); }

// The source is left with no buffer; any later write to it reallocates through `Reserve`.
string::string(string&& other) noexcept : m_data(other.m_data), m_capacity(other.m_capacity) {
    other.m_data = nullptr;
    other.m_capacity = 0;
}

string::string(int value) {
    Reserve(0);
    AppendDecimal(*this, value);
}

string::~string() { Clear(); }

string& string::operator=(const char* text) {
    Assign(text, npos);
    return *this;
}

string& string::operator=(const string& other) {
    if (this != &other)
        Assign(other.m_data, npos);
    return *this;
}

string& string::operator=(string&& other) noexcept {
    if (this != &other) {
        Clear();
        m_data = other.m_data;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_capacity = 0;
    }
    return *this;
}

string& string::operator=(int value) {
    // Empties the text while keeping the buffer, then writes the digits.
    Assign("", npos);
    AppendDecimal(*this, value);
    return *this;
}

void string::Clear() {
    MemFree(m_data);
    m_data = nullptr;
    m_capacity = 0;
}

void string::Reserve(size_t n) {
    // Room is needed for n bytes plus the NUL. The buffer never shrinks.
    if (m_data && m_capacity >= n + 1)
        return;
    // Rounds n+1 up to a multiple of 256: n=0 and n=255 give 256, and n=256 gives 512.
    const size_t capacity = (n + 256) & ~size_t(255);
    auto* data = static_cast<char*>(MemAlloc(capacity));
    if (m_data)
        MemCopy(data, m_data, StrLen(m_data) + 1);
    else
        data[0] = 0;
    MemFree(m_data);
    m_data = data;
    m_capacity = capacity;
}

void string::Assign(const char* text, size_t count) {
    const size_t n = !text ? 0 : (count == npos ? StrLen(text) : count);
    // The source may lie inside this string's own buffer.
    if (text && m_data && text >= m_data && text < m_data + m_capacity) {
        string copy(text, n);
        *this = static_cast<string&&>(copy);
        return;
    }
    // Emptying first means a regrowing `Reserve` copies only the NUL, not old text that is about
    // to be overwritten.
    if (m_data)
        m_data[0] = 0;
    Reserve(n);
    if (n)
        MemCopy(m_data, text, n);
    m_data[n] = 0;
}

void string::AppendBytes(const char* bytes, size_t count) {
    // Same hazard as in `Assign`: growing would free the source. The recursive call reads from the
    // copy's own buffer, so it takes the normal path.
    if (m_data && bytes >= m_data && bytes < m_data + m_capacity) {
        string copy(bytes, count);
        AppendBytes(copy.m_data, count);
        return;
    }
    const size_t length = Length();
    Reserve(length + count);
    if (count)
        MemCopy(m_data + length, bytes, count);
    m_data[length + count] = 0;
}

// ---- comparison and access -------------------------------------------------

bool string::operator==(const char* other) const { return StrCompare(m_data, other) == 0; }

bool operator==(const char* a, const string& b) { return StrCompare(a, b.c_str()) == 0; }

int string::CompareNoCase(const char* other) const { return StrCompareNoCase(m_data, other); }

char string::CharFromEnd(int n) const {
    const auto length = static_cast<int64_t>(Length());
    // n counts from 1: `CharFromEnd(1)` is the last byte. Values outside 1..length give 0.
    if (n < 1 || n > length)
        return 0;
    return m_data[length - n];
}

// ---- search ----------------------------------------------------------------

int string::Find(const char* needle, int start, bool caseSensitive) const {
    const size_t needleLength = StrLen(needle);
    const size_t length = Length();
    if (needleLength == 0 || length == 0)
        return -1;
    // A negative start scans from 0; a start past the end leaves the loop empty. An empty needle
    // gives -1, not 0.
    size_t i = start < 0 ? 0 : static_cast<size_t>(start);
    for (; i + needleLength <= length; ++i)
        if (StrEqualN(m_data + i, needle, needleLength, caseSensitive))
            return static_cast<int>(i);
    return -1;
}

bool string::Contains(const char* needle, bool caseSensitive) const {
    return Find(needle, 0, caseSensitive) != -1;
}

bool string::ContainsChar(char c, bool caseSensitive) const {
    if (c == 0)
        return false;
    const char needle[2] = {c, 0};
    return Find(needle, 0, caseSensitive) != -1;
}

int string::FindChar(char c, int start) const {
    const size_t length = Length();
    const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from > length)
        return -1;
    // Searching for NUL reports the terminator's position, which is the length.
    if (c == 0)
        return static_cast<int>(length);
    for (size_t i = from; i < length; ++i)
        if (m_data[i] == c)
            return static_cast<int>(i);
    return -1;
}

int string::SpanOf(const string& set, int start) const {
    const size_t length = Length();
    const size_t setLength = set.Length();
    size_t i = start < 0 ? 0 : static_cast<size_t>(start);
    // Returns a count of bytes from start, not an index.
    if (i >= length)
        return 0;
    const size_t from = i;
    while (i < length && InSet(m_data[i], set.m_data, setLength))
        ++i;
    return static_cast<int>(i - from);
}

int string::SpanOfFromEnd(const string& set) const {
    const size_t length = Length();
    const size_t setLength = set.Length();
    size_t n = 0;
    while (n < length && InSet(m_data[length - 1 - n], set.m_data, setLength))
        ++n;
    return static_cast<int>(n);
}

// ---- pieces ----------------------------------------------------------------

string string::Left(int n) const {
    if (n <= 0)
        return string();
    const size_t length = Length();
    if (static_cast<size_t>(n) >= length)
        return *this;
    return string(m_data, static_cast<size_t>(n));
}

string string::Right(int n) const {
    if (n <= 0)
        return string();
    const size_t length = Length();
    if (static_cast<size_t>(n) >= length)
        return *this;
    return string(m_data + length - static_cast<size_t>(n), static_cast<size_t>(n));
}

string string::Mid(int pos, int n) const {
    // A negative pos eats into the count: `Mid(-2, 5)` on "abcdef" keeps 3 bytes from 0, giving
    // "abc". 64-bit arithmetic keeps `n + pos` from overflowing int.
    int64_t count = n;
    int64_t from = pos;
    if (from < 0) {
        count += from;
        from = 0;
    }
    const auto length = static_cast<int64_t>(Length());
    if (count <= 0 || from >= length)
        return string();
    if (count > length - from)
        count = length - from;
    return string(m_data + from, static_cast<size_t>(count));
}

string string::Tail(int start) const {
    const auto length = static_cast<int64_t>(Length());
    if (start >= length)
        return string();
    if (start <= 0)
        return *this;
    // Index start to the end equals the last length-start bytes.
    return Right(static_cast<int>(length - start));
}

string string::DropRight(int n) const {
    // A negative n makes keep exceed the length, so the whole text comes back.
    const auto keep = static_cast<int64_t>(Length()) - n;
    if (keep <= 0)
        return string();
    if (keep >= static_cast<int64_t>(Length()))
        return *this;
    return Left(static_cast<int>(keep));
}

string string::DirPart() const {
    const size_t length = Length();
    // Only '\\' separates. `DirPart` keeps the separator: for "a\\b.txt" it is "a\\" and
    // `FilePart` is "b.txt". Without a backslash the directory is empty and the file part is the
    // whole text.
    for (size_t i = length; i > 0; --i)
        if (m_data[i - 1] == '\\')
            return string(m_data, i);
    return string();
}

string string::FilePart() const {
    const size_t length = Length();
    for (size_t i = length; i > 0; --i)
        if (m_data[i - 1] == '\\')
            return string(m_data + i);
    return *this;
}

string string::Reversed() const {
    string out(*this);
    const size_t length = out.Length();
    for (size_t i = 0; i < length / 2; ++i) {
        const char c = out.m_data[i];
        out.m_data[i] = out.m_data[length - 1 - i];
        out.m_data[length - 1 - i] = c;
    }
    return out;
}

string string::Upper() const {
    string out(*this);
    for (char* p = out.m_data; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - ('a' - 'A'));
    return out;
}

string string::Lower() const {
    string out(*this);
    for (char* p = out.m_data; *p; ++p)
        *p = FoldCase(*p);
    return out;
}

string string::TrimLeftOf(const char* set) const {
    const size_t setLength = StrLen(set);
    const size_t length = Length();
    size_t i = 0;
    while (i < length && InSet(m_data[i], set, setLength))
        ++i;
    // With no buffer the length is 0, so a null source gives an empty string.
    return string(m_data ? m_data + i : nullptr, length - i);
}

string string::TrimRightOf(const char* set) const {
    const size_t setLength = StrLen(set);
    size_t length = Length();
    while (length > 0 && InSet(m_data[length - 1], set, setLength))
        --length;
    return string(m_data, length);
}

string string::TrimLeft() const { return TrimLeftOf(kBlanks); }

string string::Trim() const { return TrimLeftOf(kBlanks).TrimRightOf(kBlanks); }

string string::PadLeft(int width, const char* pad, bool truncate) const {
    const auto length = static_cast<int64_t>(Length());
    const size_t padLength = StrLen(pad);
    // The pad text repeats from its start: "7" padded to width 3 with "ab" gives "ab7".
    if (length < width && padLength > 0) {
        string out;
        const auto count = static_cast<size_t>(width - length);
        // Pad bytes go straight into the fresh buffer and are terminated before the original text
        // is appended.
        out.Reserve(count + static_cast<size_t>(length));
        for (size_t i = 0; i < count; ++i)
            out.m_data[i] = pad[i % padLength];
        out.m_data[count] = 0;
        out.Append(c_str());
        return out;
    }
    // Truncation keeps the rightmost bytes: "12345" at width 3 gives "345".
    if (length >= width && truncate)
        return Right(width);
    return *this;
}

string string::PadRight(int width, const char* pad, bool truncate) const {
    const auto length = static_cast<int64_t>(Length());
    const size_t padLength = StrLen(pad);
    if (length < width && padLength > 0) {
        string out(*this);
        const auto count = static_cast<size_t>(width - length);
        out.Reserve(count + static_cast<size_t>(length));
        for (size_t i = 0; i < count; ++i)
            out.m_data[length + static_cast<int64_t>(i)] = pad[i % padLength];
        // length + count equals width, so this is the terminator's place.
        out.m_data[width] = 0;
        return out;
    }
    // Truncation here keeps the leftmost bytes.
    if (length >= width && truncate)
        return Left(width);
    return *this;
}

string string::Replace(const char* find, const char* with, bool caseSensitive) const {
    const size_t findLength = StrLen(find);
    if (findLength == 0)
        return *this;
    const size_t withLength = StrLen(with);
    const size_t length = Length();
    string out;
    size_t i = 0;
    while (i < length) {
        // Matches do not overlap; scanning resumes after each one, so "aaa" with "aa" replaced by
        // "b" gives "ba".
        if (i + findLength <= length && StrEqualN(m_data + i, find, findLength, caseSensitive)) {
            out.AppendBytes(with, withLength);
            i += findLength;
        } else {
            out.AppendBytes(m_data + i, 1);
            ++i;
        }
    }
    return out;
}

// ---- building text ---------------------------------------------------------

string& string::Append(const char* text) {
    const size_t n = StrLen(text);
    if (n)
        AppendBytes(text, n);
    return *this;
}

string& string::Append(char c) {
    if (c)
        AppendBytes(&c, 1);
    else
        Reserve(Length());  // like any write, leaves the string buffered
    return *this;
}

string& string::Append(int value) {
    AppendDecimal(*this, value);
    return *this;
}

int string::AppendUtf8(uint32_t codePoint) {
    if (codePoint <= 127) {
        Append(static_cast<char>(codePoint));
        return 1;
    }
    // Six bytes carry at most 31 bits; a code point with bit 31 set has no
    // encoding and appends nothing.
    if (codePoint & 0x80000000u)
        return 0;
    static const uint8_t kMarker[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    int high = 31;
    while (!(codePoint & (1u << high)))
        --high;
    // high is the top set bit, and (high+4)/5 picks the byte count. 0x7FF (high 10) needs 2 bytes,
    // 0x800 (high 11) needs 3, 0xFFFF needs 3 and 0x10000 needs 4.
    const int count = (high + 4) / 5;
    char bytes[6];
    // For 0xE9, count is 2: the lead is 0xC0 | 3 = 0xC3 and the tail is 0x80 | 0x29 = 0xA9.
    bytes[0] = static_cast<char>(kMarker[count] | (codePoint >> (6 * (count - 1))));
    for (int i = 1; i < count; ++i)
        bytes[i] = static_cast<char>(0x80 | ((codePoint >> (6 * (count - 1 - i))) & 0x3F));
    AppendBytes(bytes, static_cast<size_t>(count));
    return count;
}

string string::FormatHex(uint64_t value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[17];
    // Digits fill from the end with no prefix or padding: 0 gives "0" and 255 gives "FF".
    int n = 16;
    text[n] = 0;
    do {
        text[--n] = digits[value & 15];
        value >>= 4;
    } while (value);
    return string(text + n);
}

string operator+(const string& a, const char* b) {
    string out(a);
    out.Append(b);
    return out;
}

string operator+(const string& a, const string& b) { return a + b.c_str(); }

string operator+(const string& a, int b) {
    string out(a);
    out.Append(b);
    return out;
}

string operator+(const char* a, const string& b) {
    string out(a);
    out.Append(b.c_str());
    return out;
}

// ---- Strings ---------------------------------------------------------------

Strings::~Strings() {
    // Destroys every record, then frees the raw block.
    Clear();
    MemFree(m_items);
}

Strings::Strings(Strings&& other) noexcept
    : m_items(other.m_items), m_count(other.m_count), m_capacity(other.m_capacity) {
    other.m_items = nullptr;
    other.m_count = other.m_capacity = 0;
}

Strings& Strings::operator=(Strings&& other) noexcept {
    if (this != &other) {
        Clear();
        MemFree(m_items);
        m_items = other.m_items;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
        other.m_items = nullptr;
        other.m_count = other.m_capacity = 0;
    }
    return *this;
}

void Strings::Reserve(size_t n) {
    if (m_capacity >= n)
        return;
    // Capacity counts elements, rounded up to 256. Reserve(0) on an empty list returns early, so
    // the block can stay null.
    const size_t capacity = (n + 255) & ~size_t(255);
    auto* items = static_cast<string*>(MemAlloc(capacity * sizeof(string)));
    // A string holds no pointer into itself, so its record may be moved
    // with a plain byte copy.
    if (m_count)
        MemCopy(static_cast<void*>(items), static_cast<const void*>(m_items), m_count * sizeof(string));
    MemFree(m_items);
    m_items = items;
    m_capacity = capacity;
}

void Strings::AddEmpty(size_t n) {
    Reserve(m_count + n);
    for (size_t i = 0; i < n; ++i)
        new (&m_items[m_count++]) string();
}

void Strings::Add(const char* text) {
    AddEmpty(1);
    m_items[m_count - 1] = text;
}

int Strings::Find(const char* text, int start, bool caseSensitive) const {
    for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < m_count; ++i) {
        // Linear scan from start; a negative start scans from 0.
        const bool equal = caseSensitive ? StrCompare(m_items[i].c_str(), text) == 0
                                         : m_items[i].CompareNoCase(text) == 0;
        if (equal)
            return static_cast<int>(i);
    }
    return -1;
}

int Strings::AddUnique(const char* text, bool caseSensitive) {
    const int found = Find(text, 0, caseSensitive);
    if (found != -1)
        return found;
    Add(text);
    return static_cast<int>(m_count - 1);
}

void Strings::RemoveAt(size_t index) {
    // The record is destroyed before later records slide down over it by byte copy, as in
    // `Reserve`. The index is not checked against the count.
    m_items[index].~string();
    --m_count;
    if (index < m_count)
        MemMove(static_cast<void*>(m_items + index), static_cast<const void*>(m_items + index + 1),
                (m_count - index) * sizeof(string));
}

void Strings::RemoveEmpty() {
    // Walking backwards means a removal never shifts a record that is still to be visited.
    for (size_t i = m_count; i > 0; --i)
        if (m_items[i - 1].IsEmpty())
            RemoveAt(i - 1);
}

void Strings::Clear() {
    // Destroys records last first; the block and its capacity stay for reuse.
    while (m_count > 0)
        m_items[--m_count].~string();
}

string Strings::Join(const char* separator, bool trailing) const {
    string out;
    for (size_t i = 0; i < m_count; ++i) {
        if (i > 0)
            out.Append(separator);
        out.Append(m_items[i].c_str());
    }
    // The trailing separator is added even to an empty list, so `Join(",", true)` on it gives ",".
    if (trailing)
        out.Append(separator);
    return out;
}

int Strings::Split(const char* text, const char* separator) {
    const size_t length = StrLen(text);
    // Empty text adds nothing and returns 0.
    if (length == 0)
        return 0;
    const size_t separatorLength = StrLen(separator);
    if (separatorLength == 0) {
        Add(text);
        return 1;
    }
    // Pieces are copied out before anything is added, so text may point into
    // one of this list's own strings.
    Strings pieces;
    size_t from = 0;
    // Pieces do not overlap and empty pieces are kept: "a,,b" on "," gives "a", "" and "b", and
    // "a," gives "a" and "". They are appended after any existing items, and the count of new
    // items is returned.
    for (size_t i = 0; i + separatorLength <= length;) {
        if (MemEqual(text + i, separator, separatorLength)) {
            pieces.AddEmpty(1);
            // The temporary piece is moved into the record that `AddEmpty` just built.
            pieces.m_items[pieces.m_count - 1] = string(text + from, i - from);
            i += separatorLength;
            from = i;
        } else {
            ++i;
        }
    }
    pieces.Add(text + from);
    for (size_t i = 0; i < pieces.m_count; ++i)
        Add(pieces.m_items[i].c_str());
    return static_cast<int>(pieces.m_count);
}

void Strings::Trim() {
    // Each trimmed copy replaces its record by move assignment.
    for (size_t i = 0; i < m_count; ++i)
        m_items[i] = m_items[i].Trim();
}

}  // namespace basalt

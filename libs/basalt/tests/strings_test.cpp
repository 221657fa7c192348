/*
 * Tests the string library. It covers C-string helpers that accept null pointers (comparison,
 * integer parsing, UTF-8 decoding and validation), the growable string class with its 256-byte
 * capacity steps, its search, substring, padding and replacement methods, and the Strings list
 * that splits, joins, searches and removes its elements. Most tests loop over tables of inputs and
 * expected outputs, with a failure message naming the failing row. Several cases feed a string its
 * own text or push a list past its capacity, to check that content survives when storage moves.
 * Items copies a list into std::vector<std::string> so whole lists compare in one EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "basalt/strings.h"

namespace basalt {
namespace {

std::vector<std::string> Items(const Strings& list) {
    std::vector<std::string> v;
    for (size_t i = 0; i < list.Count(); ++i)
        v.emplace_back(list[i].c_str());
    return v;
}

// ---- free functions on C strings ------------------------------------------

TEST(StrCompare, SignedBytesAndPrefixes) {
    // cs is the expected result of StrCompare and nocase that of StrCompareNoCase; the results are
    // exactly -1, 0 or 1, and null compares equal to "".
    const struct { const char* a; const char* b; int cs; int nocase; } cases[] = {
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"\xC3\xA9", "a", -1, -1},  // bytes 0x80-0xFF sort before ASCII
        {"ab", "ab\xC3", -1, -1},   // a proper prefix still sorts first
        {"ABC", "abc", -1, 0},
        {"abc", "ABD", 1, -1},
        {nullptr, "", 0, 0},
        {nullptr, "a", -1, -1},
        {"a", nullptr, 1, 1},
        {"same", "same", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrCompare(c.a, c.b), c.cs) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
        EXPECT_EQ(StrCompareNoCase(c.a, c.b), c.nocase) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
    // A null pointer has length 0.
    EXPECT_EQ(StrLen(nullptr), 0u);
    EXPECT_EQ(StrLen("abc"), 3u);
    // Only the first 3 bytes are compared; the last argument true asks for a case-sensitive
    // comparison.
    EXPECT_TRUE(StrEqualN("abcX", "abcY", 3, true));
    EXPECT_FALSE(StrEqualN("aBc", "abc", 3, true));
    EXPECT_TRUE(StrEqualN("aBc", "AbC", 3, false));
    // '[' and '{' differ only in the 0x20 bit, like a case pair, but only A-Z fold, so they stay
    // different.
    EXPECT_FALSE(StrEqualN("a[", "a{", 2, false));  // only A-Z fold
}

TEST(ParseInt, ParsesAndWrapsWithoutSignedOverflow) {
    // consumed is how far the cursor advances: leading spaces, tabs and a sign are passed even
    // when no digit follows, as in "-" (1) and " - 5" (2, stopping at the space after the sign);
    // 4294967297 is 2^32 + 1 and wraps to 1.
    const struct { const char* text; int value; size_t consumed; } cases[] = {
        {"42x", 42, 2},
        {"  \t-17 rest", -17, 6},
        {"+5", 5, 2},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 1},
        {" - 5", 0, 2},
        {"2147483647", INT_MAX, 10},
        {"-2147483648", INT_MIN, 11},
        {"2147483648", INT_MIN, 10},           // 32-bit wrap-around
        {"4294967297", 1, 10},
        {"99999999999", 1215752191, 11},       // 99999999999 mod 2^32
        {"-99999999999", -1215752191, 12},
    };
    for (const auto& c : cases) {
        // ParseInt takes the cursor by reference and leaves it after the last byte it read.
        const char* cursor = c.text;
        EXPECT_EQ(ParseInt(cursor), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(cursor - c.text), c.consumed) << c.text;
    }
    // A null cursor yields 0.
    const char* null = nullptr;
    EXPECT_EQ(ParseInt(null), 0);
}

TEST(Utf8Decode, DecodesValidSequences) {
    // Sequences of up to six bytes are accepted, reaching 0x7FFFFFFF; each case is a single
    // sequence, so the cursor must end on the terminating NUL.
    const struct { const char* bytes; int value; } cases[] = {
        {"A", 'A'},
        {"\xC3\xA9", 0xE9},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xED\xA0\x80", 0xD800},  // surrogates are not rejected
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xF8\x88\x80\x80\x80", 0x200000},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF},
    };
    for (const auto& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(Utf8Decode(cursor), c.value) << std::hex << c.value;
        EXPECT_EQ(*cursor, 0) << std::hex << c.value;
    }
}

TEST(Utf8Decode, RejectsMalformedAndOverlongForms) {
    // cursorAfter is how many bytes the failed decode consumed: one for a bad lead byte or for a
    // lead not followed by a continuation byte, and the whole sequence for an overlong form.
    const struct { const char* bytes; size_t cursorAfter; } cases[] = {
        {"\x80", 1},                      // continuation byte as lead
        {"\xBF", 1},
        {"\xFE", 1},                      // seven leading ones
        {"\xFF", 1},
        {"\xC3", 1},                      // truncated: the cursor stays on the NUL
        {"\xE2\x82", 2},
        {"\xC3\x41", 1},                  // not a continuation byte
        {"\xC0\xAF", 2},                  // overlong '/'
        {"\xC1\xBF", 2},                  // overlong 0x7F
        {"\xC0\x80", 2},                  // overlong NUL
        {"\xE0\x80\xAF", 3},              // overlong '/'
        {"\xE0\x9F\xBF", 3},              // overlong 0x7FF
        {"\xF0\x8F\xBF\xBF", 4},          // overlong 0xFFFF
        {"\xF8\x87\xBF\xBF\xBF", 5},
        {"\xFC\x83\xBF\xBF\xBF\xBF", 6},
    };
    for (const auto& c : cases) {
        const char* cursor = c.bytes;
        // (&c - cases) is the row index, since the byte strings do not print readably.
        EXPECT_EQ(Utf8Decode(cursor), -1) << "case " << (&c - cases);
        EXPECT_EQ(static_cast<size_t>(cursor - c.bytes), c.cursorAfter) << "case " << (&c - cases);
    }
}

TEST(Utf8Decode, IsValidUtf8) {
    // A null pointer and the empty string both count as valid.
    EXPECT_TRUE(IsValidUtf8(nullptr));
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_FALSE(IsValidUtf8("caf\xC3"));
    EXPECT_FALSE(IsValidUtf8("a\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));  // Latin-1
}

TEST(AppendUtf8, EncodesAndRoundTrips) {
    string s;
    // U+00E9 takes two bytes; the return value is the number of bytes appended.
    EXPECT_EQ(s.AppendUtf8(0xE9), 2);
    EXPECT_EQ(s, "\xC3\xA9");

    // Code points on each side of every length boundary, up to the 31-bit maximum; 0x1FFFFF still
    // encodes in 4 bytes.
    const struct { uint32_t code; int bytes; } cases[] = {
        {0x41, 1},       {0x7F, 1},       {0x80, 2},       {0x7FF, 2},      {0x800, 3},
        {0xFFFF, 3},     {0x10000, 4},    {0x10FFFF, 4},   {0x1FFFFF, 4},   {0x200000, 5},
        {0x3FFFFFF, 5},  {0x4000000, 6},  {0x7FFFFFFF, 6},
    };
    for (const auto& c : cases) {
        string t;
        EXPECT_EQ(t.AppendUtf8(c.code), c.bytes) << std::hex << c.code;
        EXPECT_EQ(t.Length(), static_cast<size_t>(c.bytes));
        const char* cursor = t.c_str();
        // Each encoding must decode back to its code point.
        EXPECT_EQ(Utf8Decode(cursor), static_cast<int>(c.code)) << std::hex << c.code;
        EXPECT_TRUE(IsValidUtf8(t));
    }
    string u("x");
    EXPECT_EQ(u.AppendUtf8(0x80000000u), 0);  // no encoding exists
    // A failed append leaves the string as it was.
    EXPECT_EQ(u, "x");
}

// ---- construction, storage, assignment ------------------------------------

TEST(String, EmptyStatesAllReadAsEmpty) {
    // Three ways to reach an empty string: default construction, Clear, and being moved from.
    string def;
    string cleared("abc");
    cleared.Clear();
    string source("abc");
    string moved(std::move(source));  // the source is left without buffer
    string* const states[] = {&def, &cleared, &source};
    for (string* s : states) {
        // Comparing with "", with nullptr and with "" on the left all treat an empty string as
        // equal.
        EXPECT_TRUE(*s == "");
        EXPECT_TRUE(*s == nullptr);
        EXPECT_TRUE("" == *s);
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_EQ(s->Find("a"), -1);
        EXPECT_EQ(s->Left(3), "");
        s->Append("again");  // still writable
        EXPECT_EQ(*s, "again");
    }
    // A default string has already allocated one 256-byte step.
    EXPECT_EQ(def.Capacity(), 256u);
    EXPECT_EQ(moved, "abc");
    // Clear on a string that holds a buffer (from the Append in the loop) releases it, leaving
    // capacity 0.
    cleared.Clear();
    EXPECT_EQ(cleared.Capacity(), 0u);
}

TEST(String, CapacityGrowsIn256ByteSteps) {
    // Capacity is the smallest multiple of 256 above the reserved length, leaving room for the
    // terminator: 255 fits in 256, while 256 needs 512.
    const struct { size_t reserve, capacity; } cases[] = {{0, 256}, {255, 256}, {256, 512}, {511, 512}, {512, 768}};
    for (const auto& c : cases) {
        string s("keep");
        s.Reserve(c.reserve);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.reserve;
        EXPECT_EQ(s, "keep");
    }
    string s;
    s.Reserve(1000);
    // Neither Reserve nor assignment shrinks: the 1024 bytes from Reserve(1000) stay through
    // Reserve(10) and through assigning a short string.
    s.Reserve(10);  // never shrinks
    EXPECT_EQ(s.Capacity(), 1024u);
    s = "short";
    EXPECT_EQ(s.Capacity(), 1024u);
}

TEST(String, ConstructionForms) {
    // The length argument copies that many bytes; npos copies up to the terminator.
    EXPECT_EQ(string("abcdef", 3), "abc");
    EXPECT_EQ(string("abc", string::npos), "abc");
    EXPECT_EQ(string(nullptr), "");
    EXPECT_EQ(string(nullptr, 0), "");
    const struct { int value; const char* text; } ints[] = {
        {0, "0"}, {7, "7"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : ints) {
        // The constructor, assignment and Append all format an int in decimal, including INT_MIN,
        // whose magnitude does not fit an int.
        EXPECT_EQ(string(c.value), c.text);
        string s("old");
        s = c.value;
        EXPECT_EQ(s, c.text);
        string t("n=");
        t.Append(c.value);
        EXPECT_EQ(t, (std::string("n=") + c.text).c_str());
    }
    // Copy construction gives an independent buffer, so writing the copy leaves the original
    // unchanged.
    string copy("deep");
    string other(copy);
    other[0] = 'k';
    EXPECT_EQ(copy, "deep");
    EXPECT_EQ(other, "keep");
    string a("x");
    // Assigning nullptr empties the string.
    a = nullptr;
    EXPECT_EQ(a, "");
}

TEST(String, AppendingOwnTextDoublesIt) {
    string s("abc");
    s.Append(s);
    EXPECT_EQ(s, "abcabc");

    std::string big(200, 'q');
    string g(big.c_str());
    // 200 bytes fit in one 256-byte step, so the next append must grow the buffer while reading
    // from the old one.
    ASSERT_EQ(g.Capacity(), 256u);
    g.Append(g.c_str());  // 400 bytes: the buffer moves during the append
    EXPECT_EQ(g.Length(), 400u);
    EXPECT_EQ(g, (big + big).c_str());

    string t("abcdef");
    // The right side points into t's own buffer, two bytes in.
    t = t.c_str() + 2;  // assigning a piece of itself
    EXPECT_EQ(t, "cdef");
    // Self-assignment keeps the text.
    t = t;
    EXPECT_EQ(t, "cdef");
}

TEST(String, ComparisonAndAccess) {
    const string s("Hello");
    EXPECT_TRUE(s == string("Hello"));
    EXPECT_TRUE(s != "hello");
    EXPECT_TRUE(s != string("Help"));
    EXPECT_TRUE("Hello" == s);
    EXPECT_EQ(s[1], 'e');
    EXPECT_EQ(s[size_t(4)], 'o');
    EXPECT_EQ(strcmp(s, "Hello"), 0);  // usable as a C string

    // CompareNoCase returns -1, 0 or 1; an empty string sorts before any other.
    const struct { const char* a; const char* b; int result; } nocase[] = {
        {"abc", "ABC", 0}, {"abc", "", 1}, {"", "", 0}, {"", "a", -1}, {"abc", "abd", -1}, {"b", "A", 1}};
    for (const auto& c : nocase) {
        EXPECT_EQ(string(c.a).CompareNoCase(c.b), c.result) << c.a << " vs " << c.b;
        EXPECT_EQ(string(c.a).EqualsNoCase(c.b), c.result == 0);
    }

    // CharFromEnd(1) is the last character and CharFromEnd(5) the first of "Hello"; a count of 0,
    // below 0 or past the length gives 0.
    const struct { int n; char c; } fromEnd[] = {{1, 'o'}, {5, 'H'}, {6, 0}, {0, 0}, {-1, 0}};
    for (const auto& c : fromEnd)
        EXPECT_EQ(s.CharFromEnd(c.n), c.c) << c.n;
    // An empty string gives 0 as well.
    EXPECT_EQ(string().CharFromEnd(1), 0);
}

// ---- search ----------------------------------------------------------------

TEST(String, Find) {
    const string s("abcABCabc");
    // A start below 0 searches from 0, a start too late for any match gives -1, and an empty or
    // null needle is never found; the third field true means case-sensitive.
    const struct { const char* needle; int start; bool cs; int result; } cases[] = {
        {"bc", 0, true, 1},  {"bc", 2, true, 7},  {"bc", -5, true, 1}, {"BC", 0, true, 4},
        {"BC", 0, false, 1}, {"bc", 8, true, -1}, {"bc", 99, true, -1}, {"", 0, true, -1},
        {nullptr, 0, true, -1}, {"abcABCabcd", 0, true, -1}, {"abcABCabc", 0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Find(c.needle, c.start, c.cs), c.result) << (c.needle ? c.needle : "null") << " from " << c.start;
    EXPECT_TRUE(s.Contains("cAB", true));
    EXPECT_FALSE(s.Contains("cab", true));
    EXPECT_TRUE(s.Contains("cab", false));
    EXPECT_FALSE(s.Contains("xyz", false));
    EXPECT_TRUE(s.ContainsChar('A', true));
    EXPECT_FALSE(string("abc").ContainsChar('B', true));
    EXPECT_TRUE(string("abc").ContainsChar('B', false));
    // For ContainsChar the terminator is not a character of the string, though FindChar below
    // finds it.
    EXPECT_FALSE(s.ContainsChar(0, true));
}

TEST(String, FindCharAndSpans) {
    const string s("abcabc");
    // FindChar with 0 finds the terminator at index 6, also when starting there, but gives -1 from
    // start 7; a negative start searches from 0.
    const struct { char c; int start; int result; } cases[] = {
        {'c', 0, 2}, {'c', 3, 5}, {'c', -3, 2}, {'z', 0, -1}, {0, 0, 6}, {0, 6, 6}, {0, 7, -1}, {'a', 7, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(s.FindChar(c.c, c.start), c.result) << int(c.c) << " from " << c.start;

    const string t("aabbcab");
    const string set("ab");
    // SpanOf counts the bytes from start that belong to the set: "aabb" from 0 gives 4, "bb" from
    // 2 gives 2, and 'c' or a start at or past the end gives 0.
    EXPECT_EQ(t.SpanOf(set, 0), 4);
    EXPECT_EQ(t.SpanOf(set, 2), 2);
    EXPECT_EQ(t.SpanOf(set, 4), 0);
    EXPECT_EQ(t.SpanOf(set, 7), 0);
    EXPECT_EQ(t.SpanOf(set, 50), 0);
    // SpanOfFromEnd counts the same way from the end: "ab" ends the text, so 2; an empty set gives
    // 0.
    EXPECT_EQ(t.SpanOfFromEnd(set), 2);
    EXPECT_EQ(string("abab").SpanOfFromEnd(set), 4);
    EXPECT_EQ(t.SpanOfFromEnd(string("")), 0);
}

// ---- pieces ----------------------------------------------------------------

TEST(String, Pieces) {
    const string s("abcdef");
    // Each case runs one method on a fresh or const string, and out-of-range lengths and positions
    // clamp: Mid(-2, 5) keeps the part of [-2, 3) inside the string, "abc", while Mid(-9, 5)
    // covers [-9, -4) and is empty. Tail(n) drops the first n bytes, DirPart keeps the trailing
    // backslash, and Upper and Lower leave the UTF-8 bytes of é unchanged.
    const struct { const char* name; std::function<string()> op; const char* expected; } cases[] = {
        {"Left 2", [&] { return s.Left(2); }, "ab"},
        {"Left 0", [&] { return s.Left(0); }, ""},
        {"Left -1", [&] { return s.Left(-1); }, ""},
        {"Left 99", [&] { return s.Left(99); }, "abcdef"},
        {"Right 2", [&] { return s.Right(2); }, "ef"},
        {"Right 0", [&] { return s.Right(0); }, ""},
        {"Right 6", [&] { return s.Right(6); }, "abcdef"},
        {"Mid 1 3", [&] { return s.Mid(1, 3); }, "bcd"},
        {"Mid -2 5", [&] { return s.Mid(-2, 5); }, "abc"},
        {"Mid -9 5", [&] { return s.Mid(-9, 5); }, ""},
        {"Mid 4 99", [&] { return s.Mid(4, 99); }, "ef"},
        {"Mid 6 1", [&] { return s.Mid(6, 1); }, ""},
        {"Mid 2 0", [&] { return s.Mid(2, 0); }, ""},
        {"Tail 2", [&] { return s.Tail(2); }, "cdef"},
        {"Tail 6", [&] { return s.Tail(6); }, ""},
        {"Tail -1", [&] { return s.Tail(-1); }, "abcdef"},
        {"DropRight 2", [&] { return s.DropRight(2); }, "abcd"},
        {"DropRight 9", [&] { return s.DropRight(9); }, ""},
        {"DropRight 0", [&] { return s.DropRight(0); }, "abcdef"},
        {"Reversed", [&] { return s.Reversed(); }, "fedcba"},
        {"Upper", [] { return string("aZ\xC3\xA9-q").Upper(); }, "AZ\xC3\xA9-Q"},
        {"Lower", [] { return string("aZ\xC3\x89-Q").Lower(); }, "az\xC3\x89-q"},
        {"DirPart", [] { return string("a\\b\\c.txt").DirPart(); }, "a\\b\\"},
        {"FilePart", [] { return string("a\\b\\c.txt").FilePart(); }, "c.txt"},
        {"DirPart none", [] { return string("c.txt").DirPart(); }, ""},
        {"FilePart none", [] { return string("c.txt").FilePart(); }, "c.txt"},
        {"TrimLeftOf", [] { return string("xxyabcx").TrimLeftOf("xy"); }, "abcx"},
        {"TrimRightOf", [] { return string("xabcyx").TrimRightOf("xy"); }, "xabc"},
        {"TrimRightOf all", [] { return string("xyx").TrimRightOf("xy"); }, ""},
        {"TrimRightOf null", [] { return string(" a ").TrimRightOf(nullptr); }, " a "},
        {"TrimLeft", [] { return string(" \t a b \t").TrimLeft(); }, "a b \t"},
        {"Trim", [] { return string(" \t a b \t").Trim(); }, "a b"},
        {"Trim blank", [] { return string(" \t ").Trim(); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.op(), c.expected) << c.name;
    EXPECT_EQ(s, "abcdef");  // the source is unchanged
}

TEST(String, Padding) {
    // PadLeft repeats the pad text from its start until the width is reached, so "ab" padded to 5
    // with "xy" gets "xyx" in front; an empty or null pad leaves the text as it is. With truncate,
    // a longer text is cut to the width, PadLeft keeping the right end and PadRight the left, and
    // a width of -1 leaves nothing.
    const struct { const char* text; int width; const char* pad; bool truncate; const char* left; const char* right; } cases[] = {
        {"ab", 5, "xy", false, "xyxab", "abxyx"},
        {"ab", 5, "", false, "ab", "ab"},
        {"ab", 5, nullptr, true, "ab", "ab"},
        {"abcdef", 3, "0", true, "def", "abc"},
        {"abcdef", 3, "0", false, "abcdef", "abcdef"},
        {"abc", 3, "0", true, "abc", "abc"},
        {"", 2, "0", false, "00", "00"},
        {"a", -1, "0", true, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(string(c.text).PadLeft(c.width, c.pad, c.truncate), c.left) << c.text << " " << c.width;
        EXPECT_EQ(string(c.text).PadRight(c.width, c.pad, c.truncate), c.right) << c.text << " " << c.width;
    }
    EXPECT_EQ(string("7").PadLeft(300, "0").Length(), 300u);  // beyond one buffer
}

TEST(String, Replace) {
    // Matches are replaced left to right without overlap, so "aaa" with "aa" becomes "ba"; a null
    // replacement deletes each match, an empty or null search text changes nothing, and the fourth
    // field true means case-sensitive.
    const struct { const char* text; const char* find; const char* with; bool cs; const char* expected; } cases[] = {
        {"aaa", "aa", "b", true, "ba"},  // non-overlapping, left to right
        {"a-b-c", "-", "--", true, "a--b--c"},
        {"Hello hello", "HELLO", "bye", false, "bye bye"},
        {"Hello hello", "HELLO", "bye", true, "Hello hello"},
        {"a.b.c", ".", nullptr, true, "abc"},
        {"abc", "", "x", true, "abc"},
        {"abc", nullptr, "x", true, "abc"},
        {"abc", "abc", "", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(string(c.text).Replace(c.find, c.with, c.cs), c.expected) << c.text;
}

TEST(String, AppendAndConcatenation) {
    string s("a");
    // Each Append returns the string, so calls chain; an int appends its decimal text, and a null
    // pointer or empty string appends nothing.
    s.Append("bc").Append('d').Append(-5).Append(static_cast<const char*>(nullptr)).Append("");
    EXPECT_EQ(s, "abcd-5");
    // Appending the NUL character leaves the string unchanged.
    s.Append('\0');
    EXPECT_EQ(s, "abcd-5");

    const string a("ab");
    // + builds a new string with a C string, a string or an int on the other side, the int in
    // decimal, and leaves a unchanged.
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ(a + string("cd"), "abcd");
    EXPECT_EQ(a + 12, "ab12");
    EXPECT_EQ(a + -3, "ab-3");
    EXPECT_EQ("x" + a, "xab");
    EXPECT_EQ(a, "ab");
}

TEST(String, FormatHex) {
    // FormatHex writes no leading zeros, so 0 gives "0" and 0x10 gives "10"; the flag picks
    // upper-case or lower-case digits.
    const struct { uint64_t value; bool upper; const char* text; } cases[] = {
        {0, true, "0"}, {255, true, "FF"}, {255, false, "ff"}, {0x1234ABCD, true, "1234ABCD"},
        {UINT64_MAX, true, "FFFFFFFFFFFFFFFF"}, {0x10, false, "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(string::FormatHex(c.value, c.upper), c.text);
}

// ---- Strings ---------------------------------------------------------------

TEST(Strings, SplitAndJoin) {
    // Split appends the pieces after what the list already holds and returns how many it added: a
    // trailing separator adds an empty last piece, "," alone gives two empty pieces, empty or null
    // text adds none, and an empty or null separator adds the whole text as one piece. A separator
    // may be several bytes, and adjacent separators yield empty pieces.
    const struct { const char* text; const char* separator; std::vector<std::string> pieces; } cases[] = {
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {}},
        {nullptr, ",", {}},
        {"a,b", nullptr, {"a,b"}},
        {"a,b", "", {"a,b"}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
    };
    for (const auto& c : cases) {
        Strings list;
        // The item added first shows that Split appends rather than replacing.
        list.Add("pre");
        EXPECT_EQ(list.Split(c.text, c.separator), static_cast<int>(c.pieces.size())) << (c.text ? c.text : "null");
        std::vector<std::string> expected{"pre"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(Items(list), expected);
    }

    Strings list;
    // Join puts the separator between items, and after the last one too when the flag is true, so
    // even an empty list then gives the separator alone.
    EXPECT_EQ(list.Join(";", false), "");
    EXPECT_EQ(list.Join(";", true), ";");
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.Join(", ", false), "a, b");
    EXPECT_EQ(list.Join(";", true), "a;b;");
}

TEST(Strings, SplitOfOwnElement) {
    Strings list;
    list.Add("x,y,z");
    // The text being split is the list's own first element, read while new elements are added to
    // the same list.
    list.Split(list[0], ",");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"x,y,z", "x", "y", "z"}));
}

TEST(Strings, FindAddUniqueRemove) {
    Strings list;
    list.Add("Alpha");
    list.Append("beta");
    // A null pointer adds an empty element, which Find("") finds at index 2.
    list.Add(nullptr);
    EXPECT_EQ(list.Find("beta"), 1);
    // The second argument is the index to start from and the third, when true, makes the
    // comparison case-sensitive.
    EXPECT_EQ(list.Find("BETA", 0, true), -1);
    EXPECT_EQ(list.Find("BETA", 0, false), 1);
    EXPECT_EQ(list.Find("Alpha", 1), -1);
    EXPECT_EQ(list.Find(""), 2);
    // AddUnique returns the index of an existing match (0, found case-insensitively), or appends
    // and returns the new index (3) when the case-sensitive search finds none.
    EXPECT_EQ(list.AddUnique("alpha", false), 0);
    EXPECT_EQ(list.AddUnique("alpha", true), 3);
    EXPECT_EQ(list.Count(), 4u);

    // RemoveEmpty drops the two added empties and the one from nullptr, leaving three items in
    // order.
    list.AddEmpty(2);
    list.RemoveEmpty();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "beta", "alpha"}));
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"beta", "alpha"}));
    list.RemoveAt(1);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"beta"}));
}

TEST(Strings, ReserveAndGrowthKeepStrings) {
    Strings list;
    // A new list has no record storage.
    EXPECT_EQ(list.Capacity(), 0u);
    // Record capacity grows in steps of 256, and a smaller Reserve(3) keeps the 512.
    const struct { size_t n, capacity; } cases[] = {{1, 256}, {256, 256}, {257, 512}, {3, 512}};
    for (const auto& c : cases) {
        list.Reserve(c.n);
        EXPECT_EQ(list.Capacity(), c.capacity) << c.n;
    }
    for (int i = 0; i < 600; ++i)
        list.Add(string(i));  // moves the records twice
    // 600 records need three 256-record steps.
    EXPECT_EQ(list.Capacity(), 768u);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(list[static_cast<size_t>(i)], string(i));
    list.AddEmpty(1);
    // An element added by AddEmpty is a default string with its 256-byte buffer.
    EXPECT_EQ(list[600].Capacity(), 256u);
    EXPECT_EQ(list[600], "");
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    // Clear empties the list but keeps its record storage.
    EXPECT_EQ(list.Capacity(), 768u);
    list.Add("again");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"again"}));
}

TEST(Strings, TrimAndMove) {
    Strings list;
    list.Add("  a ");
    list.Add("\tb");
    // Trim strips leading and trailing spaces and tabs from each element.
    list.Trim();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
    Strings moved(std::move(list));
    // The moved-from list is left empty.
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(Items(moved), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace basalt

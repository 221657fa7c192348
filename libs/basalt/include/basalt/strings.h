#pragma once
// The base library's 8-bit (UTF-8 by convention) text type `string`, its
// list `Strings`, and free functions on C strings. Every operation works on
// bytes; only the UTF-8 functions know multi-byte sequences. A null C string
// reads as the empty text everywhere.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace basalt {

size_t StrLen(const char* s);                          // 0 for null
int StrCompare(const char* a, const char* b);          // -1, 0, 1; bytes signed
int StrCompareNoCase(const char* a, const char* b);    // ASCII A-Z folded
bool StrEqualN(const void* a, const void* b, size_t n, bool caseSensitive);
// Skips blanks, one optional sign, then decimal digits with 32-bit
// wrap-around; the cursor stops on the first unused byte.
int ParseInt(const char*& cursor);
// One UTF-8 sequence; -1 when malformed or overlong.
int Utf8Decode(const char*& cursor);
bool IsValidUtf8(const char* s);

class string;

namespace detail {

// One argument of string::Format, captured with its kind so that a
// placeholder of another type can never misread it.
struct FormatArg {
    enum Kind { Signed, Unsigned, Real, Text };
    Kind kind;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    const char* s = nullptr;
};

template <class T>
FormatArg MakeFormatArg(const T& v) {
    using D = std::remove_cvref_t<T>;
    FormatArg a{FormatArg::Text};
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = FormatArg::Signed;
        a.i = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<D>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<D>>(v));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = FormatArg::Signed;
        a.i = static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = FormatArg::Unsigned;
        a.u = static_cast<uint64_t>(v);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Real;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.s = nullptr;
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
        // C strings, char arrays and basalt::string
        a.s = static_cast<const char*>(v);
    } else {
        static_assert(std::is_same_v<D, void>, "string::Format: unsupported argument type");
    }
    return a;
}

}  // namespace detail

class string {
public:
    // The count meaning "up to the NUL".
    static constexpr size_t npos = 0x7fffffff;

    string();
    string(const char* text, size_t count = npos);
    string(const string& other);
    string(string&& other) noexcept;
    explicit string(int value);
    ~string();

    string& operator=(const char* text);
    string& operator=(const string& other);
    string& operator=(string&& other) noexcept;
    string& operator=(int value);

    void Clear();            // frees the buffer; still reads as empty
    void Reserve(size_t n);  // room for n bytes plus the NUL

    const char* c_str() const { return m_data ? m_data : ""; }
    operator const char*() const { return c_str(); }
    size_t Length() const { return StrLen(m_data); }
    bool IsEmpty() const { return !m_data || !*m_data; }
    size_t Capacity() const { return m_capacity; }

    bool operator==(const char* other) const;
    bool operator==(const string& other) const { return *this == other.c_str(); }
    int CompareNoCase(const char* other) const;
    bool EqualsNoCase(const char* other) const { return CompareNoCase(other) == 0; }

    // No bound check.
    template <std::integral I>
    char& operator[](I index) { return m_data[index]; }
    template <std::integral I>
    const char& operator[](I index) const { return m_data[index]; }
    char CharFromEnd(int n) const;

    int Find(const char* needle, int start = 0, bool caseSensitive = true) const;
    bool Contains(const char* needle, bool caseSensitive = true) const;
    bool ContainsChar(char c, bool caseSensitive = true) const;
    int FindChar(char c, int start = 0) const;
    int SpanOf(const string& set, int start = 0) const;
    int SpanOfFromEnd(const string& set) const;

    string Left(int n) const;
    string Right(int n) const;
    string Mid(int pos, int n) const;
    string Tail(int start) const;
    string DropRight(int n) const;
    string DirPart() const;
    string FilePart() const;
    string Reversed() const;
    string Upper() const;
    string Lower() const;
    string TrimLeftOf(const char* set) const;
    string TrimRightOf(const char* set) const;
    string TrimLeft() const;
    string Trim() const;
    string PadLeft(int width, const char* pad, bool truncate = false) const;
    string PadRight(int width, const char* pad, bool truncate = false) const;
    string Replace(const char* find, const char* with, bool caseSensitive = true) const;

    string& Append(const char* text);
    string& Append(char c);
    string& Append(int value);
    int AppendUtf8(uint32_t codePoint);  // returns the bytes written

    static string FormatHex(uint64_t value, bool upper = true);
    static string FormatDouble(double value, const char* spec);

    // Numbered placeholders: %<n>[:<spec>]<type>, type one of c i f h s in
    // either case; %% gives one '%'. Arguments are taken by kind, so a
    // placeholder of another type converts or gives nothing.
    template <class... A>
    static string Format(const char* fmt, const A&... args) {
        const std::array<detail::FormatArg, sizeof...(A)> list{detail::MakeFormatArg(args)...};
        return FormatArgs(fmt, list.data(), list.size());
    }
    static string FormatArgs(const char* fmt, const detail::FormatArg* args, size_t count);

    // Splits in place at the first separator outside bracket or quote
    // pairs. flags bit 0: a doubled separator is one literal separator;
    // bit 1: give back the part before the separator and keep the rest.
    string Tokenize(const char* separators, const char* pairs = nullptr, int flags = 0);

private:
    void Assign(const char* text, size_t count);
    void AppendBytes(const char* bytes, size_t count);

    char* m_data = nullptr;
    size_t m_capacity = 0;
};

bool operator==(const char* a, const string& b);
string operator+(const string& a, const char* b);
string operator+(const string& a, const string& b);
string operator+(const string& a, int b);
string operator+(const char* a, const string& b);

// A list of strings stored by value in one array that grows in blocks of
// 256 records and moves its records with plain memory copies.
class Strings {
public:
    Strings() = default;
    ~Strings();
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;
    Strings(Strings&& other) noexcept;
    Strings& operator=(Strings&& other) noexcept;

    void Reserve(size_t n);
    void AddEmpty(size_t n);
    void Add(const char* text);
    void Append(const char* text) { Add(text); }
    int Find(const char* text, int start = 0, bool caseSensitive = true) const;
    int AddUnique(const char* text, bool caseSensitive = true);
    void RemoveAt(size_t index);  // no bound check
    void RemoveEmpty();
    void Clear();  // keeps the array
    string Join(const char* separator, bool trailing = false) const;
    int Split(const char* text, const char* separator);
    void Trim();

    size_t Count() const { return m_count; }
    size_t Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    string& operator[](size_t index) { return m_items[index]; }
    const string& operator[](size_t index) const { return m_items[index]; }

private:
    void Destroy();

    string* m_items = nullptr;
    size_t m_count = 0;
    size_t m_capacity = 0;
};

}  // namespace basalt

/*
 * Looks an English text up in a catalog of keys kept sorted without regard to letter case, and
 * returns the text a language has for that key, or the English text as given. FindColumn bisects
 * the key row using CompareKey. RowOf builds each language's decoded row through BuildRow on first
 * use and keeps it, so later lookups take no lock. Language 0 and indices out of range have no
 * row. The label and fallback helpers drop a leading ampersand or retry with a second text, and
 * CanDisplayLanguage reports whether every entry of a language decoded.
 */
#include "basalt/translate.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include <wx/strconv.h>

#include "catalog.h"

namespace basalt {

namespace {

using catalog::kKeyCount;
using catalog::kKeys;

// Only ASCII A-Z is folded; other capitals keep their case, so an accented capital never matches
// its small form.
wchar_t FoldWide(wxUniChar c)
{
    const wchar_t w = static_cast<wchar_t>(c.GetValue());
    return (w >= L'A' && w <= L'Z') ? static_cast<wchar_t>(w - L'A' + L'a') : w;
}

unsigned char FoldByte(char c)
{
    // The result is unsigned char, so bytes above 0x7F compare as 128..255 rather than as negative
    // values.
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a')
                                  : static_cast<unsigned char>(c);
}

// Case-insensitive order of a (plain ASCII) key against a text: code
// points compared after mapping A-Z to a-z.
int CompareKey(const char* key, const wxString& text)
{
    size_t i = 0;
    for (auto it = text.begin(); it != text.end(); ++it, ++i) {
        // The key ended while the text goes on, so the key is a prefix and sorts first: "ab"
        // against "abc" gives -1.
        if (key[i] == 0)
            return -1;
        const unsigned k = FoldByte(key[i]);
        const unsigned t = static_cast<unsigned>(FoldWide(*it));
        if (k != t)
            return k < t ? -1 : 1;
    }
    // The text ran out. The two are equal if the key ends too; otherwise the longer key sorts
    // after.
    return key[i] == 0 ? 0 : 1;
}

int CompareKey(const char* key, const char* text)
{
    for (size_t i = 0;; ++i) {
        const unsigned k = FoldByte(key[i]);
        const unsigned t = FoldByte(text[i]);
        if (k != t)
            return k < t ? -1 : 1;
        // k equals t here, so both strings reached their NUL together.
        if (k == 0)
            return 0;
    }
}

// Bisection of the sorted key row; the column whose key equals the text
// (ignoring letter case), or -1.
template <class Text>
int FindColumn(const Text& text)
{
    if (kKeyCount == 0)
        return -1;
    // n grows until 2^n exceeds kKeyCount, so the first probe bit lies above every valid index.
    // For example, kKeyCount 10 gives n 4.
    int n = 2;
    while ((size_t(1) << n) <= kKeyCount)
        ++n;
    size_t base = 0;
    // Bits are tried from high to low, and base keeps the largest index found whose key sorts
    // below the text. With 10 keys and a text equal to key 5: probe 16 is skipped, 8 sorts after,
    // 4 sorts before (base 4), 6 sorts after, and 5 matches.
    for (; n >= 0; --n) {
        const size_t probe = (size_t(1) << n) | base;
        if (probe >= kKeyCount)
            continue;
        const int order = CompareKey(kKeys[probe], text);
        if (order == 0)
            return static_cast<int>(probe);
        if (order < 0)
            base = probe;
    }
    // Each probe has a bit set, so index 0 is never probed; this last compare covers it.
    return CompareKey(kKeys[base], text) == 0 ? static_cast<int>(base) : -1;
}

// The column of exactly this key (two keys may differ in letter case only,
// and then stand next to each other).
int FindExactColumn(const char* key)
{
    // Two keys that differ only in case may both match the case-insensitive search, and FindColumn
    // can land on either. The exact compare therefore also checks both neighbours.
    const int column = FindColumn(key);
    if (column < 0)
        return -1;
    for (int c = column > 0 ? column - 1 : 0; c <= column + 1 && size_t(c) < kKeyCount; ++c) {
        if (std::strcmp(kKeys[c], key) == 0)
            return c;
    }
    return -1;
}

// kNoText marks a key the language has no entry for, and kUndecodable marks an entry whose bytes
// are not strict UTF-8. Only kDecoded texts are ever returned.
enum TextState : uint8_t { kNoText, kDecoded, kUndecodable };

// One language's texts, decoded once and kept until exit, so that a text
// handed out stays valid and lookups need no lock.
struct LanguageRow {
    // Both arrays hold kKeyCount slots, indexed by key column.
    std::unique_ptr<wxString[]> texts;
    std::unique_ptr<TextState[]> states;
    // Turns false as soon as any entry fails to decode.
    bool displayable = true;
};

LanguageRow* BuildRow(int language)
{
    auto* row = new LanguageRow;
    row->texts.reset(new wxString[kKeyCount]);
    row->states.reset(new TextState[kKeyCount]);
    // Keys that the language never lists stay kNoText and fall back to English.
    for (size_t c = 0; c < kKeyCount; ++c)
        row->states[c] = kNoText;
    const catalog::Entry* entry = catalog::TextsOfLanguage(language);
    // The entry list ends at an entry with a null key. A null list leaves every key without text.
    for (; entry && entry->key; ++entry) {
        const int column = FindExactColumn(entry->key);
        // Entries with unknown keys or null texts are skipped. For a key listed twice, the first
        // entry wins.
        if (column < 0 || row->states[column] != kNoText || !entry->text)
            continue;
        const wxString text(entry->text, wxMBConvStrictUTF8());
        // An empty result from non-empty bytes means the strict conversion refused them. A truly
        // empty entry still counts as kDecoded.
        if (text.empty() && *entry->text) {
            row->states[column] = kUndecodable;
            row->displayable = false;
        } else {
            row->texts[column] = text;
            row->states[column] = kDecoded;
        }
    }
    return row;
}

const LanguageRow& RowOf(int language)
{
    // There is one once_flag per language, so concurrent callers build a row only once. Callers
    // must keep language within 1..kLanguageCount-1, because both arrays are indexed directly.
    static std::once_flag built[kLanguageCount];
    static LanguageRow* rows[kLanguageCount] = {};
    std::call_once(built[language], [language] { rows[language] = BuildRow(language); });
    return *rows[language];
}

} // namespace

wxString TranslateToLanguage(const wxString& english, int language)
{
    if (language == kCurrentLanguage || language == -1)
        language = GetCurrentLanguage();
    // Language 0 and indices out of range have no row.
    if (language <= 0 || language >= kLanguageCount)
        return english;
    // The match ignores letter case, so a text that differs from its key only in case still gets
    // the language's text.
    const int column = FindColumn(english);
    if (column < 0)
        return english;
    const LanguageRow& row = RowOf(language);
    // Keys without an entry and undecodable entries both give back the English text.
    if (row.states[column] != kDecoded)
        return english;
    return row.texts[column];
}

wxString Translate(const wxString& english)
{
    return TranslateToLanguage(english, kCurrentLanguage);
}

wxString TranslateLabel(const wxString& text)
{
    // Only a first character of '&' is dropped, and the result is returned without it.
    if (text.StartsWith("&"))
        return Translate(text.Mid(1));
    return Translate(text);
}

wxString TranslateWithFallback(const wxString& text, const wxString& alternative)
{
    const wxString translated = Translate(text);
    // A translation identical to the English counts as missing. An empty alternative then returns
    // empty rather than the untranslated text.
    if (GetCurrentLanguage() == 0 || translated != text)
        return translated;
    if (alternative.empty())
        return alternative;
    return Translate(alternative);
}

bool CanDisplayLanguage(int index)
{
    // Unlike TranslateToLanguage, -1 is not mapped to the current language here; it falls into the
    // <= 0 case and returns true.
    if (index == kCurrentLanguage)
        index = GetCurrentLanguage();
    if (index <= 0 || index >= kLanguageCount)
        return true;
    // Building the row when needed is what reveals whether any entry failed to decode.
    return RowOf(index).displayable;
}

} // namespace basalt

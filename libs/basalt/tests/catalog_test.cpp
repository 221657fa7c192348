// The catalogue's data: the properties every translation must keep so that a
// translated text can be looked up, formatted and shown like its English key.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/string.h>

#include "../src/catalog.h"
#include "basalt/languages.h"
#include "basalt/strings.h"
#include "basalt/translate.h"
#include "support/wx_base.h"

namespace basalt {
namespace {

std::string Folded(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The printf conversions of a text, in order, each with its flags, argument
// position, width, precision and length ("%1i", "%.2f", "%lu"); "%%" is no
// conversion.
std::vector<std::string> Conversions(const char* text)
{
    std::vector<std::string> found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        std::string conv = "%";
        while (p[1] && std::strchr("0123456789$.-+# lhqLjzt", p[1]))
            conv += *++p;
        if (p[1])
            conv += *++p;
        found.push_back(conv);
    }
    return found;
}

size_t TrailingBlanks(const char* text)
{
    size_t n = std::strlen(text), blanks = 0;
    while (n > 0 && text[n - 1] == ' ') {
        --n;
        ++blanks;
    }
    return blanks;
}

size_t LeadingBlanks(const char* text)
{
    return std::strspn(text, " ");
}

// "&" marks a mnemonic; "&&" is a literal ampersand.
bool HasMnemonic(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (*p == '&') {
            if (p[1] != '&')
                return true;
            ++p;
        }
    }
    return false;
}

size_t CountOf(const char* text, char c)
{
    size_t n = 0;
    for (; *text; ++text)
        n += *text == c;
    return n;
}

class CatalogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::InitWxBase(); }
    ~CatalogTest() override { SetCurrentLanguage(0); }

    // Calls check(language, key, text) for every translation of every language.
    template <class Check>
    static void ForEachTranslation(Check check)
    {
        for (int language = 1; language < kLanguageCount; ++language) {
            const catalog::Entry* e = catalog::TextsOfLanguage(language);
            ASSERT_NE(e, nullptr) << language;
            for (; e->key; ++e) {
                SCOPED_TRACE(std::string(GetLanguageLocaleCode(language)) + ": " + e->key);
                ASSERT_NE(e->text, nullptr);
                check(language, e->key, e->text);
            }
        }
    }
};

TEST_F(CatalogTest, KeysAreUniqueAndOnlyTheTwoKnownPairsDifferInCase)
{
    std::set<std::string> exact;
    std::set<std::string> caseOnlyPairs;
    for (size_t k = 0; k < catalog::kKeyCount; ++k) {
        EXPECT_TRUE(exact.insert(catalog::kKeys[k]).second) << catalog::kKeys[k];
        if (k > 0 && Folded(catalog::kKeys[k - 1]) == Folded(catalog::kKeys[k]))
            caseOnlyPairs.insert(Folded(catalog::kKeys[k]));
    }
    EXPECT_EQ(caseOnlyPairs, (std::set<std::string>{"best fit", "original size"}));

    // Keys equal when folded must stand side by side, or bisection misses one.
    std::set<std::string> folded;
    for (size_t k = 0; k < catalog::kKeyCount; ++k) {
        const bool fresh = folded.insert(Folded(catalog::kKeys[k])).second;
        EXPECT_TRUE(fresh || Folded(catalog::kKeys[k - 1]) == Folded(catalog::kKeys[k]))
            << catalog::kKeys[k];
    }
}

TEST_F(CatalogTest, EveryLanguageRowCoversAtMostTheKeysAndEachKeyOnce)
{
    for (int language = 1; language < kLanguageCount; ++language) {
        std::set<std::string> seen;
        size_t count = 0;
        for (const catalog::Entry* e = catalog::TextsOfLanguage(language); e->key; ++e, ++count)
            seen.insert(e->key);
        EXPECT_EQ(seen.size(), count) << GetLanguageLocaleCode(language);
        EXPECT_LE(count, catalog::kKeyCount) << GetLanguageLocaleCode(language);
        for (const std::string& key : seen) {
            bool known = false;
            for (size_t k = 0; k < catalog::kKeyCount && !known; ++k)
                known = key == catalog::kKeys[k];
            EXPECT_TRUE(known) << GetLanguageLocaleCode(language) << ": " << key;
        }
    }
}

// The lookup ignores letter case, so the two keys of a case pair can only
// ever show one text: a language must translate both alike (or neither).
TEST_F(CatalogTest, CasePairsShareOneTranslation)
{
    for (int language = 1; language < kLanguageCount; ++language) {
        std::map<std::string, std::set<std::string>> textsByFoldedKey;
        std::map<std::string, int> countByFoldedKey;
        for (const catalog::Entry* e = catalog::TextsOfLanguage(language); e->key; ++e) {
            textsByFoldedKey[Folded(e->key)].insert(e->text);
            ++countByFoldedKey[Folded(e->key)];
        }
        for (const char* pair : {"best fit", "original size"}) {
            SCOPED_TRACE(std::string(GetLanguageLocaleCode(language)) + ": " + pair);
            EXPECT_LE(textsByFoldedKey[pair].size(), 1u);
            EXPECT_NE(countByFoldedKey[pair], 1);
        }
    }
}

TEST_F(CatalogTest, TranslationsKeepPlaceholdersInOrderAndKind)
{
    ForEachTranslation([](int, const char* key, const char* text) {
        EXPECT_EQ(Conversions(text), Conversions(key)) << text;
    });
}

TEST_F(CatalogTest, TranslationsKeepBlanksAtTheEndsMnemonicsAndLineBreaks)
{
    ForEachTranslation([](int language, const char* key, const char* text) {
        EXPECT_EQ(TrailingBlanks(text), TrailingBlanks(key)) << '"' << text << '"';
        EXPECT_EQ(LeadingBlanks(text), LeadingBlanks(key)) << '"' << text << '"';
        EXPECT_EQ(*text == 0, *key == 0);
        // Complex-script languages get no mnemonics at all.
        if (LanguageNeedsComplexScript(language))
            EXPECT_FALSE(HasMnemonic(text)) << text;
        else
            EXPECT_EQ(HasMnemonic(text), HasMnemonic(key)) << text;
        // A message's paragraph breaks are kept; the tab before accelerators too.
        EXPECT_EQ(CountOf(text, '\t'), CountOf(key, '\t')) << text;
        EXPECT_EQ(std::strstr(text, "\n\n") != nullptr, std::strstr(key, "\n\n") != nullptr)
            << text;
    });
}

TEST_F(CatalogTest, EveryTextIsValidUtf8AndEveryLanguageDisplays)
{
    for (size_t k = 0; k < catalog::kKeyCount; ++k)
        EXPECT_TRUE(IsValidUtf8(catalog::kKeys[k])) << catalog::kKeys[k];
    ForEachTranslation([](int, const char*, const char* text) { EXPECT_TRUE(IsValidUtf8(text)); });
    for (int language = 0; language < kLanguageCount; ++language)
        EXPECT_TRUE(CanDisplayLanguage(language)) << language;
}

} // namespace
} // namespace basalt

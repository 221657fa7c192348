// The translation catalogue, its lookup, and the language table.

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../src/catalog.h"
#include "basalt/languages.h"
#include "basalt/settings.h"
#include "basalt/strings.h"
#include "basalt/translate.h"
#include "support/app_services_double.h"
#include "support/config_home.h"
#include "support/wx_base.h"

namespace basalt {
namespace {

// Folds only ASCII upper-case letters to lower case. Every other byte, including bytes above 0x7F,
// comes back as its unsigned value, so those bytes sort after ASCII instead of as negative chars.
int Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c);
}

// Compares two NUL-terminated strings after folding and returns -1, 0 or 1 like strcmp. The
// mismatch test runs before the terminator test, so a prefix sorts first: "Ok" against "OK?"
// differs at the NUL (0 < '?') and gives -1.
int CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (Fold(*a) != Fold(*b))
            return Fold(*a) < Fold(*b) ? -1 : 1;
        // Both strings end here and every earlier position matched, so they are equal ignoring
        // case.
        if (*a == 0)
            return 0;
    }
}

// The printf placeholders of a text, in order.
std::string Placeholders(const char* text)
{
    // Builds a string of just the conversion specifications in order: "%" plus any flags, width,
    // precision and length characters up to the first letter in the stop set. For "Saved %d of
    // %5.2f%%" the result is "%d%5.2f", and the escaped "%%" adds nothing. Because 'l' is in the
    // stop set, "%ld" records only "%l"; key and translation are reduced the same way, so
    // comparing the two results still holds.
    std::string found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        // A doubled percent sign is a literal percent, not a placeholder, so both characters are
        // skipped.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        found += '%';
        // The p[1] check stops at the end of the text, so a trailing "%5" yields "%5" without
        // reading past the NUL.
        while (p[1] && !std::strchr("sdiufgxXcl", p[1]))
            found += *++p;
        if (p[1])
            found += *++p;
    }
    return found;
}

// Restores English however a test ends.
class TranslateTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { test::InitWxBase(); }
    // Resets to index 0 (the en_GB row) after every test. A failed assertion that ends a test
    // early therefore cannot leave a later test in another language.
    ~TranslateTest() override { SetCurrentLanguage(0); }
};

// Keys must be plain ASCII and must never decrease under the case-insensitive order, so a
// bisection over kKeys can find any of them. Keys that differ only in case may sit side by side,
// but exact duplicates are rejected by the STRNE check.
TEST(Catalogue, KeysAreAsciiAndSortedForBisection)
{
    ASSERT_GT(catalog::kKeyCount, 0u);
    for (size_t k = 0; k < catalog::kKeyCount; ++k) {
        for (const char* p = catalog::kKeys[k]; *p; ++p)
            EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << catalog::kKeys[k];
        if (k > 0) {
            EXPECT_LE(CompareNoCase(catalog::kKeys[k - 1], catalog::kKeys[k]), 0)
                << catalog::kKeys[k - 1] << " / " << catalog::kKeys[k];
            EXPECT_STRNE(catalog::kKeys[k - 1], catalog::kKeys[k]);
        }
    }
}

// Language 0 has no table. Each other language's table is an array of entries ended by a null key.
// Every entry must name an existing key, appear once, be valid UTF-8 and keep the key's
// placeholders in the same order, so the key's format arguments still fit the translation.
TEST(Catalogue, EveryTranslationBelongsToAKeyAndKeepsItsPlaceholders)
{
    EXPECT_EQ(catalog::TextsOfLanguage(0), nullptr);
    for (int language = 1; language < kLanguageCount; ++language) {
        const catalog::Entry* entry = catalog::TextsOfLanguage(language);
        ASSERT_NE(entry, nullptr) << language;
        std::set<std::string> seen;
        for (; entry->key; ++entry) {
            SCOPED_TRACE(std::string(GetLanguageLocaleCode(language)) + ": " + entry->key);
            bool known = false;
            // This is an exact byte comparison, so an entry spelled with different case from its
            // catalogue key fails here even though lookup ignores case.
            for (size_t k = 0; k < catalog::kKeyCount; ++k)
                known = known || std::strcmp(catalog::kKeys[k], entry->key) == 0;
            EXPECT_TRUE(known);
            EXPECT_TRUE(seen.insert(entry->key).second) << "translated twice";
            ASSERT_NE(entry->text, nullptr);
            EXPECT_TRUE(IsValidUtf8(entry->text));
            EXPECT_EQ(Placeholders(entry->text), Placeholders(entry->key));
        }
    }
}

// Every key is found by the lookup, in every language that translates it.
TEST(Catalogue, EveryTranslatedKeyIsFound)
{
    // Checks the lookup against the raw tables. Each key, given in its exact catalogue spelling,
    // must come back as its entry's UTF-8 text converted to wxString.
    for (int language = 1; language < kLanguageCount; ++language) {
        for (const catalog::Entry* e = catalog::TextsOfLanguage(language); e->key; ++e) {
            EXPECT_EQ(TranslateToLanguage(wxString(e->key), language), wxString::FromUTF8(e->text))
                << GetLanguageLocaleCode(language) << ": " << e->key;
        }
    }
}

TEST(Languages, TableRows)
{
    struct Row {
        const char* code;
        const char* nativeName;
    };
    // The array is indexed by language number, so row order is the numbering used throughout these
    // tests: row 7 is de_DE, 11 fr_FR, 13 ja_JP and 17 ru_RU.
    const Row rows[kLanguageCount] = {
        {"en_GB", "English"},
        {"ar", "Arabic"},
        {"id_ID", "Bahasa Indonesia"},
        {"zh_CN", "简体字 (Simplified Chinese)"},
        {"zh_TW", "繁體字 (Traditional Chinese)"},
        {"cs_CZ", "Czech"},
        {"da_DK", "Dansk"},
        {"de_DE", "Deutsch"},
        {"es_ES", "Español"},
        {"el_GR", "Ελληνικά"},
        {"fa_IR", "فارسی (Farsi)"},
        {"fr_FR", "Français"},
        {"it_IT", "Italiano"},
        {"ja_JP", "日本語 (Japanese)"},
        {"ko_KR", "Korean"},
        {"hu_HU", "Magyar"},
        {"nl_NL", "Nederlands"},
        {"ru_RU", "русский (Russian)"},
        {"pl_PL", "Polski"},
        {"pt_BR", "Português (Brasileiro)"},
        {"ro_RO", "Română"},
        {"sr_YU", "Srpski"},
        {"fi_FI", "Suomi"},
        {"sv_SE", "Svenska"},
        {"tr_TR", "Türkçe"},
    };
    for (int i = 0; i < kLanguageCount; ++i) {
        EXPECT_STREQ(GetLanguageLocaleCode(i), rows[i].code) << i;
        EXPECT_EQ(GetLanguageNativeName(i), wxString::FromUTF8(rows[i].nativeName)) << i;
        // Each row's code must find its own index without fallback.
        EXPECT_EQ(FindLanguageByLocale(rows[i].code, false), i);
    }
    // Indices outside the table, above (25 is one past the last row) or below, give the English
    // row's code and name.
    EXPECT_STREQ(GetLanguageLocaleCode(25), "en_GB");
    EXPECT_STREQ(GetLanguageLocaleCode(-2), "en_GB");
    EXPECT_EQ(GetLanguageNativeName(99), "English");
}

TEST(Languages, FindByLocale)
{
    struct Case {
        const char* code;
        bool fallBack;
        int index;
    };
    // Per these cases, matching ignores case (EN_US, DE_de). A code with no exact row takes the
    // first row of the same language, so pt_PT gives 19 (pt_BR), zh_HK gives 3 (zh_CN) and sr_RS
    // gives 21 (sr_YU), and a bare "de" matches too. A code matching nothing gives -1, or 0 when
    // fallBack is set; an empty code, a one-letter code or a null pointer also match nothing.
    const Case cases[] = {
        {"pt_PT", false, 19}, {"zh_HK", false, 3},  {"EN_US", false, 0}, {"en_us", true, 0},
        {"DE_de", false, 7},  {"de", false, 7},     {"ar_EG", false, 1}, {"sr_RS", false, 21},
        {"xx_YY", false, -1}, {"xx_YY", true, 0},   {"", false, -1},     {"p", false, -1},
        {nullptr, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLanguageByLocale(c.code, c.fallBack), c.index) << (c.code ? c.code : "null");
}

TEST(Languages, ComplexScripts)
{
    // "JA" passes, so case is ignored. th_TH passes although it has no row in the table, while
    // fa_IR, which has a row, does not.
    for (const char* code : {"zh_TW", "zh_CN", "ar", "ja_JP", "JA", "ko_KR", "th_TH"})
        EXPECT_TRUE(IsComplexScriptLocale(code)) << code;
    for (const char* code : {"fa_IR", "en_GB", "ru_RU", "j", ""})
        EXPECT_FALSE(IsComplexScriptLocale(code)) << code;
    // By index: 13 (ja_JP) and 1 (ar) need complex script, 10 (fa_IR) does not.
    EXPECT_TRUE(LanguageNeedsComplexScript(13));
    EXPECT_TRUE(LanguageNeedsComplexScript(1));
    EXPECT_FALSE(LanguageNeedsComplexScript(10));
}

TEST(Languages, HtmlHeadDeclaresUtf8)
{
    EXPECT_TRUE(LanguageHtmlHead().Contains("charset=UTF-8"));
    EXPECT_TRUE(LanguageHtmlHead().StartsWith("<head>"));
}

TEST_F(TranslateTest, EnglishReturnsTheTextItself)
{
    // At language 0, texts come back as given, including a lower-case spelling that another
    // language would still match.
    EXPECT_EQ(GetCurrentLanguage(), 0);
    EXPECT_EQ(Translate("Cancel"), "Cancel");
    EXPECT_EQ(Translate("cancel"), "cancel");
    EXPECT_EQ(TranslateToLanguage("Cancel", 0), "Cancel");
}

TEST_F(TranslateTest, CurrentLanguageAndCaseInsensitiveKeys)
{
    // Key matching ignores case in both directions ("CANCEL", "ok").
    SetCurrentLanguage(7);
    EXPECT_EQ(GetCurrentLanguage(), 7);
    EXPECT_STREQ(GetLanguageLocaleCode(kCurrentLanguage), "de_DE");
    EXPECT_EQ(Translate("Cancel"), "Abbrechen");
    EXPECT_EQ(Translate("CANCEL"), "Abbrechen");
    EXPECT_EQ(TranslateToLanguage("ok", 17), wxString::FromUTF8("ОК"));
    // With German current, both -1 and kCurrentLanguage resolve to it. An explicit index such as
    // 11 (fr_FR) picks that row whatever the current language is.
    EXPECT_EQ(TranslateToLanguage("Warning", -1), "Warnung");
    EXPECT_EQ(TranslateToLanguage("Warning", kCurrentLanguage), "Warnung");
    EXPECT_EQ(TranslateToLanguage("Warning", 11), "Avertissement");
    // The leading '&' of a menu label is dropped before lookup.
    EXPECT_EQ(TranslateLabel("&Cancel"), "Abbrechen");
}

TEST_F(TranslateTest, UnknownTextsComeBackUnchangedInEveryLanguage)
{
    // These are near misses of real keys (a prefix, added punctuation) plus the empty text; each
    // must come back unchanged, not matched loosely.
    const wxString texts[] = {"Not a key", "", "Cancel!", "Warnin", "zzz", "!"};
    for (int language = 0; language < kLanguageCount; ++language) {
        for (const wxString& text : texts)
            EXPECT_EQ(TranslateToLanguage(text, language), text) << language;
    }
    // A key the language has no text for.
    EXPECT_EQ(TranslateToLanguage("KB", 7), "KB");
    // Index 99 lies outside the table, so even a real key is returned as given.
    EXPECT_EQ(TranslateToLanguage("Cancel", 99), "Cancel");
}

TEST_F(TranslateTest, FallbackTranslatesTheAlternative)
{
    // The alternative is used only when the first text has no translation. In English nothing
    // translates, so the first text comes back.
    EXPECT_EQ(TranslateWithFallback("KB", "Warning"), "KB");  // English
    SetCurrentLanguage(7);
    EXPECT_EQ(TranslateWithFallback("Cancel", "Warning"), "Abbrechen");
    // German has no text for "KB", so "Warning" is translated instead.
    EXPECT_EQ(TranslateWithFallback("KB", "Warning"), "Warnung");
    EXPECT_EQ(TranslateWithFallback("KB", ""), "");
    // An alternative that is itself no key comes back as given.
    EXPECT_EQ(TranslateWithFallback("Not a key", "Also not"), "Also not");
}

TEST_F(TranslateTest, OutOfRangeLanguageBecomesEnglish)
{
    SetCurrentLanguage(11);
    // An out-of-range index after a valid one resets to 0, not to the previous language.
    SetCurrentLanguage(25);
    EXPECT_EQ(GetCurrentLanguage(), 0);
    SetCurrentLanguage(-3);
    EXPECT_EQ(GetCurrentLanguage(), 0);
}

TEST_F(TranslateTest, EveryLanguageCanBeDisplayed)
{
    for (int language = 0; language < kLanguageCount; ++language)
        EXPECT_TRUE(CanDisplayLanguage(language)) << language;
}

// A translation handed out stays intact whatever language comes later.
TEST_F(TranslateTest, ResultsSurviveLanguageChanges)
{
    // Each result is captured while its language is current and compared only after two more
    // switches, so a result that changed along with the current language would be caught.
    SetCurrentLanguage(7);
    const wxString german = Translate("Could not open file '%s'.");
    SetCurrentLanguage(13);
    const wxString japanese = Translate("Could not open file '%s'.");
    SetCurrentLanguage(0);
    EXPECT_EQ(german, wxString::FromUTF8("Die Datei '%s' konnte nicht geöffnet werden."));
    EXPECT_EQ(japanese, wxString::FromUTF8("ファイル '%s' を開けませんでした。"));
}

// Worker threads translate while the main thread switches languages: every
// result is one language's text for the key, never a freed or mixed one.
TEST_F(TranslateTest, LookupsFromWorkerThreadsDuringLanguageSwitches)
{
    // Holds one text for each language the main thread cycles through (0, 7, 11, 13); any other
    // result counts as bad.
    const std::set<wxString> valid = {"Warning", "Warnung", "Avertissement",
                                      wxString::FromUTF8("警告")};
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> workers;
    // Four workers translate in a loop until stop is set, counting every unexpected result.
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                const wxString text = Translate("Warning");
                if (!valid.count(text))
                    ++bad;
            }
        });
    }
    const int languages[] = {0, 7, 11, 13};
    // 400 switches, 100 into each language, while the workers run; joining them before the check
    // makes the count final.
    for (int i = 0; i < 400; ++i)
        SetCurrentLanguage(languages[i % 4]);
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(TranslateTest, InitLanguageTakesTheGivenCodeOrTheStoredOne)
{
    // The three scoped objects stay alive for the whole test, so every InitLanguage and
    // WriteLanguageSetting call below runs while they are in place.
    test::ScopedConfigHome home;
    test::FakeAppServices services;
    test::ScopedAppServices installed(&services);

    // A matching code both sets and returns its index: fr_FR is 11.
    EXPECT_EQ(InitLanguage("fr_FR"), 11);
    EXPECT_EQ(GetCurrentLanguage(), 11);

    // A code that matches no language leaves the language as it was.
    EXPECT_EQ(InitLanguage("xx_XX"), 0);
    EXPECT_EQ(GetCurrentLanguage(), 11);

    WriteLanguageSetting("de_DE", false);
    // An empty code takes the stored setting instead, here de_DE, index 7.
    EXPECT_EQ(InitLanguage(""), 7);
    EXPECT_EQ(GetCurrentLanguage(), 7);
}

} // namespace
} // namespace basalt

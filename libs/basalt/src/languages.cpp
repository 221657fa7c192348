/*
 * Keeps the table of interface languages, the index of the running one and the toolkit locale made
 * for it. Locale codes are matched against the table exactly, then by their first two letters, and
 * index 0 (English) is the fallback for anything out of range. InitLanguage sets the start-up
 * language from an explicit code, the stored setting or the system locale. SelectLanguage, reached
 * from the menu, only stores a new choice after asking the user, and leaves the running language
 * as it was.
 */
#include "basalt/languages.h"

#include <atomic>
#include <cctype>

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "basalt/msgbox.h"
#include "basalt/settings.h"
#include "basalt/translate.h"

namespace basalt {

namespace {

struct Language {
    const char* code;
    const char* nativeName;  // UTF-8
    const char* englishName;
};

// Indices into this table are the language numbers used everywhere, menu ids included, and entry 0
// is the fallback. In a loose match the first entry with a prefix wins, so a bare "zh" finds
// Simplified Chinese.
const Language kLanguages[kLanguageCount] = {
    {"en_GB", "English", "English"},
    {"ar", "Arabic", "Arabic"},
    {"id_ID", "Bahasa Indonesia", "Indonesian"},
    {"zh_CN", "简体字 (Simplified Chinese)", "Chinese (Simplified)"},
    {"zh_TW", "繁體字 (Traditional Chinese)", "Chinese (Traditional)"},
    {"cs_CZ", "Czech", "Czech"},
    {"da_DK", "Dansk", "Danish"},
    {"de_DE", "Deutsch", "German"},
    {"es_ES", "Español", "Spanish"},
    {"el_GR", "Ελληνικά", "Greek"},
    {"fa_IR", "فارسی (Farsi)", "Farsi"},
    {"fr_FR", "Français", "French"},
    {"it_IT", "Italiano", "Italian"},
    {"ja_JP", "日本語 (Japanese)", "Japanese"},
    {"ko_KR", "Korean", "Korean"},
    {"hu_HU", "Magyar", "Hungarian"},
    {"nl_NL", "Nederlands", "Dutch"},
    {"ru_RU", "русский (Russian)", "Russian"},
    {"pl_PL", "Polski", "Polish"},
    {"pt_BR", "Português (Brasileiro)", "Portuguese (Brazilian)"},
    {"ro_RO", "Română", "Romanian"},
    {"sr_YU", "Srpski", "Serbian"},
    {"fi_FI", "Suomi", "Finnish"},
    {"sv_SE", "Svenska", "Swedish"},
    {"tr_TR", "Türkçe", "Turkish"},
};

// Read from any thread by Translate; changed on the main thread only.
std::atomic<int> g_current{0};
wxLocale* g_locale = nullptr;

wxMenu* g_languageMenu = nullptr;
// Id of the item for table entry 0; entry i has id firstId + i.
int g_languageMenuFirstId = 0;

// kCurrentLanguage stands for the running language; any other index outside the table becomes
// English instead of reading past it.
int ResolveIndex(int index)
{
    if (index == kCurrentLanguage)
        return g_current.load();
    if (index < 0 || index >= kLanguageCount)
        return 0;
    return index;
}

// ASCII-only, so matching does not depend on the C locale in force.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive comparison of at most n characters (n < 0: all).
bool EqualNoCase(const char* a, const char* b, int n)
{
    // Stops at the first difference or at the shared end. With n = 2, "ZH_HK" equals "zh_CN",
    // while "a" and "ar" differ at their second character.
    for (int i = 0; n < 0 || i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

void CreateToolkitLocale(const char* code)
{
    wxLogNull noLog;
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
    if (!info)
        return;
    g_locale = new wxLocale;
    // No flags: the toolkit's own message catalogue stays unloaded.
    g_locale->Init(info->Language, 0);
}

wxString SystemLocaleCode()
{
    wxString code;
    const int language = wxLocale::GetSystemLanguage();
    if (language != wxLANGUAGE_UNKNOWN && language != wxLANGUAGE_DEFAULT) {
        if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language))
            code = info->CanonicalName;
    }
    // A Japanese system encoding overrides the reported language, even when that language is
    // unknown.
    const wxFontEncoding encoding = wxLocale::GetSystemEncoding();
    if (encoding == wxFONTENCODING_CP932 || encoding == wxFONTENCODING_SHIFT_JIS)
        code = "ja_JP";
    return code;
}

// Tells the user that the choice takes effect at the next start, or, when
// the language's texts cannot be shown, asks whether to choose it anyway.
bool ConfirmLanguageChoice(int index)
{
    if (CanDisplayLanguage(index)) {
        wxMessageBox(Translate("This setting will be effective the next time the program is run."),
                     GetAppDisplayName(), wxOK | wxICON_INFORMATION | wxCENTRE);
        return true;
    }
    wxString text = Translate(
        "Your current regional setting does not seem capable of displaying text in this "
        "language.\nAre you sure you want to select %s?\n\nIf you choose Yes, it will be "
        "effective the next time the program is run.");
    text.Replace("%s", GetLanguageNativeName(index), false);
    const int answer = wxMessageBox(text, GetAppDisplayName(),
                                    wxYES_NO | wxCANCEL | wxICON_WARNING | wxCENTRE);
    // Yes confirms; No and Cancel reject the choice.
    return answer == wxYES || answer == wxOK;
}

// The language the next start comes up in: the stored choice, or the
// running language while nothing valid is stored.
int StoredLanguage()
{
    const string stored = ReadLanguageSetting("");
    // A stored code unknown even by its two-letter prefix counts as nothing stored.
    const int index = stored.IsEmpty() ? -1 : FindLanguageByLocale(stored, false);
    return index >= 0 ? index : GetCurrentLanguage();
}

} // namespace

int GetCurrentLanguage()
{
    return g_current.load();
}

const char* GetLanguageLocaleCode(int index)
{
    return kLanguages[ResolveIndex(index)].code;
}

wxString GetLanguageNativeName(int index)
{
    const Language& language = kLanguages[ResolveIndex(index)];
    const wxString name = wxString::FromUTF8(language.nativeName);
    if (name.empty())
        return wxString::FromUTF8(language.englishName);
    return name;
}

int FindLanguageByLocale(const char* code, bool fallBackToEnglish)
{
    if (!code)
        code = "";
    // An exact match anywhere beats a prefix match, so "zh_TW" gets its own entry. "pt_PT" only
    // matches by prefix and gives Portuguese (Brazilian).
    for (int i = 0; i < kLanguageCount; ++i) {
        if (EqualNoCase(code, kLanguages[i].code, -1))
            return i;
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        if (EqualNoCase(code, kLanguages[i].code, 2))
            return i;
    }
    return fallBackToEnglish ? 0 : -1;
}

bool IsComplexScriptLocale(const char* code)
{
    static const char* const kComplex[] = {"ja", "zh", "ko", "th", "ar"};
    if (!code)
        return false;
    for (const char* prefix : kComplex) {
        if (EqualNoCase(code, prefix, 2))
            return true;
    }
    return false;
}

bool LanguageNeedsComplexScript(int index)
{
    return IsComplexScriptLocale(GetLanguageLocaleCode(index));
}

void SetCurrentLanguage(int index)
{
    if (index < 0 || index >= kLanguageCount)
        index = 0;
    g_current.store(index);
    // The old locale is deleted before the new one is made, so at most one is alive.
    delete g_locale;
    g_locale = nullptr;
    CreateToolkitLocale(kLanguages[index].code);
}

int InitLanguage(const char* code)
{
    string chosen(code ? code : "");
    // Without an explicit code the stored setting is used. "EN_US", in any case, is both the
    // default when nothing is stored and a request to follow the system. Example: nothing stored
    // and system "de_AT" gives "de_AT", which is prefix-matched to German.
    if (chosen.IsEmpty()) {
        chosen = ReadLanguageSetting("EN_US");
        if (chosen.Upper() == "EN_US") {
            const wxString system = SystemLocaleCode();
            if (!system.empty())
                chosen = system.utf8_str().data();
        }
    }
    const int index = FindLanguageByLocale(chosen, false);
    // An unknown code returns 0 without calling SetCurrentLanguage, so the language already set
    // stays.
    if (index < 0)
        return 0;
    SetCurrentLanguage(index);
    return index;
}

bool SelectLanguage(const char* code)
{
    if (!code)
        code = "";
    // Unknown codes select English here, unlike at start-up.
    const int index = FindLanguageByLocale(code, true);
    const int stored = StoredLanguage();
    if (index == stored)
        return true;
    const int running = GetCurrentLanguage();
    // Back to the running language: nothing to confirm, it needs no restart.
    if (index == running) {
        // The code is stored as given, not as the table spells it, and is matched again at the
        // next start.
        WriteLanguageSetting(code, false);
        return true;
    }

    // The message appears in the language chosen.
    SetCurrentLanguage(index);
    const bool accepted = ConfirmLanguageChoice(index);
    // Switching back restores both the index Translate reads and the toolkit locale, so the choice
    // only takes effect after a restart.
    SetCurrentLanguage(running);

    if (accepted) {
        WriteLanguageSetting(code, false);
        return true;
    }
    // On refusal the menu is set back to show the choice that is still stored.
    CheckLanguageMenuItem(stored);
    return false;
}

void SetLanguageMenu(wxMenu* menu, int firstId)
{
    g_languageMenu = menu;
    g_languageMenuFirstId = firstId;
}

void OnLanguageMenu(wxCommandEvent& event)
{
    // Example: with first id 5000, id 5003 is entry 3, Traditional Chinese; ids outside the table
    // are ignored.
    const int index = event.GetId() - g_languageMenuFirstId;
    if (index >= 0 && index < kLanguageCount)
        SelectLanguage(kLanguages[index].code);
}

void CheckLanguageMenuItem(int index)
{
    if (!g_languageMenu)
        return;
    // -1 stands for the running language; with no menu or no such item nothing happens.
    if (index == -1)
        index = GetCurrentLanguage();
    if (wxMenuItem* item = g_languageMenu->FindItem(g_languageMenuFirstId + index))
        item->Check(true);
}

wxString LanguageHtmlHead()
{
    return "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
           "</head>";
}

} // namespace basalt

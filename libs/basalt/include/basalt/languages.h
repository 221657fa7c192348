#pragma once
// The interface languages and the choice of the current one. A language is
// identified everywhere by its index into the built-in table (0 = English,
// the catalogue's own language and the fallback).

#include <wx/string.h>

class wxCommandEvent;
class wxMenu;

namespace basalt {

constexpr int kLanguageCount = 25;

// Passed as a language index, means the current language.
constexpr int kCurrentLanguage = 0x789ABCDE;

int GetCurrentLanguage();

// The locale code ("en_GB", "de_DE", ...); kCurrentLanguage gives the
// current language's; an index outside the table gives "en_GB".
const char* GetLanguageLocaleCode(int index);

// The language's name in its own script; its English name when that cannot
// be decoded. Same index rules as GetLanguageLocaleCode (outside: English).
wxString GetLanguageNativeName(int index);

// Exact, case-insensitive match of the whole code; else the first language
// whose code shares the first two letters; else 0 with fallBackToEnglish,
// otherwise -1.
int FindLanguageByLocale(const char* code, bool fallBackToEnglish);

// Scripts for which dialogs get no keyboard mnemonics: Japanese, Chinese,
// Korean, Thai and Arabic.
bool IsComplexScriptLocale(const char* code);
bool LanguageNeedsComplexScript(int index);

// Whether every catalogue text of the language decodes.
bool CanDisplayLanguage(int index);

// Makes the language current for Translate and sets the toolkit's locale to
// it (without loading the toolkit's own message catalogue). An index of 25
// or more becomes 0. Main thread only.
void SetCurrentLanguage(int index);

// Chooses the start-up language: the given code, else the stored setting,
// else the system's language. Returns the index chosen, or 0 (leaving the
// current language unchanged) when the code matches no language.
int InitLanguage(const char* code);

// The user picked a language: confirms with a message box shown in that
// language and, when accepted, stores it for the next start. The running
// interface keeps its language. Going back to the running language stores
// it without a box; the stored choice again does nothing. True when the
// choice is the stored one afterwards.
bool SelectLanguage(const char* code);

// The shell's language submenu: one radio item per language, identifiers
// firstId + index. Recorded here by the menu's builder.
void SetLanguageMenu(wxMenu* menu, int firstId);
void OnLanguageMenu(wxCommandEvent& event);
// Checks the item of the language (-1 = the current one); nothing when no
// menu was recorded or it has no such item.
void CheckLanguageMenuItem(int index);

// The head element of the HTML pages the interface shows.
wxString LanguageHtmlHead();

} // namespace basalt

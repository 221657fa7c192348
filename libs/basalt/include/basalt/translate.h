#pragma once
// Translation of interface texts. Every interface text is written in English
// and passed through Translate, which returns the current language's text
// from the built-in catalogue, or the English text itself when the catalogue
// has none. Results are returned by value: they stay valid whatever language
// is chosen later, and lookups are safe from any thread.

#include <wx/string.h>

#include "basalt/languages.h"

namespace basalt {

wxString Translate(const wxString& english);

// language: an index, kCurrentLanguage or -1 (both the current language).
wxString TranslateToLanguage(const wxString& english, int language);

// For the toolkit's own labels: drops a leading "&", then translates.
wxString TranslateLabel(const wxString& text);

// The translation of text when the current language is English or has its
// own text for it; otherwise the translation of the alternative (or the
// empty alternative itself).
wxString TranslateWithFallback(const wxString& text, const wxString& alternative);

} // namespace basalt

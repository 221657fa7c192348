#pragma once
// The product's name forms, version and title texts, the platform text sent
// to the maker's web services, the resource folder, the help-file lookup and
// the addresses of the maker's web pages.
#include <wx/arrstr.h>
#include <wx/string.h>

// "5.1.0" gives "5.1" (one trailing ".0" only); other texts stay.
wxString VersionText(const wxString& version);
// The full product name and the version; without the version shown, only
// its first digit (unless that is "1").
wxString TitleText(const wxString& fullProductName, const wxString& version, bool showVersion);

// The toolkit port, the system's version and the processor, in the form the
// update service reads: "gtk6.1-x86_64".
wxString PlatformText();

// Where the program's resources lie: <prefix>/share/tarvex beside
// <prefix>/bin/tarvex; modulePath is the program's own file.
wxString ResourcesFolderFor(const wxString& modulePath);

// The files the help lookup tries, in order, under each root folder for a
// locale code ("de_DE" tries Help/de/index.html, Help/modules/index_de.html,
// Help/content/index_de.html, then Help/index.html).
wxArrayString HelpFileCandidates(const wxArrayString& roots, const wxString& localeCode);
// The first candidate that exists; empty when none does.
wxString FindHelpFile(const wxArrayString& roots, const wxString& localeCode);

// The address of one of the maker's pages ("home", "support", "upgrade")
// with the query naming product, platform, version and language.
wxString WebPageUrl(const wxString& page, const wxString& platform, const wxString& version,
                    const wxString& localeCode);

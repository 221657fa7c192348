#pragma once
// The about box's page: one HTML text in the current interface language
// with the picture, product and version, release date, the maker's notice,
// links to the maker's pages and the acknowledgements.
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

enum AboutFlags {
    kAboutJpegNotice = 1,
    kAboutTiffNotice = 2,
};

struct AboutPageContent {
    wxString productName;
    wxString version;
    wxColour background{255, 255, 255};
    wxString buildDate;   // as the compiler writes it: "Mar 14 2014"
    wxString localeCode;  // of the interface language: "ja_JP"
    // Centred links (English, or a language that translates "Get Support")
    // or the labelled table.
    bool centredLinks = true;
    wxString homePage;
    wxString supportPage;
    int flags = 0;
    wxArrayString photoCredits;
    wxArrayString names;
};

wxString AboutPageHtml(const AboutPageContent& content);

// "About Quorvane Tarvex Pro 5.1.2"; no trailing blank without a version.
wxString AboutTitle(const wxString& productName, const wxString& version);

// The build date in the language's form ("2014年3月14日", "14. März 2014",
// "14 March 2014"); empty when the date cannot be read.
wxString FormatReleaseDate(const wxString& buildDate, const wxString& localeCode);

// "#0a0b0c": two hexadecimal digits per channel.
wxString HtmlColour(const wxColour& colour);

// The names joined with ","; a line goes on after a blank while it stays
// below 71 characters with the next name, else a new line ("<br>") begins.
wxString JoinAcknowledgedNames(const wxArrayString& names);

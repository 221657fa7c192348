#include "mainframe/aboutpage.h"

#include <wx/datetime.h>

#include "basalt/languages.h"
#include "basalt/translate.h"

namespace {

// These fixed addresses are used only by the labelled table; the centred form uses the content's
// homePage and supportPage instead.
const char* const kMakerSite = "https://www.quorvane.example/";
const char* const kMakerSupport = "https://www.quorvane.example/support/";
const char* const kToolkitSite = "https://www.wxwidgets.org/";
// Inserted as HTML after the translated heading, with <br> tags separating its lines; this text is
// not passed through Translate.
const char* const kTiffNotice =
    "Copyright (c) 1988-1997 Sam Leffler<br>Copyright (c) 1991-1997 Silicon Graphics, Inc.<br><br>"
    "Permission to use, copy, modify, distribute, and sell this software and its documentation for any "
    "purpose is hereby granted without fee, provided that (i) the above copyright notices and this permission "
    "notice appear in all copies of the software and related documentation, and (ii) the names of Sam Leffler "
    "and Silicon Graphics may not be used in any advertising or publicity relating to the software without the "
    "specific, prior written permission of Sam Leffler and Silicon Graphics.";

// The compiler's build date ("Mar 14 2014", "Mar  4 2014"); false when the
// text is no such date.
bool ReadBuildDate(const wxString& text, wxDateTime& date)
{
    // Position m is the zero-based month that wxDateTime::Month expects, so the index converts
    // directly.
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    wxString rest = text;
    // Trims both ends, then splits at blanks, trimming the front after each split to absorb the
    // compiler's padding. For example, "Mar  4 2014" gives month "Mar", then rest "4 2014", day 4
    // and year 2014.
    rest.Trim().Trim(false);
    const wxString month = rest.BeforeFirst(' ');
    rest = rest.AfterFirst(' ').Trim(false);
    unsigned long day = 0, year = 0;
    // A missing field leaves an empty text, which fails ToULong just as a non-number does, so the
    // date is rejected.
    if (!rest.BeforeFirst(' ').ToULong(&day) || !rest.AfterFirst(' ').Trim(false).ToULong(&year))
        return false;
    for (int m = 0; m < 12; ++m) {
        // The day is checked against that month's length in that year before Set is called. Feb 29
        // therefore passes only in leap years, and Feb 30 never does.
        if (month == kMonths[m] && day >= 1 && day <= wxDateTime::GetNumberOfDays(wxDateTime::Month(m), int(year))) {
            date.Set(wxDateTime::wxDateTime_t(day), wxDateTime::Month(m), int(year));
            return date.IsValid();
        }
    }
    // Reached for an unknown month name; the comparison is case-sensitive, so "mar" ends here.
    return false;
}

wxString Link(const wxString& target, const wxString& text)
{
    return "<a href=\"" + target + "\">" + text + "</a>";
}

wxString LinksSection(const AboutPageContent& content)
{
    // This form labels links with translated texts and points them at the content's own page
    // addresses.
    if (content.centredLinks) {
        return "<center>" + Link(content.homePage, basalt::Translate("Visit Website")) + "<br><br>" +
               Link(content.supportPage, basalt::Translate("Get Support")) + "</center>";
    }
    return "<table><tr><td>" + basalt::Translate("Internet-site") + " :</td><td>" + Link(kMakerSite, kMakerSite) +
           "</td></tr><tr><td>" + basalt::Translate("Support") + " :</td><td>" + Link(kMakerSupport, kMakerSupport) +
           "</td></tr></table>";
}

} // namespace

wxString AboutTitle(const wxString& productName, const wxString& version)
{
    // The translated pattern takes the product name. For example, ("Tarvex", "") gives "About
    // Tarvex", with no blank appended.
    wxString title = wxString::Format(basalt::Translate("About %s"), productName);
    if (!version.empty())
        title += " " + version;
    return title;
}

wxString FormatReleaseDate(const wxString& buildDate, const wxString& localeCode)
{
    wxDateTime date;
    if (!ReadBuildDate(buildDate, date))
        return wxString();
    const int day = date.GetDay();
    const int year = date.GetYear();
    // Japanese is assembled by hand as year 年, month 月, zero-padded day 日. GetMonth() + 1 converts
    // the zero-based month, so 14 Mar 2014 gives 2014年3月14日.
    if (localeCode == "ja_JP") {
        // The Japanese month name is the month's number and 月, whatever
        // locales the system has installed.
        return wxString::Format("%d", year) + wxString::FromUTF8("年") + wxString::Format("%d", date.GetMonth() + 1) +
               wxString::FromUTF8("月") + wxString::Format("%02d", day) + wxString::FromUTF8("日");
    }
    // The full month name as wxDateTime gives it. The de_DE form puts a period after the padded
    // day; any other code uses day, month and year with blanks.
    const wxString month = wxDateTime::GetMonthName(date.GetMonth(), wxDateTime::Name_Full);
    if (localeCode == "de_DE")
        return wxString::Format("%02d. %s %d", day, month, year);
    return wxString::Format("%02d %s %d", day, month, year);
}

wxString HtmlColour(const wxColour& colour)
{
    // An unset colour gives white, the same as AboutPageContent's default background.
    if (!colour.IsOk())
        return "#ffffff";
    // Lower-case hex: (255, 128, 0) gives "#ff8000".
    return wxString::Format("#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
}

wxString JoinAcknowledgedNames(const wxArrayString& names)
{
    // text collects finished lines, and line is the one being built; after a break, line starts
    // with "<br>".
    wxString text, line;
    for (size_t i = 0; i < names.size(); ++i) {
        line += names[i];
        if (i + 1 == names.size())
            break;
        line += ",";
        // The test counts the current line, including its comma and any leading "<br>" (4
        // characters), plus the next name. For example, "Ann," (4) with next "Bob" (3) gives 7 <
        // 71, so a blank follows and Bob joins the line.
        if (line.length() + names[i + 1].length() < 71) {
            line += " ";
        } else {
            text += line;
            line = "<br>";
        }
    }
    // The last name leaves the loop through the break, so no comma trails it; an empty list gives
    // empty text.
    return text + line;
}

wxString AboutPageHtml(const AboutPageContent& content)
{
    wxString page = "<html>" + basalt::LanguageHtmlHead();
    page += "<body bgcolor=\"" + HtmlColour(content.background) + "\">";
    page += "<center><img src=\"memory:about.png\"></center><br><br>";
    // The product line always says 64-bit; the inner Format joins name and version with a blank.
    page += "<font size=+1>" +
            wxString::Format("<center><b>%s&nbsp;(%s-bit)</b></center>",
                             wxString::Format("%s %s", content.productName, content.version), "64") +
            "</font>";

    page += "<br><br><table><tr><td>" + basalt::Translate("Release date:") + "</td><td>" +
            FormatReleaseDate(content.buildDate, content.localeCode) + "</td></tr></table>";

    wxDateTime release;
    const int year = ReadBuildDate(content.buildDate, release) ? release.GetYear() : wxDateTime::GetCurrentYear();
    page += "<br><br>" + wxString::Format(basalt::Translate("Copyright %d Quorvane. All rights reserved."), year);

    page += "<br><br><br>" + LinksSection(content);
    page += "<hr>" + wxString::Format("%s %s", basalt::Translate("This software uses wxWidgets. For more information go to:"),
                                      Link(kToolkitSite, kToolkitSite));
    // Each bit adds its notice on its own: flags 3 shows both the JPEG and TIFF notices, 0 shows
    // neither.
    if (content.flags & kAboutJpegNotice)
        page += "<hr>" + basalt::Translate("This software is based in part on the work of the Independent JPEG Group");
    if (content.flags & kAboutTiffNotice)
        page += "<hr>" + basalt::Translate("This software uses LibTIFF which is:") + "<br>" + kTiffNotice;
    // Each photo credit goes on its own line, unlike the names, which are wrapped into lines of
    // limited length.
    if (!content.photoCredits.empty()) {
        page += "<hr>" + basalt::Translate("Photo credits:") + "<br>";
        for (const wxString& credit : content.photoCredits)
            page += "<br>" + credit;
    }
    if (!content.names.empty())
        page += "<hr>" + basalt::Translate("Special thanks to:") + "<br><br>" + JoinAcknowledgedNames(content.names);
    page += "</body></html>";

    // "&lang" in a link would be read as the character entity 〈.
    page.Replace("&lang=", "&%6Cang=");
    return page;
}

// The about box: its page (title, colour, release date in the language's
// form, links, acknowledgements), the box on the screen, and a link that
// opens in the browser and leaves the box as it was.
#include <gtest/gtest.h>

#include <vector>

#include <wx/button.h>
#include <wx/html/htmlcell.h>
#include <wx/uiaction.h>

#include "app/commandline.h"
#include "basalt/languages.h"
#include "basalt/platform.h"
#include "guitest/guitest.h"
#include "mainframe/aboutbox.h"
#include "mainframe/aboutpage.h"

namespace {

// Collects the addresses handed to the URL opener, so a clicked link is recorded here and no
// browser starts.
std::vector<wxString> g_opened;
void RecordPage(const wxString& address) { g_opened.push_back(address); }

TEST(AboutPage, ReleaseDateInTheLanguagesForm)
{
    EXPECT_EQ(FormatReleaseDate("Mar 14 2014", "ja_JP"), wxString::FromUTF8("2014年3月14日"));
    // The source date has two spaces before a one-digit day, and the Japanese form pads that day
    // to two digits.
    EXPECT_EQ(FormatReleaseDate("Dec  4 2026", "ja_JP"), wxString::FromUTF8("2026年12月04日"));
    const wxString march = wxDateTime::GetMonthName(wxDateTime::Mar);
    EXPECT_EQ(FormatReleaseDate("Mar 14 2014", "de_DE"), "14. " + march + " 2014");
    EXPECT_EQ(FormatReleaseDate("Mar 14 2014", "en_GB"), "14 " + march + " 2014");
    // Each malformed or impossible date, including an empty one, formats as an empty string, and
    // the failing input is printed.
    for (const char* bad : {"", "Foo 14 2014", "Feb 30 2014", "Mar 2014", "Mar x 2014"})
        EXPECT_EQ(FormatReleaseDate(bad, "en_GB"), "") << bad;
}

TEST(AboutPage, ColourHasTwoDigitsPerChannel)
{
    // Each channel is written as two lowercase hex digits, so 10 becomes 0a and not a.
    EXPECT_EQ(HtmlColour(wxColour(10, 11, 12)), "#0a0b0c");
    EXPECT_EQ(HtmlColour(wxColour(255, 0, 171)), "#ff00ab");
    AboutPageContent content;
    content.background = wxColour(10, 11, 12);
    EXPECT_TRUE(AboutPageHtml(content).Contains("<body bgcolor=\"#0a0b0c\">"));
}

TEST(AboutPage, TitleWithAndWithoutVersion)
{
    EXPECT_EQ(AboutTitle("Quorvane Tarvex Pro", "5.1.2"), "About Quorvane Tarvex Pro 5.1.2");
    EXPECT_EQ(AboutTitle("Quorvane Tarvex Pro", ""), "About Quorvane Tarvex Pro");
}

TEST(AboutPage, LinksAndLanguageParameter)
{
    AboutPageContent content;
    content.productName = "Quorvane Tarvex Pro";
    content.version = "5.1.2";
    content.buildDate = "Mar 14 2014";
    content.homePage = "https://www.quorvane.example/visit.php?page=home&product=tarvexpro&lang=en_GB";
    content.supportPage = "https://www.quorvane.example/visit.php?page=support&lang=en_GB";
    const wxString centred = AboutPageHtml(content);
    // In the page, every "&lang=" in an address appears with its l written as %6C, and the plain
    // form never appears.
    EXPECT_FALSE(centred.Contains("&lang="));
    EXPECT_TRUE(centred.Contains(
        "<a href=\"https://www.quorvane.example/visit.php?page=home&product=tarvexpro&%6Cang=en_GB\">Visit Website</a>"));
    EXPECT_TRUE(centred.Contains("<center><b>Quorvane Tarvex Pro 5.1.2&nbsp;(64-bit)</b></center>"));
    EXPECT_TRUE(centred.Contains("Copyright 2014 Quorvane."));
    // With no notice flags set, the JPEG notice is left out.
    EXPECT_FALSE(centred.Contains("Independent JPEG Group"));

    // When links are not centred they are laid out as labelled table rows, and the flags add the
    // notices after rules.
    content.centredLinks = false;
    content.flags = kAboutJpegNotice | kAboutTiffNotice;
    const wxString table = AboutPageHtml(content);
    EXPECT_TRUE(table.Contains("<tr><td>Internet-site :</td>"));
    EXPECT_TRUE(table.Contains("<tr><td>Support :</td>"));
    EXPECT_TRUE(table.Contains("<hr>This software is based in part on the work of the Independent JPEG Group"));
    EXPECT_TRUE(table.Contains("<hr>This software uses LibTIFF which is:"));
}

TEST(AboutPage, AcknowledgedNamesWrapBefore71Characters)
{
    wxArrayString names;
    // An empty list joins to an empty string, and short names are joined with a comma and a space.
    EXPECT_EQ(JoinAcknowledgedNames(names), "");
    names.push_back("Ada");
    names.push_back("Grace");
    EXPECT_EQ(JoinAcknowledgedNames(names), "Ada, Grace");
    names.Clear();
    const wxString thirty(30, 'a'), forty(40, 'b');
    names.push_back(thirty);
    names.push_back(thirty);
    names.push_back(forty);
    // 31 + 1 + 30 = 62 characters so far; with 40 more the line would
    // reach 71, so the third name begins a line of its own.
    EXPECT_EQ(JoinAcknowledgedNames(names), thirty + ", " + thirty + "," + "<br>" + forty);
}

using guitest::DialogDriver;

wxAboutDialog& About(wxDialog& dialog)
{
    // A reference dynamic_cast throws std::bad_cast if the shown dialog is not the about box.
    return dynamic_cast<wxAboutDialog&>(dialog);
}

// The first piece of the page that links to an address containing part.
const wxHtmlCell* FindLinkCell(wxHtmlWindow* html, const wxString& part)
{
    // Visits the page's terminal cells in layout order, so the first matching link in reading
    // order is the one found.
    for (wxHtmlTerminalCellsInterator cells(html->GetInternalRepresentation()->GetFirstTerminal(), nullptr);
         cells; ++cells) {
        wxHtmlLinkInfo* link = cells->GetLink();
        if (link && link->GetHref().Contains(part))
            return *cells;
    }
    return nullptr;
}

TEST(AboutBox, ShowsThePageAndOpensLinksInTheBrowser)
{
    // Set before the box opens so that the click is captured, and cleared after it closes.
    basalt::SetUrlOpener(RecordPage);
    g_opened.clear();
    wxString title, page, textBefore, textAfter, openedPage;
    wxSize htmlSize;
    bool closeIsDefault = false;
    const wxHtmlCell* cell = nullptr;
    // The driver runs these steps in order while the box is modal. EndWith closes the box with
    // Cancel, which returns ShowAboutBox.
    DialogDriver script(
        {guitest::WaitShown(),
         guitest::Do("read the box",
                     [&](wxDialog& d) {
                         wxAboutDialog& dialog = About(d);
                         title = dialog.GetTitle();
                         page = dialog.GetPageSource();
                         htmlSize = dialog.GetHtmlWindow()->GetSize();
                         auto* close = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton);
                         closeIsDefault = close && dialog.GetDefaultItem() == close;
                     }),
         guitest::Screenshot("about-box"),
         guitest::Do("scroll to the link",
                     [&](wxDialog& d) {
                         MyHtmlWindow* html = About(d).GetHtmlWindow();
                         cell = FindLinkCell(html, "page=home");
                         ASSERT_NE(cell, nullptr);
                         int unitX = 1, unitY = 1;
                         html->GetScrollPixelsPerUnit(&unitX, &unitY);
                         // Scrolls so the link's row is one unit below the top. For example, with
                         // the cell at y 250 and 10 pixels per unit, the view scrolls to unit 24.
                         // The guard keeps a zero unit from dividing by zero.
                         html->Scroll(0, std::max(0, cell->GetAbsPos().y / std::max(unitY, 1) - 1));
                         textBefore = html->ToText();
                     }),
         guitest::Screenshot("about-box-links"),
         guitest::Repeat(
             "click the link",
             [&](wxDialog& d) {
                 MyHtmlWindow* html = About(d).GetHtmlWindow();
                 // A null cell means the earlier assertion failed, so there is nothing to click.
                 if (!cell)
                     return;
                 int x = 0, y = 0;
                 const wxPoint abs = cell->GetAbsPos();
                 // Converts the centre of the cell from page coordinates to the window's scrolled
                 // coordinates before going to the screen.
                 html->CalcScrolledPosition(abs.x + cell->GetWidth() / 2, abs.y + cell->GetHeight() / 2, &x, &y);
                 wxUIActionSimulator sim;
                 sim.MouseMove(html->ClientToScreen(wxPoint(x, y)));
                 sim.MouseClick();
             },
             [](wxDialog&) { return !g_opened.empty(); }),
         guitest::Do("read the page after the click",
                     [&](wxDialog& d) {
                         MyHtmlWindow* html = About(d).GetHtmlWindow();
                         textAfter = html->ToText();
                         openedPage = html->GetOpenedPage();
                     }),
         guitest::EndWith(wxID_CANCEL)});
    ShowAboutBox(nullptr, "Quorvane Tarvex Pro", "5.1.2", kAboutJpegNotice | kAboutTiffNotice, wxArrayString(),
                 wxArrayString());
    // Cleared so that later tests open links normally.
    basalt::SetUrlOpener(nullptr);

    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(script.Shown(), 1u);
    EXPECT_EQ(title, "About Quorvane Tarvex Pro 5.1.2");
    EXPECT_TRUE(closeIsDefault);
    // The HTML window must keep at least this minimum size.
    EXPECT_GE(htmlSize.x, 396);
    EXPECT_GE(htmlSize.y, 240);
    EXPECT_TRUE(page.Contains("<img src=\"memory:about.png\">"));
    // The page shows the build date in the English form that FormatReleaseDate gives.
    EXPECT_TRUE(page.Contains(FormatReleaseDate(BuildDate(), "en_GB")));
    EXPECT_TRUE(page.Contains("&%6Cang="));
    EXPECT_FALSE(page.Contains("&lang="));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_TRUE(g_opened[0].StartsWith("https://www.quorvane.example/visit.php?page=home")) << g_opened[0];
    // The box still shows its own page, not the link's target.
    EXPECT_FALSE(textBefore.empty());
    // Following a link must not navigate the box: its text stays the same and it records no opened
    // page.
    EXPECT_EQ(textAfter, textBefore);
    EXPECT_EQ(openedPage, "");
}

TEST(AboutBox, JapaneseDateInTheJapaneseBox)
{
    const int japanese = basalt::FindLanguageByLocale("ja_JP", false);
    // A non-positive index means the Japanese locale was not found, so the test stops there.
    ASSERT_GT(japanese, 0);
    basalt::SetCurrentLanguage(japanese);
    wxString page;
    DialogDriver script({guitest::WaitShown(),
                         guitest::Do("read the page", [&](wxDialog& dialog) { page = About(dialog).GetPageSource(); }),
                         guitest::Screenshot("about-box-ja"), guitest::EndWith(wxID_CANCEL)});
    ShowAboutBox(nullptr, "Quorvane Tarvex Pro", "5.1.2", 3, wxArrayString(), wxArrayString());
    // Set back straight after the box closes, so the Japanese language stays current no longer
    // than the box is shown.
    basalt::SetCurrentLanguage(0);
    const wxString date = FormatReleaseDate(BuildDate(), "ja_JP");
    // The build date varies, so only the Japanese year and day marks are checked before the page
    // is searched for the date.
    EXPECT_TRUE(date.Contains(wxString::FromUTF8("年")) && date.EndsWith(wxString::FromUTF8("日"))) << date;
    EXPECT_TRUE(page.Contains(date));
    EXPECT_TRUE(page.Contains("&%6Cang=ja_JP"));
}

} // namespace

/*
 * Builds and shows the about box. The constructor loads the built-in picture into wxWidgets'
 * in-memory file system under one name. It fills an AboutPageContent with product, version,
 * background colour, build date, language and page addresses, then gives the HTML from
 * AboutPageHtml to a MyHtmlWindow, whose page refers to the picture by its memory: name. The
 * destructor removes the picture again, so each dialog adds and removes it once. ShowAboutBox runs
 * one such dialog modally, and link clicks in its page go to the browser.
 */
#include "mainframe/aboutbox.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "app/commandline.h"
#include "app/qvapp.h"
#include "app/frameworktexts.h"
#include "basalt/languages.h"
#include "basalt/platform.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "mainframe/aboutimage.h"
#include "mainframe/aboutpage.h"

namespace {

// Must match the name the page's img tag uses (memory:about.png in AboutPageHtml) and the name the
// destructor removes.
const char* const kImageName = "about.png";

void EnsureMemoryFileSystem()
{
    // The flag keeps the memory handler added at most once per process, however many dialogs are
    // made.
    static bool added = false;
    if (!added) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        added = true;
    }
}

// The current interface language's locale code. It decides the release date's form and goes into
// the fallback page addresses.
wxString LocaleCode() { return wxString::FromUTF8(basalt::GetLanguageLocaleCode(basalt::kCurrentLanguage)); }

// The application's addresses of the maker's pages; the plain ones where
// the box is shown without the application (tests).
void MakerPages(wxString& home, wxString& support)
{
    // In the running program wxTheApp is a qvApp; anywhere else the cast gives null and the
    // addresses are built below instead.
    if (auto* app = dynamic_cast<qvApp*>(wxTheApp)) {
        home = app->GetHomePageUrl();
        support = app->GetSupportPageUrl();
        return;
    }
    home = WebPageUrl("home", PlatformText(), wxString(), LocaleCode());
    support = WebPageUrl("support", PlatformText(), wxString(), LocaleCode());
}

} // namespace

MyHtmlWindow::MyHtmlWindow(wxWindow* parent)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO | wxBORDER_SUNKEN,
                   "htmlWindow")
{
}

void MyHtmlWindow::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    // Only web pages: the page is ours, but nothing else belongs in a browser.
    const wxString target = link.GetHref();
    if (target.Lower().StartsWith("https://") || target.Lower().StartsWith("http://"))
        basalt::OpenUrlInBrowser(target);
}

wxAboutDialog::wxAboutDialog(wxWindow* parent, const wxString& productName, const wxString& version, int flags,
                             const wxArrayString& photoCredits, const wxArrayString& names)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    SetTitle(AboutTitle(productName, version));
    // The busy cursor lasts until the constructor returns, covering picture decoding and page
    // layout.
    wxBusyCursor busy;

    wxImage image;
    basalt::LoadImageFromBlob(image, kAboutImageBlob, wxBITMAP_TYPE_PNG);
    EnsureMemoryFileSystem();
    // The picture is stored as PNG in memory before SetPage, so the page's memory:about.png
    // reference can be found when the page is laid out.
    wxMemoryFSHandler::AddFile(kImageName, wxBitmap(image), wxBITMAP_TYPE_PNG);

    m_html = new MyHtmlWindow(this);
    AboutPageContent content;
    content.productName = productName;
    content.version = version;
    content.background = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    content.buildDate = BuildDate();
    content.localeCode = LocaleCode();
    // Centred links when the language index is 0, or when "Get Support" translates to something
    // other than itself; otherwise the labelled table.
    content.centredLinks = basalt::GetCurrentLanguage() == 0 || basalt::Translate("Get Support") != "Get Support";
    MakerPages(content.homePage, content.supportPage);
    content.flags = flags;
    content.photoCredits = photoCredits;
    content.names = names;
    // Kept in m_page so that GetPageSource returns exactly the text that was set.
    m_page = AboutPageHtml(content);
    m_html->SetPage(m_page);

    // wxID_CANCEL lets this button and Escape end the modal dialog; SetDefault makes Enter press
    // it.
    auto* close = new wxButton(this, wxID_CANCEL, basalt::Translate("Close"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    close->SetDefault();

    auto* inner = new wxBoxSizer(wxVERTICAL);
    // The view's minimum size follows the picture: 10 % wider and twice as high. For example, a
    // 400×150 picture gives 440×300.
    m_html->SetMinSize(wxSize(int(1.1 * image.GetWidth()), int(2.0 * image.GetHeight())));
    inner->Add(m_html, 3, wxEXPAND | wxTOP, 5);
    inner->Add(close, 0, wxALIGN_CENTER | wxTOP, 10);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, 5);
    // Makes the dialog's minimum and initial size fit the sizer's contents before it is attached
    // and centred.
    outer->SetSizeHints(this);
    SetSizer(outer);
    Centre(wxBOTH);
}

// Removes the in-memory picture that the constructor added; the next dialog adds it again.
wxAboutDialog::~wxAboutDialog() { wxMemoryFSHandler::RemoveFile(kImageName); }

void ShowAboutBox(wxWindow* parent, const wxString& productName, const wxString& version, int flags,
                  const wxArrayString& photoCredits, const wxArrayString& names)
{
    // The dialog lives on the stack: ShowModal returns when it closes, and leaving the scope
    // destroys it and removes its picture.
    wxAboutDialog dialog(parent, productName, version, flags, photoCredits, names);
    dialog.ShowModal();
}

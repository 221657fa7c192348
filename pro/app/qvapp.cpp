/*
 * Installs the base library's begin/end callback, so that command events are blocked while long
 * work runs, and drops events in FilterEvent while either block counter is above zero. OnInit
 * reads from the arguments whether titles show the version, then hands over to the derived
 * InitApp. The other methods build the product's texts, the help file's location and the web-page
 * links from the product name, the version string and the current language's locale code.
 */
#include "app/qvapp.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

#include "app/commandline.h"
#include "app/frameworktexts.h"
#include "basalt/colorengine.h"
#include "basalt/languages.h"
#include "basalt/memory.h"
#include "basalt/platform.h"
#include "basalt/translate.h"
#include "mainframe/aboutbox.h"

namespace {

// OnInit clears it when the arguments say so. GetTitleText passes it to TitleText, and the static
// accessors read and set it.
bool g_showVersion = true;

// The begin/end notifications of the base library: while something long
// runs, command events are ignored. End lowers only what begin raised.
bool g_raisedByHook = false;

// Called by the base library; it does nothing unless the application is a qvApp. Repeated begins
// raise the command block only once, and an end with no begin before it leaves the counter alone,
// so this hook never unbalances BlockCommandEvents.
void OnGlobalCallback(bool begin)
{
    auto* app = dynamic_cast<qvApp*>(wxApp::GetInstance());
    if (!app)
        return;
    if (begin && !g_raisedByHook) {
        app->BlockCommandEvents(true);
        g_raisedByHook = true;
    } else if (!begin && g_raisedByHook) {
        app->BlockCommandEvents(false);
        g_raisedByHook = false;
    }
}

wxString CurrentLocaleCode()
{
    return wxString::FromUTF8(basalt::GetLanguageLocaleCode(basalt::GetCurrentLanguage()));
}

} // namespace

qvApp::qvApp()
{
    basalt::SetGlobalCallback(OnGlobalCallback);
    basalt::SetLcmsErrorsIgnored();
}

qvApp::~qvApp()
{
    // Cleared only if the installed callback is still this one, so a callback installed by other
    // code after the constructor is left in place.
    if (basalt::GetGlobalCallback() == OnGlobalCallback)
        basalt::SetGlobalCallback(nullptr);
}

bool qvApp::OnInit()
{
    wxSystemOptions::SetOption("msw.remap", 0);
    if (!ShowVersionFromArguments(ProgramArguments(argv.GetArguments())))
        g_showVersion = false;
    return InitApp();
}

int qvApp::FilterEvent(wxEvent& event)
{
    // Returning 0 keeps the event from being handled, and -1 lets it through. The all-events block
    // is tested first.
    if (m_blockAllEvents > 0)
        return 0;
    if (m_blockCommandEvents > 0 && event.IsCommandEvent())
        return 0;
    return -1;
}

wxString qvApp::GetProductName() const { return GetAppDisplayName(); }

wxWindow* qvApp::GetMainWindow() const { return GetTopWindow(); }

// This is a counter, not a flag: each true needs one matching false before command events flow
// again.
void qvApp::BlockCommandEvents(bool block) { m_blockCommandEvents += block ? 1 : -1; }

bool qvApp::ShowsVersion() { return g_showVersion; }

void qvApp::SetShowsVersion(bool show) { g_showVersion = show; }

const basalt::SettingKeyTable& qvApp::KeyTable() const
{
    // Without a table of its own, the base services' table is used.
    return m_settingKeys ? *m_settingKeys : TxAppServices::KeyTable();
}

wxString qvApp::GetFullProductName() const { return GetVendorName() + " " + GetProductName(); }

wxString qvApp::GetVersionText(const wxString& version) const
{
    return VersionText(version.empty() ? GetVersionString() : version);
}

wxString qvApp::GetTitleText() const { return TitleText(GetFullProductName(), GetVersionString(), g_showVersion); }

wxString qvApp::GetPlatformText() const { return PlatformText(); }

wxString qvApp::GetHelpMenuText() const
{
    return wxString::Format(basalt::Translate("%s Help"), GetAppName()) + "\tCtrl+?";
}

wxString qvApp::GetResourcesFolder() const { return ResourcesFolderFor(basalt::GetModulePath()); }

void qvApp::ShowHelp(const wxString& baseFile)
{
    wxArrayString roots;
    roots.push_back(GetResourcesFolder());
    roots.push_back(wxFileName::GetCwd());
    // The resources folder is searched first, then the working folder; the base file's folder is
    // searched only when both fail and a base file was given.
    wxString found = FindHelpFile(roots, CurrentLocaleCode());
    if (found.empty() && !baseFile.empty()) {
        wxArrayString baseRoot;
        baseRoot.push_back(wxFileName(baseFile).GetPath());
        found = FindHelpFile(baseRoot, CurrentLocaleCode());
    }
    if (!found.empty())
        basalt::OpenUrlInBrowser(found);
    else
        wxMessageBox(basalt::Translate("Could not find help file."));
}

void qvApp::AddVisitWebsiteItem(wxMenu* menu, int id, bool separator)
{
    wxString text, help;
    // Japanese gets one text for both the item and its help, without the vendor name.
    if (CurrentLocaleCode() == "ja_JP") {
        text = help = basalt::Translate("Visit Website");
    } else {
        text = wxString::Format(basalt::Translate("Visit %s website"), GetVendorName());
        help = wxString::Format(basalt::Translate("Visits %s website"), GetVendorName());
    }
    menu->Append(id, text, help);
    if (separator)
        menu->AppendSeparator();
}

void qvApp::ShowAbout(wxWindow* parent, const wxString& name, const wxArrayString& photoCredits,
                      const wxArrayString& names) const
{
    // Every acknowledgement shown.
    constexpr int kAllAcknowledgements = 7;
    ShowAboutBox(parent, name, GetVersionText(), kAllAcknowledgements, photoCredits, names);
}

wxString qvApp::PageUrl(const wxString& page) const
{
    return WebPageUrl(page, GetPlatformText(), GetVersionString(), CurrentLocaleCode());
}

wxString qvApp::GetHomePageUrl() const { return PageUrl("home"); }

wxString qvApp::GetSupportPageUrl() const { return PageUrl("support"); }

wxString qvApp::GetUpgradePageUrl() const { return PageUrl("upgrade"); }

void qvApp::OpenHomePage() const { basalt::OpenUrlInBrowser(GetHomePageUrl()); }

void qvApp::OpenSupportPage() const { basalt::OpenUrlInBrowser(GetSupportPageUrl()); }

void qvApp::OpenUpgradePage() const { basalt::OpenUrlInBrowser(GetUpgradePageUrl()); }

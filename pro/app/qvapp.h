#pragma once
// The maker's base application: event blocking around the navigator's
// render stop, the product's name forms, version, title and platform texts,
// the help lookup and the links to the maker's web pages.
#include <memory>

#include <wx/app.h>

#include "app/txappservices.h"

class wxMenu;

class qvApp : public wxApp, public TxAppServices {
public:
    qvApp();
    ~qvApp() override;

    bool OnInit() override;
    int FilterEvent(wxEvent& event) override;

    virtual bool InitApp() = 0;
    virtual wxString GetProductName() const;
    wxWindow* GetMainWindow() const override;
    virtual wxString GetVersionString() const { return wxString(); }

    void BlockCommandEvents(bool block) override;
    void BlockAllEvents(bool block) { m_blockAllEvents += block ? 1 : -1; }

    // "Quorvane Tarvex Pro".
    wxString GetFullProductName() const;
    // An empty version means GetVersionString().
    wxString GetVersionText(const wxString& version = wxString()) const;
    wxString GetTitleText() const;
    wxString GetPlatformText() const;
    wxString GetHelpMenuText() const;
    wxString GetResourcesFolder() const;
    // Opens the help file in the browser, or says that there is none.
    void ShowHelp(const wxString& baseFile = wxString());
    void AddVisitWebsiteItem(wxMenu* menu, int id, bool separator);
    // The about box with the version text and the credits.
    void ShowAbout(wxWindow* parent, const wxString& name, const wxArrayString& photoCredits,
                   const wxArrayString& names) const;
    wxString GetHomePageUrl() const;
    wxString GetSupportPageUrl() const;
    wxString GetUpgradePageUrl() const;
    void OpenHomePage() const;
    void OpenSupportPage() const;
    void OpenUpgradePage() const;

    // Whether titles show the full version (cleared by "--noversion").
    static bool ShowsVersion();
    static void SetShowsVersion(bool show);

protected:
    const basalt::SettingKeyTable& KeyTable() const override;

    std::unique_ptr<basalt::SettingKeyTable> m_settingKeys;
    int m_blockAllEvents = 0;
    int m_blockCommandEvents = 0;

private:
    wxString PageUrl(const wxString& page) const;
};

#pragma once
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/string.h>

class wxWindow;

// The about box: product, version, release date, credits and links. Flags:
// bit 0 the JPEG library's acknowledgement, bit 1 the TIFF library's.
void ShowAboutBox(wxWindow* parent, const wxString& productName, const wxString& version, int flags,
                  const wxArrayString& photoCredits, const wxArrayString& names);

// The page's view: links open in the browser, never inside the box.
class MyHtmlWindow : public wxHtmlWindow {
public:
    explicit MyHtmlWindow(wxWindow* parent);
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};

class wxAboutDialog : public wxDialog {
public:
    wxAboutDialog(wxWindow* parent, const wxString& productName, const wxString& version, int flags,
                  const wxArrayString& photoCredits, const wxArrayString& names);
    ~wxAboutDialog() override;

    MyHtmlWindow* GetHtmlWindow() const { return m_html; }
    const wxString& GetPageSource() const { return m_page; }

private:
    MyHtmlWindow* m_html = nullptr;
    wxString m_page;
};

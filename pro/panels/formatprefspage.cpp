/*
 * Preference page with the JPEG, PNG and TIFF panels in a choicebook. CreateControls (reached
 * through InitLayout in the constructor) builds the pages and reopens the page shown at the last
 * OK. SaveSettings has every child panel save, then stores the shown page in the static
 * m_lastFormatPage, which lasts for the rest of the run.
 */
#include "panels/formatprefspage.h"

#include <wx/choicebk.h>

#include "guicontrols/formatpanels.h"
#include "panels/prefspages.h"

namespace {

constexpr int kBookTopBorder = 4;

} // namespace

int txFormatPrefsPanel::m_lastFormatPage = -1;

txFormatPrefsPanel::txFormatPrefsPanel(wxWindow* notebook) : qvPrefsPanel(notebook)
{
    InitLayout();
}

void txFormatPrefsPanel::CreateControls()
{
    m_contentSizer = new wxBoxSizer(wxVERTICAL);
    m_book = new wxChoicebook(this, wxID_ANY);
    const struct {
        qvPrefsPanel* panel;
        const char* title;
    } pages[] = {{qvJpegPrefsPanel::Create(m_book), "JPEG"},
                 {qvPngPrefsPanel::Create(m_book), "PNG"},
                 {qvTiffPrefsPanel::Create(m_book, nullptr), "TIFF"}};
    for (const auto& page : pages) {
        // m_panels lets SaveSettings reach the children; the book still owns them as windows.
        m_panels.Append(page.panel);
        m_book->AddPage(page.panel, page.title);
    }
    // A negative or out-of-range index selects the last page. With three pages, the starting -1
    // becomes 2, the TIFF page.
    if (m_lastFormatPage < 0 || static_cast<size_t>(m_lastFormatPage) >= m_book->GetPageCount())
        m_lastFormatPage = static_cast<int>(m_book->GetPageCount()) - 1;
    m_book->SetSelection(m_lastFormatPage);
    m_contentSizer->Add(m_book, 1, wxEXPAND | wxTOP, kBookTopBorder);
    m_contentSizer = WrapInBorderSizer(m_contentSizer);
}

void txFormatPrefsPanel::SaveSettings()
{
    for (uint64_t i = 0; i < m_panels.Count(); ++i)
        m_panels[i]->SaveSettings();
    // The page is recorded only on save, so a cancelled dialog reopens at the page from the last
    // OK.
    m_lastFormatPage = m_book->GetSelection();
}

qvPrefsPanel* CreateFormatPrefsPage(wxWindow* notebook)
{
    return new txFormatPrefsPanel(notebook);
}

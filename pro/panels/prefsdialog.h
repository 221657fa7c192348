#pragma once
// The preferences: a notebook of settings pages with OK and Cancel. OK has
// every page write what it changed; Cancel writes nothing.
#include <wx/dialog.h>

class qvPrefsPanel;
class wxNotebook;
class wxWindow;

class txPrefsDialog : public wxDialog {
public:
    explicit txPrefsDialog(wxWindow* parent);

    bool TransferDataFromWindow() override;
    wxNotebook* GetNotebook() const { return m_notebook; }

    // The page that was shown at the last OK in this run; 0 at start.
    static int m_lastPrefsPage;

private:
    qvPrefsPanel* m_presetsPage = nullptr;
    qvPrefsPanel* m_formatsPage = nullptr;
    qvPrefsPanel* m_updatePage = nullptr;
    qvPrefsPanel* m_processingPage = nullptr;
    wxNotebook* m_notebook = nullptr;
};

// The preferences notebook, modal; OK writes every page.
void ShowPreferencesDialog(wxWindow* parent);

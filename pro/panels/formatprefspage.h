#pragma once
// The "Image Formats" page of the preferences: the JPEG, PNG and TIFF save
// options in a choice book; OK saves all three.
#include "basalt/ptrlist.h"
#include "guicontrols/prefspanel.h"

class wxChoicebook;

class txFormatPrefsPanel : public qvPrefsPanel {
public:
    explicit txFormatPrefsPanel(wxWindow* notebook);

    void SaveSettings() override;
    wxChoicebook* GetBook() const { return m_book; }

    // The format shown at the last OK in this run; -1 at start (TIFF then).
    static int m_lastFormatPage;

protected:
    void CreateControls() override;

private:
    basalt::DynList<qvPrefsPanel> m_panels;  // children of the book, not owned
    wxChoicebook* m_book = nullptr;
};

#include "panels/prefspages.h"

#include "guicontrols/prefspanel.h"

namespace {
class EmptyPage : public qvPrefsPanel {
public:
    explicit EmptyPage(wxWindow* parent) : qvPrefsPanel(parent) { InitLayout(); }
    void SaveSettings() override {}

protected:
    void CreateControls() override { m_contentSizer = new wxBoxSizer(wxVERTICAL); }
};
}

qvPrefsPanel* CreatePresetPrefsPage(wxWindow* notebook)
{
    return new EmptyPage(notebook);
}

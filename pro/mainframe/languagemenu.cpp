#include "mainframe/languagemenu.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/windowid.h>

#include "basalt/languages.h"
#include "basalt/translate.h"

namespace {

// The submenu forgets the process-wide record when the menu bar that
// holds it goes, so that a later menu bar can have one again.
class LanguageSubMenu : public wxMenu {
public:
    LanguageSubMenu(int firstId, int lastId) : m_firstId(firstId), m_lastId(lastId) {}
    ~LanguageSubMenu() override;

    int m_firstId;
    int m_lastId;
};

LanguageSubMenu* g_languageMenu = nullptr;

void OnLanguageItem(wxCommandEvent& event)
{
    basalt::OnLanguageMenu(event);
}

LanguageSubMenu::~LanguageSubMenu()
{
    if (g_languageMenu != this)
        return;
    if (wxTheApp)
        wxTheApp->Unbind(wxEVT_MENU, OnLanguageItem, m_firstId, m_lastId);
    basalt::SetLanguageMenu(nullptr, 0);
    g_languageMenu = nullptr;
}

} // namespace

void BuildLanguageMenu(wxMenu* menu, int baseId, int maxCount)
{
    if (g_languageMenu || !menu)
        return;
    int count = basalt::kLanguageCount;
    if (maxCount > 0)
        count = std::min(count, maxCount);
    // Item i must have the id first + i: the language code is found from it.
    // Reserved ids are released by the items when they go.
    const bool anyIds = baseId == wxID_ANY;
    const int firstId = anyIds ? wxIdManager::ReserveId(count) : baseId + 1;
    const int lastId = firstId + count - 1;

    auto* submenu = new LanguageSubMenu(firstId, lastId);
    for (int i = 0; i < count; ++i)
        submenu->AppendRadioItem(firstId + i, basalt::GetLanguageNativeName(i), wxString());
    menu->Insert(0, anyIds ? wxID_ANY : baseId, basalt::Translate("Languages"), submenu,
                 wxString());
    g_languageMenu = submenu;
    basalt::SetLanguageMenu(submenu, firstId);
    basalt::CheckLanguageMenuItem(-1);
    if (wxTheApp)
        wxTheApp->Bind(wxEVT_MENU, OnLanguageItem, firstId, lastId);
}

/*
 * Keeps the toolbar mode in one product setting, stored as its negation, and connects the View
 * menu's Toolbar check item to it; the item switches between mode 3 and mode 0. Every menu item
 * shares one handler object, made on the first call.
 */
#include "app/toolbarsetting.h"

#include <wx/app.h>
#include <wx/menu.h>

#include "app/txappservices.h"
#include "basalt/settings.h"
#include "basalt/translate.h"

namespace {

const char* const kToolbarKey = "ViewToolbar";
constexpr int kHidden = 0;
constexpr int kShown = 2;
constexpr int kLargest = 3;

// The sink of the Toolbar item's command; one for the rest of the run.
class ViewToolBarMenu : public wxEvtHandler {
public:
    void OnToolbarMenu(wxCommandEvent& event)
    {
        const int mode = event.IsChecked() ? kLargest : kHidden;
        StoreToolbarMode(mode);
        GetTxAppServices().ShowToolBar(mode == kLargest);
    }
};

ViewToolBarMenu* g_toolbarMenu = nullptr;

} // namespace

int DecodeToolbarMode(bool present, int stored)
{
    if (!present)
        stored = 1;
    int mode = stored;
    // For example, -3 gives 3, while -7 gives 4 and so ends as 2. A stored 0 stays hidden, and 1,
    // 2 and 3 give 2, 2 and 3.
    if (stored < 0)
        // Negating the lowest int overflows; anything below -3 is no mode.
        mode = stored < -kLargest ? kLargest + 1 : -stored;
    else if (stored == 1)
        mode = kShown;
    return mode > kLargest ? kShown : mode;
}

int ReadToolbarMode()
{
    int stored = 0;
    const bool present = basalt::ReadProductInt(kToolbarKey, stored);
    return DecodeToolbarMode(present, stored);
}

void StoreToolbarMode(int mode)
{
    if (mode >= kHidden && mode <= kLargest)
        basalt::WriteProductInt(kToolbarKey, -mode);
}

int AddToolbarMenuItem(wxMenu* menu)
{
    const int mode = ReadToolbarMode();
    wxMenuItem* item = menu->AppendCheckItem(wxID_ANY, basalt::Translate("Toolbar"));
    item->Check(mode != kHidden);
    if (!g_toolbarMenu)
        g_toolbarMenu = new ViewToolBarMenu;
    if (wxTheApp)
        wxTheApp->Bind(wxEVT_MENU, &ViewToolBarMenu::OnToolbarMenu, g_toolbarMenu, item->GetId());
    // Mode 2 gives 8 << 2, which is 32.
    return mode == kHidden ? 0 : 8 << mode;
}

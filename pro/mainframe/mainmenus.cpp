// The main frame's menu bar and the rules that enable its items whenever a
// menu opens.
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/textentry.h>
#include <wx/toolbar.h>

#include "app/lattixapp.h"
#include "app/toolbarsetting.h"
#include "app/txappservices.h"
#include "basalt/msgbox.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "controls/batchview.h"
#include "mainframe/languagemenu.h"
#include "mainframe/mainframe.h"
#include "mainframe/qvimageframe.h"
#include "panels/tximagenavigator.h"

using basalt::Translate;

namespace {

// One row of a menu table for AppendRows. The text and help are translated; the accelerator is
// appended untranslated.
struct MenuRow {
    int id;  // 0: a separator
    const char* text;
    const char* accelerator;
    const char* help;
};

void AppendRows(wxMenu* menu, std::initializer_list<MenuRow> rows)
{
    for (const MenuRow& row : rows) {
        // For example, {wxID_OPEN, "Open...", "\tCtrl+O", ""} becomes the translated "Open..."
        // followed by "\tCtrl+O", with no help string because the help is empty.
        if (row.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(row.id, Translate(row.text) + row.accelerator, row.help[0] ? Translate(row.help) : wxString());
    }
}

// Null when the application object is not a qvApp; the callers then use fallbacks.
qvApp* GetQvApp() { return dynamic_cast<qvApp*>(wxApp::GetInstance()); }

wxString HelpItemText()
{
    if (qvApp* app = GetQvApp())
        return app->GetHelpMenuText();
    // Fallback: the application name goes into the translated "%s Help", with a Ctrl+?
    // accelerator; the name is empty when there is no application object.
    return wxString::Format(Translate("%s Help"), wxTheApp ? wxTheApp->GetAppName() : wxString()) + "\tCtrl+?";
}

wxMenu* MakeFileMenu()
{
    auto* menu = new wxMenu;
    AppendRows(menu, {{wxID_OPEN, "Open...", "\tCtrl+O", ""},
                      {wxID_SAVEAS, "Save As...", "\tCtrl+S", ""},
                      {0, "", "", ""},
                      {kOpenExampleImageId, "Open Example Image", "", ""},
                      {0, "", "", ""}});
    // The submenu starts with Clear Menu. UseMenu registers it with the file history, which then
    // keeps its entries, and AddFilesToMenu adds the entries already stored. The frame's
    // destructor unregisters it.
    auto* recent = new wxMenu;
    recent->Append(kClearRecentBatchesId, Translate("Clear Menu"));
    menu->Append(kRecentBatchesMenuId, Translate("Recent Batches"), recent);
    if (wxFileHistory* history = GetTxAppServices().GetRecentBatches()) {
        history->UseMenu(recent);
        history->AddFilesToMenu(recent);
    }
    menu->AppendSeparator();
    menu->Append(wxID_EXIT, Translate("Quit") + "\tCtrl+Q");
    return menu;
}

wxMenu* MakeEditMenu()
{
    auto* menu = new wxMenu;
    AppendRows(menu, {{wxID_UNDO, "Undo", "\tCtrl+Z", "Undoes the last action"},
                      {wxID_REDO, "Redo", "\tCtrl+Shift+Z", "Redoes the last action"},
                      {0, "", "", ""},
                      {kSelectToolId, "Select", "\tM", "Creates a selection"},
                      {kCropId, "Crop", "", "Crops the image to the current selection"},
                      {kDeselectId, "Deselect", "\tCtrl+D", "Deselects the current selection"},
                      {0, "", "", ""},
                      {kFlipHorizontalId, "Flip Horizontal", "", "Flips the image horizontally"},
                      {kFlipVerticalId, "Flip Vertical", "", "Flips the image vertically"},
                      {kRotateLeftId, "Rotate Left", "", "Rotates the image 90 degrees counterclockwise"},
                      {kRotateRightId, "Rotate Right", "", "Rotates the image 90 degrees clockwise"},
                      {0, "", "", ""},
                      {kResetImageId, "Reset Image", "", "Resets the image to its original state"}});
    // Undo and Redo name the command they act on.
    if (auto* app = dynamic_cast<LattixApp*>(wxApp::GetInstance())) {
        // The command processor is given this menu so that its Undo and Redo labels can name the
        // command.
        qvCommandProcessor* commands = app->GetCommandProcessor();
        commands->SetEditMenu(menu);
        commands->SetRedoAccelerator("\tCtrl+Shift+Z");
        // Called after the menu and the redo accelerator are set, so the labels it writes land in
        // this menu with Ctrl+Shift+Z.
        commands->SetMenuStrings();
    }
    return menu;
}

wxMenu* MakeHelpMenu()
{
    auto* menu = new wxMenu;
    menu->Append(wxID_HELP, HelpItemText());
    menu->AppendSeparator();
    menu->Append(kCheckForUpdatesId, Translate("Check for Updates"));
    menu->Append(kSupportPageId, Translate("Support..."));
    // The website item appears only under a qvApp.
    if (qvApp* app = GetQvApp())
        app->AddVisitWebsiteItem(menu, kHomePageId, false);
    menu->Append(wxID_ABOUT, wxString::Format(Translate("About %s"), basalt::GetAppDisplayName()));
    return menu;
}

} // namespace

// The Batch menu appears only when m_batchView exists at this call, which is why the constructor
// makes the batch view first.
void MainFrame::CreateMenuBar()
{
    // (The toolkit finds the Help menu by its title only on macOS.)
    m_fileMenu = MakeFileMenu();
    AddRecentImagesMenu(m_fileMenu);
    m_editMenu = MakeEditMenu();

    m_optionsMenu = new wxMenu;
    BuildLanguageMenu(m_optionsMenu, wxID_ANY, 0);
    m_optionsMenu->Append(wxID_PREFERENCES, Translate("Preferences..."), Translate("Changes preferences"));

    m_viewMenu = new wxMenu;
    m_viewMenu->Append(kUpdatePreviewId, Translate("Preview"),
                       Translate("Updates the preview in the preview window, based on the current settings"));
    m_viewMenu->AppendCheckItem(kAutoPreviewId, Translate("Auto Preview"));
    m_viewMenu->AppendSeparator();
    // The toolbar item is appended last to the View menu, and OnMenuOpen relies on that when it
    // checks the menu's last item. A nonzero size shows the toolbar.
    const int toolBarSize = AddToolbarMenuItem(m_viewMenu);

    m_helpMenu = MakeHelpMenu();

    auto* menuBar = new wxMenuBar;
    menuBar->Append(m_fileMenu, Translate("File"));
    menuBar->Append(m_editMenu, Translate("Edit"));
    if (m_batchView)
        menuBar->Append(m_batchView->GetMenu(kBatchMenuFirstId), Translate("Batch"));
    menuBar->Append(m_optionsMenu, Translate("Options"));
    menuBar->Append(m_viewMenu, Translate("View"));
    menuBar->Append(m_helpMenu, Translate("Help"));
    SetMenuBar(menuBar);
    ShowToolBar(toolBarSize != 0);
}

void MainFrame::SaveRecentBatches(wxConfigBase* store)
{
    if (wxFileHistory* history = GetTxAppServices().GetRecentBatches())
        SaveFileHistory(store, *history, kRecentBatchesGroup);
}

void MainFrame::ClearRecentBatches()
{
    if (wxFileHistory* history = GetTxAppServices().GetRecentBatches())
        ClearFileHistory(*history);
    // Saved at once, so the stored list matches the emptied menu.
    SaveRecentBatches(nullptr);
}

void MainFrame::OnMenuOpen(wxMenuEvent& event)
{
    // Skipped first so that other handlers still see the event. A true result from UpdateBatchMenu
    // means the menu was the batch view's own, and nothing else is done.
    event.Skip();
    wxMenu* menu = event.GetMenu();
    if (m_batchView && m_batchView->UpdateBatchMenu(menu))
        return;
    if (menu == m_fileMenu) {
        wxFileHistory* history = GetTxAppServices().GetRecentBatches();
        // Clear Menu is enabled only while the history holds at least one file.
        m_fileMenu->Enable(kClearRecentBatchesId, history && history->GetCount() > 0);
        return;
    }
    if (menu == m_viewMenu) {
        if (!GetToolBar() || m_viewMenu->GetMenuItemCount() == 0)
            return;
        // The last item is taken to be the toolbar toggle that CreateMenuBar appended.
        wxMenuItem* toolBarItem = m_viewMenu->FindItemByPosition(m_viewMenu->GetMenuItemCount() - 1);
        toolBarItem->Check(GetToolBar()->IsShown());
    } else if (menu != m_editMenu) {
        return;
    }
    // Reached for the Edit menu and for the View menu.
    UpdateEditMenu();
}

void MainFrame::UpdateEditMenu()
{
    // Without a batch document behind the navigator, the items keep their current states.
    auto* batch = m_navigator ? dynamic_cast<BatchDoc*>(m_navigator->GetDocument()) : nullptr;
    if (!batch || !m_editMenu)
        return;
    // For example, with two jobs selected, Undo and Redo are disabled and Select, Crop, Deselect,
    // the flips, the rotations and Reset all go grey. With one job selected, Undo and Redo are
    // left to the command processor, and Crop and Deselect follow the navigator's selection.
    const bool one = batch->GetSelectedCount() == 1;
    bool hasSelection = false;
    if (one) {
        hasSelection = m_navigator->HasSelection();
    } else {
        m_editMenu->Enable(wxID_UNDO, false);
        m_editMenu->Enable(wxID_REDO, false);
    }
    m_editMenu->Enable(kSelectToolId, one);
    m_editMenu->Enable(kCropId, hasSelection);
    m_editMenu->Enable(kDeselectId, hasSelection);
    // The loop relies on the ids from kFlipHorizontalId to kResetImageId being consecutive (6271
    // to 6275).
    for (int id = kFlipHorizontalId; id <= kResetImageId; ++id)
        m_editMenu->Enable(id, one);
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // The menus' shortcuts without a modifier key: they never take a letter
    // from a text field, and they work wherever else the focus is.
    static const struct {
        int key;
        int command;
    } kLetterShortcuts[] = {{'M', kSelectToolId}};
    event.Skip();
    // A key pressed with any modifier, or while a text entry has focus, is left to normal
    // handling.
    if (event.GetModifiers() != wxMOD_NONE || dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()))
        return;
    wxMenuBar* menuBar = GetMenuBar();
    for (const auto& shortcut : kLetterShortcuts) {
        // A key whose menu item is disabled passes on as an ordinary key.
        if (event.GetKeyCode() != shortcut.key || !menuBar || !menuBar->IsEnabled(shortcut.command))
            continue;
        // Not skipped, so the letter is not also delivered as typed input.
        event.Skip(false);
        wxCommandEvent command(wxEVT_MENU, shortcut.command);
        command.SetEventObject(this);
        // Sent through the frame's own handlers, exactly as a pick of the menu item would be.
        ProcessWindowEvent(command);
        return;
    }
}

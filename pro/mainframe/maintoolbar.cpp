/*
 * Builds the main frame's toolbar from a fixed table and keeps its Preview tool in step with auto
 * preview. CreateToolBar walks kTools in order, adding a separator where asked, taking each
 * picture from the desktop theme at the requested size or, when the theme has none, from the
 * program's own art, and translating each label and tip. After Realize it reads the auto-preview
 * state from the navigator or the menu, and ApplyAutoPreviewToTool disables Preview and swaps its
 * tip while auto preview is on.
 */
#include "mainframe/maintoolbar.h"

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "basalt/translate.h"
#include "guicontrols/toolart.h"
#include "guicontrols/toolbar.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"

using basalt::Translate;

namespace {

constexpr int kNewBatchId = 6276;

// One toolbar button; kTools lists them in the order they appear.
struct ToolEntry {
    int id;
    const char* label;
    // A null tip stands for the Preview tool's own tip from GetPreviewToolTip; an empty tip gives
    // the tool no tip at all.
    const char* tip;
    ToolArt art;
    // The desktop theme's picture where a standard one fits; our own
    // picture stands in when the theme has none.
    const char* themeArt;
    // Set on the first tool of each group, so the table yields Open, Save | New Batch | Preview,
    // Preferences | Help | About.
    bool separatorBefore;
};

const ToolEntry kTools[] = {
    {wxID_OPEN, "Open", "Opens an image for resizing", ToolArt::Open, wxART_FILE_OPEN, false},
    {wxID_SAVEAS, "Save", "Resizes and saves the image", ToolArt::Save, wxART_FILE_SAVE, false},
    {kNewBatchId, "New Batch", "Creates a new batch", ToolArt::NewBatch, nullptr, true},
    {kUpdatePreviewId, "Preview", nullptr, ToolArt::Preview, nullptr, true},
    {wxID_PREFERENCES, "Preferences", "", ToolArt::Preferences, "preferences-system", false},
    {wxID_HELP, "Help", "Displays the help file", ToolArt::Help, wxART_HELP, true},
    {wxID_ABOUT, "About", "Displays the program information and copyright", ToolArt::About, "help-about", true},
};

// Returns wxNullBitmap for a null id or when the theme lacks the picture, so the caller can fall
// back to its own art.
wxBitmap ThemeBitmap(const char* artId, int size)
{
    if (!artId)
        return wxNullBitmap;
    wxBitmap bitmap = wxArtProvider::GetBitmap(artId, wxART_TOOLBAR, wxSize(size, size));
    // A theme may return a picture of another size; it is rescaled so every tool stays square at
    // the requested size, e.g. a 24 x 24 icon for a 16 pixel toolbar becomes 16 x 16.
    if (bitmap.IsOk() && (bitmap.GetWidth() != size || bitmap.GetHeight() != size))
        bitmap = wxBitmap(bitmap.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH));
    return bitmap;
}

// The navigator's flag is used first; before the navigator exists the Auto Preview menu item's
// check mark decides, and with neither, auto preview counts as on.
bool IsAutoPreviewOn(MainFrame& frame)
{
    if (frame.m_navigator)
        return frame.m_navigator->m_autoPreview;
    if (wxMenuBar* menuBar = frame.GetMenuBar()) {
        if (wxMenuItem* item = menuBar->FindItem(kAutoPreviewId))
            return item->IsChecked();
    }
    return true;
}

} // namespace

// Both strings are translated once, on the first call, and reused afterwards.
wxString GetPreviewToolTip(bool autoPreview)
{
    // Made once per run, as the toolbar is.
    static const wxString plain = Translate("Updates the preview in the preview window, based on the current settings");
    static const wxString disabled =
        plain + "\n" + wxString::Format(Translate("(Currently disabled because '%s' is on)"), Translate("Auto Preview"));
    return autoPreview ? disabled : plain;
}

void ApplyAutoPreviewToTool(wxToolBar& toolBar, bool autoPreview)
{
    // EnableTool and SetToolShortHelp find the tool by id, so this only has an effect after the
    // tool has been added.
    toolBar.EnableTool(kUpdatePreviewId, !autoPreview);
    toolBar.SetToolShortHelp(kUpdatePreviewId, GetPreviewToolTip(autoPreview));
}

qvToolBar* CreateToolBar(MainFrame& frame, int bitmapSize)
{
    auto* toolBar = new qvToolBar(&frame, bitmapSize);
    frame.m_toolBar = toolBar;
    toolBar->SetToolBitmapSize(wxSize(bitmapSize, bitmapSize));
    for (const ToolEntry& tool : kTools) {
        if (tool.separatorBefore)
            toolBar->AddSeparator();
        wxBitmap bitmap = ThemeBitmap(tool.themeArt, bitmapSize);
        if (!bitmap.IsOk())
            bitmap = LoadToolBarBitmap(GetToolArt(tool.art), toolBar);
        // Three cases: a null tip takes the Preview tip with auto preview off (corrected at the
        // end), an empty one stays empty without going through Translate, and any other is
        // translated.
        const wxString tip = tool.tip ? (*tool.tip ? Translate(tool.tip) : wxString()) : GetPreviewToolTip(false);
        toolBar->AddTool(tool.id, Translate(tool.label), bitmap, tip);
    }
    // The toolbar is handed to the frame before Realize, and the Preview tool's state is set only
    // after Realize, once every tool exists.
    frame.SetToolBar(toolBar);
    toolBar->Realize();
    ApplyAutoPreviewToTool(*toolBar, IsAutoPreviewOn(frame));
    return toolBar;
}

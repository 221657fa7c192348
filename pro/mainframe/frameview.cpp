/*
 * Refreshes the main frame's command state whenever the batch document it views is updated.
 * OnUpdate first points the single selected job's command processor at the frame's Edit menu, so
 * Undo and Redo carry that job's command names. Then, unless the hint rules out an image change,
 * it enables Save As for exactly one selected job, and Update Preview only when automatic preview
 * is also off.
 */
#include "mainframe/frameview.h"

#include <wx/menu.h>
#include <wx/toolbar.h>

#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "mainframe/mainframe.h"

txFrameView::txFrameView(MainFrame* frame) : m_frame(frame) {}

txFrameView::~txFrameView() = default;

void txFrameView::OnUpdate(wxView*, wxObject* hint)
{
    auto* batch = dynamic_cast<txFilterDocSelection*>(GetDocument());
    if (!batch)
        return;
    // Zero or several selected jobs leave the Undo and Redo strings as they were and disable both
    // items below.
    const bool one = batch->GetSelectedCount() == 1;
    if (one) {
        // Undo and Redo name the single job's last and next commands.
        if (FilterDoc* job = batch->GetSingleSelectedDoc()) {
            if (wxCommandProcessor* commands = job->GetCommandProcessor()) {
                commands->SetEditMenu(m_frame->m_editMenu);
                commands->SetRedoAccelerator("\tCtrl+Shift+Z");
                commands->SetMenuStrings();
            }
        }
    }
    auto* viewHint = dynamic_cast<txUpdateViewHint*>(hint);
    // A null hint or a hint of another type goes on; only a txUpdateViewHint without HINT_IMAGE
    // stops here, after the Undo and Redo strings are refreshed.
    if (viewHint && !(viewHint->m_flags & HINT_IMAGE))
        return;

    wxMenuBar* menuBar = m_frame->GetMenuBar();
    // Without the menu item, automatic preview counts as on, which keeps Update Preview disabled.
    bool autoPreview = true;
    if (menuBar) {
        if (wxMenuItem* item = menuBar->FindItem(kAutoPreviewId))
            autoPreview = item->IsChecked();
    }
    const bool update = one && !autoPreview;
    if (menuBar) {
        if (menuBar->FindItem(wxID_SAVEAS))
            menuBar->Enable(wxID_SAVEAS, one);
        if (menuBar->FindItem(kUpdatePreviewId))
            menuBar->Enable(kUpdatePreviewId, update);
    }
    if (wxToolBar* toolBar = m_frame->GetToolBar()) {
        toolBar->EnableTool(wxID_SAVEAS, one);
        toolBar->EnableTool(kUpdatePreviewId, update);
    }
}

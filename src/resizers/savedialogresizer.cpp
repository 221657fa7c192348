/*
 * Bridges a save run to the save dialog: progress and stops go straight to the dialog, and the
 * finish is queued as a SaveItemFinishedEvent for the dialog's event handler. With a null dialog
 * every hook does nothing.
 */
#include "resizers/savedialogresizer.h"

#include "resizers/savedialog.h"

SaveDialogResizer::SaveDialogResizer(SaveDialog* dialog) : ResizeSaveBase(true), m_dialog(dialog)
{
}

SaveDialogResizer::~SaveDialogResizer() = default;

bool SaveDialogResizer::OnProgress(float progress, float)
{
    if (m_dialog)
        m_dialog->UpdateItemProgress(progress);
    return false;
}

void SaveDialogResizer::OnStop()
{
    if (m_dialog)
        m_dialog->OnRunStopped();
}

void SaveDialogResizer::OnFinished()
{
    if (!m_dialog)
        return;
    auto* event = new wxCommandEvent(SaveItemFinishedEvent, 0);
    m_dialog->GetEventHandler()->QueueEvent(event);
}

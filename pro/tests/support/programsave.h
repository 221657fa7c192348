#pragma once
// Save As in the running program as a user does it: Ctrl+S with the focus
// in the preview, the file dialog answered (see filedialoganswers.h), the
// save dialog left to run. Header only (see realframe.h).
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "guicontrols/previewwindow.h"
#include "guitest/guitest.h"
#include "imagecodec/codecregistry.h"
#include "mainframe/mainframe.h"
#include "panels/tximagenavigator.h"
#include "resizers/savedialog.h"

namespace protest {

inline bool SaveDialogOpen()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<SaveDialog*>(window))
            return true;
    return false;
}

// The file dialog's entry for a format that can be written.
inline int FilterOf(const char* extension) { return codec::FindWritableCodecIndex(extension); }

// The save dialog runs; anything else (save options, messages) is OKed.
inline int LetSavesRun(wxDialog& dialog)
{
    return dynamic_cast<SaveDialog*>(&dialog) ? int(wxID_NONE) : int(wxID_OK);
}

// Ctrl+S with the focus in the preview, as a user saves.
inline void PressSave(MainFrame* frame)
{
    PreviewWindow* preview = frame->m_navigator->GetPreviewWindow();
    preview->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == preview; })) << "the preview takes the focus";
    wxUIActionSimulator().Char('s', wxMOD_CONTROL);
    guitest::Pump(200);
}

} // namespace protest

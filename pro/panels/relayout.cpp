/*
 * Restores the window's exact size after a one-pixel change, so the sizers run again while the
 * visible size ends unchanged.
 */
#include "panels/relayout.h"

#include <wx/window.h>

void ForceRelayout(wxWindow* window)
{
    if (!window)
        return;
    const wxSize size = window->GetSize();
    window->Freeze();
    window->SetSize(size.GetWidth() + 1, size.GetHeight() + 1);
    window->SetSize(size);
    window->Thaw();
}

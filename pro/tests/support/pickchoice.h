#pragma once
// An item of a choice control picked as the user's pick arrives: the
// selection moves and the control's own event follows.
#include <wx/choice.h>

namespace protest {

inline void PickChoice(wxChoice* choice, int item)
{
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(item);
    choice->ProcessWindowEvent(event);
}

} // namespace protest

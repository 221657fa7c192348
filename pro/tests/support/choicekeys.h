#pragma once
// An entry of a choice control picked as its user picks it: the list opened
// with a click, the entry reached with the keys and taken with Return.
// Header only (see realframe.h).
#include <functional>
#include <memory>
#include <string>

#include <wx/choice.h>
#include <wx/uiaction.h>

#include "guitest/guitest.h"

namespace protest {

// Polled until it says the list has closed on the entry. The list opens
// some time after the click, and a click or a key can be lost on a loaded
// machine: each action is given again, at the driver's pace, while its
// state has not come. Polled by a dialog's step or by a bounded wait.
inline std::function<bool()> PickWithKeys(wxChoice* choice, int wanted)
{
    auto click = std::make_shared<guitest::Repeater>();
    auto keys = std::make_shared<guitest::Repeater>();
    return [choice, wanted, click, keys] {
        // The choice's list is the only menu of the windows that use this.
        const bool open = guitest::MenuIsOpen();
        if (!open && choice->GetSelection() == wanted)
            return true;
        if (open && keys->Due()) {
            // The list opens on the entry chosen before.
            wxUIActionSimulator simulator;
            for (int i = choice->GetSelection(); i < wanted; ++i)
                simulator.Char(WXK_DOWN);
            for (int i = choice->GetSelection(); i > wanted; --i)
                simulator.Char(WXK_UP);
            simulator.Char(WXK_RETURN);
        } else if (!open && click->Due()) {
            guitest::SendClick(choice);
        }
        return false;
    };
}

// The same as a step of the dialog that holds the choice.
inline guitest::DialogStep PickWithKeysStep(std::string name, wxChoice* choice, int wanted)
{
    return {std::move(name), [pick = PickWithKeys(choice, wanted)](wxDialog&) { return pick(); }};
}

} // namespace protest

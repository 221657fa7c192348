#pragma once
// Steps for driving the GPU benchmark wizard with a ModalScript.
#include <wx/button.h>
#include <wx/simplebook.h>

#include "panels/gpubenchmarkdialog.h"
#include "support/modalscript.h"

namespace protest {

inline BenchmarkDialog* Wizard()
{
    return FindShownDialog<BenchmarkDialog>();
}

// The wizard's page on show; -1 without a wizard.
inline int WizardPage()
{
    BenchmarkDialog* dialog = Wizard();
    return dialog ? dialog->GetBook()->GetSelection() : -1;
}

inline wxButton* WizardButton(int page, wxWindowID id)
{
    BenchmarkDialog* dialog = Wizard();
    if (!dialog)
        return nullptr;
    return dynamic_cast<wxButton*>(dialog->GetBook()->GetPage(size_t(page))->FindWindow(id));
}

// Waits until the page shows, then clicks its button of that id.
inline ModalScript::Step ClickOnPage(int page, wxWindowID id)
{
    return [page, id] {
        wxButton* button = WizardButton(page, id);
        if (WizardPage() != page || !button || !button->IsShownOnScreen())
            return false;
        QueueClick(button);
        return true;
    };
}

}  // namespace protest

#pragma once
// Steps for driving the GPU benchmark wizard with the dialog driver.
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/simplebook.h>

#include "common/gpubenchmarkinfo.h"
#include "guitest/guitest.h"
#include "panels/gpubenchmarkdialog.h"

namespace protest {

// The shown modal dialog of that class, or null.
template <class Dialog>
Dialog* FindShownDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsShown() && dialog->IsModal())
            return dialog;
    return nullptr;
}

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

// Waits until the page shows, then clicks its button of that id until the
// wizard leaves the page (or ends).
inline guitest::DialogStep ClickOnPage(int page, wxWindowID id)
{
    auto seen = std::make_shared<bool>(false);
    auto repeater = std::make_shared<guitest::Repeater>();
    return {"click button " + std::to_string(id) + " on page " + std::to_string(page),
            [page, id, seen, repeater](wxDialog&) {
                if (WizardPage() != page)
                    return *seen;
                *seen = true;
                wxButton* button = WizardButton(page, id);
                if (button && button->IsShownOnScreen() && button->IsEnabled() && repeater->Due())
                    guitest::SendClick(button);
                return false;
            },
            true};
}

inline guitest::DialogStep WaitForPage(int page)
{
    return guitest::WaitUntil("wait for page " + std::to_string(page),
                              [page](wxDialog&) { return WizardPage() == page; });
}

// Whether the current device's record holds a width for the scale class:
// the run has measured it.
inline bool ClassMeasured(int scaleClass)
{
    const GpuBenchmarkInfo* current = GetCurrentDeviceBenchmarkInfo();
    return current && current->GetOptimalLattixMaxWidth(scaleClass, false) != 0;
}

}  // namespace protest

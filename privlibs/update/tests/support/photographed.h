#pragma once
// (Header only: the plain tests of this folder are built without the
// window-test library.)
// Modal dialogs of the update check shown for real on the test display:
// each is photographed while it is up, then answered (the toolkit's
// message boxes with Return, the dialogs of our own by the test's steps).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "guitest/guitest.h"
#include "guitest/xscreen.h"

namespace updatetest {

using OwnSteps = std::function<std::vector<guitest::DialogStep>()>;

// Plans for the update dialogs; ownSteps makes the steps anew for each
// dialog of our own (default: OK).
inline guitest::DialogDriver::Planner Photographed(const std::string& shotPrefix, OwnSteps ownSteps = nullptr)
{
    auto count = std::make_shared<int>(0);
    return [shotPrefix, ownSteps, count](wxDialog& dialog) {
        std::vector<guitest::DialogStep> steps{guitest::WaitShown(),
                                               guitest::Screenshot(shotPrefix + "-" + std::to_string((*count)++))};
        if (dynamic_cast<wxMessageDialogBase*>(&dialog)) {
            steps.push_back(guitest::PressReturn());
        } else {
            for (guitest::DialogStep& step : ownSteps ? ownSteps() : std::vector{guitest::EndWith(wxID_OK)})
                steps.push_back(std::move(step));
        }
        return guitest::DialogPlan::Show(std::move(steps));
    };
}

// The whole screen, read straight from the X server (safe on any thread).
inline wxImage ScreenImage()
{
    wxImage image(1280, 1024, false);
    if (!guitest::ReadScreenRgb(0, 0, 1280, 1024, image.GetData()))
        return wxImage();
    return image;
}

} // namespace updatetest

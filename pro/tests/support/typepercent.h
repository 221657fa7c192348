#pragma once
// The output width typed in per cent into the size panel, as a user sizes
// the output: the unit picked, the number typed, Tab to leave the field.
// The caller waits for the size it expects.
#include <string>

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "basalt/sizeunits.h"
#include "guicontrols/editdimension.h"
#include "guicontrols/unitctrl.h"
#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "panels/destsizeview.h"
#include "support/pickchoice.h"

namespace protest {

inline void TypeWidthPercent(MainFrame* frame, int percent)
{
    txDestSizePanel* size = frame->m_destSizeView->GetPanel();
    qvUnitCtrl* unit = size->GetSizeUnitCtrl();
    unit->SetUnit(SU_PERCENT);
    PickChoice(unit, unit->GetSelection());
    guitest::Pump(50);
    wxTextCtrl* width = size->GetWidthEdit()->GetEdit();
    width->SetFocus();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == width; })) << "the width takes the focus";
    width->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(std::to_string(percent).c_str());
    sim.Char(WXK_TAB);
}

} // namespace protest

#pragma once
// Where controls of the program lie in its windows (from a window's
// top-left corner), measured on the program's own classes started in this
// process at the size a first start gives: the program started on the same
// display lays them out alike. Header only (see realframe.h).
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/notebook.h>

#include "guitest/guitest.h"
#include "mainframe/mainframe.h"
#include "basalt/utils.h"
#include "dialogs/batchsettings.h"
#include "panels/destsizeview.h"
#include "panels/gpubenchmarkdialog.h"
#include "panels/gpubenchmarkpages.h"
#include "panels/gpuoptimization.h"
#include "panels/methodpanel.h"
#include "panels/methodview.h"
#include "panels/prefsdialog.h"
#include "support/realframe.h"

namespace outside {

struct MeasuredPlaces {
    bool ok = false;
    // The side column's menu buttons in the main window.
    wxPoint profiles, presets, sizes;
    // The Processing tab in the preferences.
    wxPoint processingTab;
    // The mnemonic of the Processing page's "Run GPU speed optimization".
    int optimiseKey = 0;
    // The progress gauge on the running page of the optimisation's wizard
    // as start-up shows it.
    wxRect gauge;
    // The format drop-down in the batch settings.
    wxPoint formatChoice;
};

inline wxPoint Centre(const wxRect& rect) { return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2); }

inline bool MeasureMenuButtons(MainFrame* frame, MeasuredPlaces& at)
{
    auto* method = dynamic_cast<txMethodView*>(frame->GetView(MainFrame::kMethodSlot));
    auto* size = dynamic_cast<txDestSizeView*>(frame->GetView(MainFrame::kDestSizeSlot));
    if (!method || !size)
        return false;
    const wxPoint corner = frame->GetScreenPosition();
    bool shown = true;
    const auto place = [&](wxWindow* button) {
        shown = shown && button->IsShownOnScreen();
        return Centre(button->GetScreenRect()) - corner;
    };
    at.profiles = place(method->GetPanel()->GetProfilesButton());
    at.presets = place(method->GetPanel()->GetPresetMenuButton());
    at.sizes = place(size->GetPanel()->GetSizesButton());
    return shown;
}

inline wxButton* FindButton(wxWindow* window, const wxString& plainLabel)
{
    if (auto* button = dynamic_cast<wxButton*>(window); button && wxStripMenuCodes(button->GetLabel()) == plainLabel)
        return button;
    for (wxWindow* child : window->GetChildren())
        if (wxButton* found = FindButton(child, plainLabel))
            return found;
    return nullptr;
}

inline bool MeasurePreferences(MainFrame* frame, MeasuredPlaces& at)
{
    txPrefsDialog dialog(frame);
    dialog.Centre(wxBOTH);
    dialog.Show();
    if (!guitest::WaitFor([&] { return dialog.IsShownOnScreen(); }, 20000))
        return false;
    guitest::Pump(300);
    // The tab is where the notebook says its points are.
    wxNotebook* book = dialog.GetNotebook();
    wxRect tab;
    for (int y = 0; y < 60; y += 2)
        for (int x = 0; x < book->GetSize().x; x += 2)
            if (book->HitTest(wxPoint(x, y)) == 2)
                tab = tab.IsEmpty() ? wxRect(x, y, 1, 1) : tab.Union(wxRect(x, y, 1, 1));
    at.processingTab = book->GetScreenPosition() + Centre(tab) - dialog.GetScreenPosition();
    const wxButton* optimise = FindButton(&dialog, "Run GPU speed optimization");
    const wxString label = optimise ? optimise->GetLabel() : wxString();
    const int mark = label.Find('&');
    if (mark != wxNOT_FOUND && size_t(mark) + 1 < label.size())
        at.optimiseKey = wxToupper(label[size_t(mark) + 1]);
    dialog.Hide();
    return !tab.IsEmpty() && at.optimiseKey != 0;
}

// The wizard made as start-up makes it (no page for a device that does not
// pay off), turned to its running page.
inline bool MeasureWizardGauge(MainFrame* frame, MeasuredPlaces& at)
{
    BenchmarkDialog wizard(frame, nullptr, false, "GPU Speed Optimization", GpuQuestionText(), GpuPreparationText(),
                           GpuRunningText(), wxString());
    basalt::AssignDialogMnemonics(&wizard, wxString());
    wizard.Layout();
    wizard.Fit();
    wizard.Centre(wxBOTH);
    wizard.ShowPage(BenchmarkDialog::kBenchmarkPage);
    wizard.Show();
    if (!guitest::WaitFor([&] { return wizard.GetBenchmarkPage()->GetGauge()->IsShownOnScreen(); }, 20000))
        return false;
    guitest::Pump(300);
    at.gauge = wizard.GetBenchmarkPage()->GetGauge()->GetScreenRect();
    at.gauge.Offset(-wizard.GetScreenPosition());
    wizard.Hide();
    return !at.gauge.IsEmpty();
}

inline bool MeasureBatchSettings(MeasuredPlaces& at)
{
    GlobalBatchSettingsDialog dialog("/tmp", "png", 0);
    dialog.Show();
    if (!guitest::WaitFor([&] { return dialog.GetFormatChoice()->IsShownOnScreen(); }, 20000))
        return false;
    at.formatChoice = Centre(dialog.GetFormatChoice()->GetScreenRect()) - dialog.GetScreenPosition();
    dialog.Hide();
    return true;
}

// Measured once per test program.
inline const MeasuredPlaces& Places()
{
    static const MeasuredPlaces places = [] {
        MeasuredPlaces at;
        protest::ProgramRun run([] { return new Txp2App; }, {});
        if (!run.Start(true))
            return at;
        // Laid out for the example photo, as the program shows it.
        if (!guitest::WaitFor([&] { return run.App()->GetSingleSelectedJob() != nullptr; }, 30000))
            return at;
        guitest::Pump(300);
        at.ok = MeasureMenuButtons(run.Frame(), at) && MeasurePreferences(run.Frame(), at) &&
                MeasureWizardGauge(run.Frame(), at) && MeasureBatchSettings(at);
        return at;
    }();
    return places;
}

} // namespace outside

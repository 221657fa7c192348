/*
 * Builds the parallel-jobs and priority choices for one processing context, saving or previewing,
 * from the shared processing preferences. SaveSettings writes the two picks back into those
 * preferences. Each pick goes only into its own context's fields; the other fields are read again
 * and kept as they are.
 */
#include "panels/processingcontrols.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "basalt/thread.h"
#include "basalt/translate.h"
#include "common/interfaceservices.h"
#include "panels/processingsettings.h"

using basalt::Translate;

namespace {

// Choice positions of the priority words, and the levels they stand for.
const int kPriorityLevels[] = {1, 3, 5};
// Words and levels share positions: Low 1, Normal 3, High 5.
const char* const kPriorityWords[] = {"Low", "Normal", "High"};

int PriorityIndex(int level)
{
    if (level == 3)
        return 1;
    // Only 3 maps to Normal; 4 and above show High and anything below 3 shows Low, so a stored 2
    // is written back as 1 after a save.
    return level >= 4 ? 2 : 0;
}

wxChoice* CreateThreadCountChoice(wxWindow* parent, bool forSaving, int count)
{
    auto* choice = new wxChoice(parent, wxID_ANY);
    choice->SetToolTip(Translate(forSaving ? "Sets the maximum number of simultaneous calculations for saving"
                                           : "Sets the maximum number of simultaneous calculations for previewing"));
    const unsigned processors = unsigned(basalt::IxaThread::GetCPUCount());
    // Entry 0 is Autodetect, with the processor count in its label; entry n stands for n threads,
    // so the selection index equals the stored count.
    choice->Append(wxString::Format(Translate("Autodetect (%u)"), processors));
    for (unsigned n = 1; n <= processors; ++n)
        choice->Append(wxString::Format("%u", n));
    // ClampThreadCount decides which entry a stored count selects.
    choice->SetSelection(ClampThreadCount(count));
    return choice;
}

wxChoice* CreatePriorityChoice(wxWindow* parent, bool forSaving, int level)
{
    auto* choice = new wxChoice(parent, wxID_ANY);
    choice->SetToolTip(Translate(forSaving ? "Sets the priority for saving" : "Sets the priority for previewing"));
    for (const char* word : kPriorityWords)
        choice->Append(Translate(word));
    choice->SetSelection(PriorityIndex(level));
    return choice;
}

void AddLabelledRow(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxChoice* choice)
{
    // Three cells per row: a stretching spacer, the right-aligned label, then the choice.
    grid->AddStretchSpacer(1);
    grid->Add(new wxStaticText(parent, wxID_ANY, Translate(label)), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    grid->Add(choice, 0, wxEXPAND);
}

} // namespace

PriorityAndThreadsControls::PriorityAndThreadsControls(bool forSaving, wxWindow* parent, wxSizer* sizer)
    : m_forSaving(forSaving ? 1 : 0)
{
    const ProcessingPreferences values = GetProcessingPreferences();
    const int count = forSaving ? values.saveThreads : values.previewThreads;
    const int level = forSaving ? values.savePriority : values.previewPriority;
    m_threadChoice = CreateThreadCountChoice(parent, forSaving, count);
    m_priorityChoice = CreatePriorityChoice(parent, forSaving, level);

    // Three columns, 10 pixels between rows and 12 between columns.
    auto* grid = new wxFlexGridSizer(3, 10, 12);
    AddLabelledRow(grid, parent, "Parallel jobs:", m_threadChoice);
    AddLabelledRow(grid, parent, "Priority:", m_priorityChoice);
    sizer->Add(grid, 0, wxEXPAND);
}

void PriorityAndThreadsControls::SaveSettings()
{
    ProcessingPreferences values = GetProcessingPreferences();
    // Example: picking "4" stores 4; Autodetect or no selection stores 0.
    const int count = m_threadChoice->GetSelection() == wxNOT_FOUND ? 0 : m_threadChoice->GetSelection();
    const int index = m_priorityChoice->GetSelection();
    // Index 0 and wxNOT_FOUND both give level 1.
    const int level = index > 0 ? kPriorityLevels[index] : kPriorityLevels[0];
    (m_forSaving ? values.saveThreads : values.previewThreads) = count;
    (m_forSaving ? values.savePriority : values.previewPriority) = level;
    SetProcessingPreferences(values);
    // The preferences are set in memory first and then stored.
    StoreProcessingPreferences();
}

PriorityAndThreadsControls* NewPriorityAndThreadsControls(wxWindow* parent, wxSizer* sizer)
{
    // This factory always builds the saving controls.
    return new PriorityAndThreadsControls(true, parent, sizer);
}

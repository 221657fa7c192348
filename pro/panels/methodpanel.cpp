/*
 * Builds the method panel: a foldable pane whose title row holds the "..." preset-menu button and
 * whose body holds a choice book with one page per registered method, plus a profiles button below
 * the pane. The constructor registers the view for GetMethodView(), adds the pages with the
 * default method's page selected, and only then sets m_constructed, so OnPageChanged reacts only
 * to later switches. A user switch reads the new page's settings, submits them to the selected
 * jobs as a set-method command, marks the document modified and lets the view re-sync from the
 * jobs. Relayout clears cached best sizes before laying out, so a folded or unfolded pane is
 * measured again.
 */
#include "panels/methodpanel.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/sizer.h>

#include "basalt/translate.h"
#include "batch.h"
#include "common/filter.h"
#include "panels/collapsiblepane.h"
#include "panels/methodbook.h"
#include "panels/methodcommand.h"
#include "panels/methodpage.h"
#include "panels/methodview.h"
#include "panels/profilemenu.h"
#include "panels/relayout.h"

namespace {

// Lower bound for the "..." button's width; e.g. a best width of 24 still gives 30, while a best
// width of 40 gives 40.
const int kPresetButtonMinWidth = 30;

} // namespace

FullPanel::FullPanel(txMethodView* view, wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      m_parent(parent), m_view(view)
{
    // Registers the view as the program's method view before any page is built.
    SetMethodView(view);
    m_pane = new txCollapsiblePane(this, wxID_ANY, basalt::Translate("Resize method"),
                                   "ResizeMethod");
    m_pane->SetToolTip(basalt::Translate("Shows or hides resize method settings"));

    m_presetMenuButton = new wxButton(m_pane, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize,
                                      0, wxDefaultValidator, "button");
    m_presetMenuButton->SetToolTip(
        basalt::Translate("Selects the resize method's pre-customized settings"));
    m_pane->AddToTitleRow(m_presetMenuButton);
    m_presetMenuButton->Bind(wxEVT_BUTTON, &FullPanel::OnPresetMenuButton, this);
    // GTK pads buttons: narrower than its best width the label disappears.
    m_presetMenuButton->InvalidateBestSize();
    m_presetMenuButton->SetMinSize(
        wxSize(std::max(kPresetButtonMinWidth, m_presetMenuButton->GetBestSize().GetWidth()), -1));

    wxWindow* inner = m_pane->GetPane();
    m_book = new txChoicebook(inner, kMethodBookId);
    m_book->GetChoiceCtrl()->SetToolTip(
        basalt::Translate("Selects the resize method that will be used to resize the image"));
    const int methods = Filter::GetMethodCount();
    // With a single method there is nothing to choose, so the chooser is hidden while the book
    // still shows its page.
    if (methods < 2)
        m_book->GetChoiceCtrl()->Hide();
    const int defaultMethod = Filter::GetDefaultMethodIndex();
    // Pages are added in registry order, so a book page index equals the method index
    // FindMethodIndexByCode returns; the view relies on this when it looks up a page by method
    // code.
    for (int i = 0; i < methods; ++i) {
        Filter* method = Filter::GetMethod(i);
        m_book->AddPage(new txResizeMethodPanel(view, m_book, method), method->GetDisplayName(),
                        i == defaultMethod);
    }
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->AddSpacer(4);
    innerSizer->Add(m_book, 1, wxEXPAND);
    inner->SetSizer(innerSizer);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pane, 0, wxEXPAND);
    auto* profileRow = new wxBoxSizer(wxHORIZONTAL);
    m_profilesButton = new wxButton(this, wxID_ANY, basalt::Translate("Resize Profiles..."),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "button");
    profileRow->Add(m_profilesButton, 0, wxBOTTOM, 5);
    SetResizeProfilesButton(m_profilesButton);
    m_profilesButton->Bind(wxEVT_BUTTON, OnResizeProfilesButton);
    sizer->Add(profileRow, 0);
    SetSizer(sizer);
    sizer->SetSizeHints(this);

    m_book->Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, &FullPanel::OnPageChanged, this);
    m_pane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent& event) {
        Relayout();
        event.Skip();
    });
    // Set only after all pages and sizers exist, so page-change events fired while AddPage selects
    // the default page are ignored.
    m_constructed = true;
    Relayout();
}

txResizeMethodPanel* FullPanel::GetPage(int index) const
{
    // Indices outside the book, including the -1 the view keeps for "no page", give null instead
    // of reaching the book.
    if (index < 0 || static_cast<size_t>(index) >= m_book->GetPageCount())
        return nullptr;
    return static_cast<txResizeMethodPanel*>(m_book->GetPage(static_cast<size_t>(index)));
}

void FullPanel::Relayout()
{
    m_pane->InvalidateBestSize();
    m_pane->GetPane()->InvalidateBestSize();
    m_book->InvalidateBestSize();
    // Lays out the grandparent when there is one, so the containers holding this panel follow its
    // new height; otherwise the parent.
    wxWindow* outer = m_parent && m_parent->GetParent() ? m_parent->GetParent() : m_parent;
    Layout();
    ForceRelayout(outer);
}

void FullPanel::OnPageChanged(wxBookCtrlEvent& event)
{
    // Skips events from construction, events bubbled up from other books and switches made by the
    // view itself, which are not user changes.
    if (!m_constructed || event.GetEventObject() != m_book || !m_book->IsUserChange())
        return;
    txFilterDocSelection* selection = m_view->GetSelection();
    if (!selection)
        return;
    Filter* settings = m_view->ReadPageSettings();
    // With no selected jobs nothing is submitted, yet the document is still marked modified below;
    // the read settings are owned here and deleted either way.
    if (settings && selection->GetSelectedCount() > 0)
        txSetMethodCommand::Submit(selection, *settings);
    delete settings;
    selection->Modify(true);
    // Passing the book as sender makes UpdateFromJobs broadcast HINT_METHOD_CHOSEN to the other
    // views.
    m_view->UpdateFromJobs(m_book);
}

/*
 * Foldable side-column section drawn by hand: a title sizer with the header control and a stretch
 * spacer sits above a content panel, and Layout and DoGetBestSize place and size the two. Create
 * reads the stored folded state and applies it with Collapse, which sends nothing. When the user
 * clicks the header, OnTriangle toggles and sends a wxCollapsiblePaneEvent; OnPaneChanged receives
 * it and, for this pane only, writes the new state to the settings under GetSettingsKey.
 */
#include "panels/collapsiblepane.h"

#include <algorithm>
#include <memory>

#include <wx/fileconf.h>

#include "basalt/settings.h"

wxIMPLEMENT_DYNAMIC_CLASS(txCollapsiblePane, wxControl);

namespace {

// Space between the title row and the content.
const int kPaneGap = 6;
const char* const kCollapseKeyPrefix = "WindowSettings/Collapse";

} // namespace

txCollapsiblePane::txCollapsiblePane() = default;

txCollapsiblePane::txCollapsiblePane(wxWindow* parent, wxWindowID id, const wxString& label,
                                     const wxString& settingsName)
    : m_settingsName(settingsName)
{
    // m_settingsName is set before Create, because Create already reads the stored state under
    // that name.
    Create(parent, id, label);
}

bool txCollapsiblePane::Create(wxWindow* parent, wxWindowID id, const wxString& label)
{
    if (!wxControl::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                           wxTAB_TRAVERSAL | wxNO_BORDER | wxCP_NO_TLW_RESIZE, wxDefaultValidator,
                           "collapsiblePane"))
        return false;
    m_label = label;
    m_titleSizer = new wxBoxSizer(wxHORIZONTAL);
    m_triangle = new wxCollapsibleHeaderCtrl(this, wxID_ANY, label, wxDefaultPosition,
                                             wxDefaultSize, wxBORDER_NONE, wxDefaultValidator,
                                             "button");
    m_titleSizer->Add(m_triangle, 0, wxALIGN_CENTER_VERTICAL);
    // The stretch spacer pushes any control added by AddToTitleRow to the right end.
    m_titleSizer->AddStretchSpacer(1);
    m_pane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxNO_BORDER, "txCollapsiblePanePane");
    // Applied before the handlers are bound, and Collapse sends no event, so restoring the state
    // stores nothing.
    Collapse(IsStoredFolded());
    m_triangle->Bind(wxEVT_COLLAPSIBLEHEADER_CHANGED, &txCollapsiblePane::OnTriangle, this);
    Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, &txCollapsiblePane::OnPaneChanged, this);
    Bind(wxEVT_SIZE, &txCollapsiblePane::OnSize, this);
    return true;
}

txCollapsiblePane::~txCollapsiblePane()
{
    // The title sizer belongs to no window: release the triangle from it
    // (the window goes with its parent) and delete it here.
    if (m_titleSizer) {
        if (m_triangle)
            m_titleSizer->Detach(m_triangle);
        delete m_titleSizer;
    }
}

wxString txCollapsiblePane::GetSettingsKey() const
{
    // For a section named "Method" the key is "WindowSettings/CollapseMethod".
    return kCollapseKeyPrefix + m_settingsName;
}

bool txCollapsiblePane::IsStoredFolded() const
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    bool folded = false;
    if (store)
        store->Read(GetSettingsKey(), &folded, false);
    return folded;
}

void txCollapsiblePane::StoreFolded(bool folded) const
{
    std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
    if (!store)
        return;
    // Only folded sections leave an entry, so an unfolded section and a section that was never
    // touched both read back as false.
    if (folded)
        store->Write(GetSettingsKey(), true);
    else
        store->DeleteEntry(GetSettingsKey(), true);
}

void txCollapsiblePane::Collapse(bool fold)
{
    if (!m_pane)
        return;
    m_pane->Show(!fold);
    // The header is changed only when it disagrees, which also keeps it in step when the fold
    // comes from code.
    if (m_triangle && m_triangle->IsCollapsed() != fold)
        m_triangle->SetCollapsed(fold);
    InvalidateBestSize();
    // The control is resized to its new best size so the side column can give or take the freed
    // space.
    SetSize(GetBestSize());
}

bool txCollapsiblePane::IsCollapsed() const
{
    // A pane that was never created counts as collapsed.
    return !m_pane || !m_pane->IsShown();
}

void txCollapsiblePane::SetLabel(const wxString& label)
{
    m_label = label;
    if (m_triangle) {
        m_triangle->SetLabel(label);
        m_triangle->InvalidateBestSize();
        // The new minimum lets the title sizer give a longer label its full width.
        m_titleSizer->SetItemMinSize(m_triangle, m_triangle->GetBestSize());
        // The header draws its label itself, and only when asked to.
        m_triangle->Refresh();
    }
    InvalidateBestSize();
    Layout();
}

void txCollapsiblePane::AddToTitleRow(wxWindow* window)
{
    window->SetWindowVariant(wxWINDOW_VARIANT_MINI);
    // Added after the stretch spacer, with 4 pixels to its left.
    m_titleSizer->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    InvalidateBestSize();
    Layout();
}

int txCollapsiblePane::TitleHeight() const
{
    return m_titleSizer ? m_titleSizer->GetMinSize().GetHeight() : 0;
}

bool txCollapsiblePane::Layout()
{
    if (!m_triangle || !m_pane || !m_titleSizer)
        return false;
    const wxSize size = GetClientSize();
    const int titleHeight = TitleHeight();
    // The title row gets the full width and its own minimum height; the content sits kPaneGap
    // below it and gets the remaining height, never less than zero.
    m_titleSizer->SetDimension(wxPoint(0, 0), wxSize(size.GetWidth(), titleHeight));
    m_titleSizer->Layout();
    if (!IsCollapsed()) {
        const int top = titleHeight + kPaneGap;
        m_pane->SetSize(0, top, size.GetWidth(), std::max(0, size.GetHeight() - top));
        m_pane->Layout();
    }
    return true;
}

wxSize txCollapsiblePane::DoGetBestSize() const
{
    if (!m_titleSizer || !m_pane)
        return wxControl::DoGetBestSize();
    // With a 20 pixel title row and an 80 x 100 open pane this gives a height of 20 + 6 + 100 =
    // 126 and the larger of the two widths; a folded pane gives just the title row.
    wxSize best = m_titleSizer->GetMinSize();
    if (!IsCollapsed()) {
        const wxSize pane = m_pane->GetBestSize();
        best.SetWidth(std::max(best.GetWidth(), pane.GetWidth()));
        best.SetHeight(best.GetHeight() + kPaneGap + pane.GetHeight());
    }
    return best;
}

void txCollapsiblePane::OnTriangle(wxCommandEvent&)
{
    Collapse(!IsCollapsed());
    // The event carries the state after the toggle and goes through this pane's own handler, which
    // is where OnPaneChanged saves it.
    wxCollapsiblePaneEvent event(this, GetId(), IsCollapsed());
    GetEventHandler()->ProcessEvent(event);
}

void txCollapsiblePane::OnPaneChanged(wxCollapsiblePaneEvent& event)
{
    // The event can also come from a section nested inside this one; only this pane's own event
    // writes this pane's key.
    if (event.GetEventObject() == this)
        StoreFolded(event.GetCollapsed());
    event.Skip();
}

void txCollapsiblePane::OnSize(wxSizeEvent& event)
{
    Layout();
    event.Skip();
}

/*
 * Builds the upper pane of the splitter. On the left is a scrolled side column: a collapsible
 * Original Image section holding the original view beside the navigator's navigation box, followed
 * by the destination size and method views. On the right are the navigator's preview area and tool
 * window. The view factories store the typed view pointers on the frame, and this constructor
 * stores each view in its slot. Relayout forces the column to lay out again after a section folds.
 */
#include "mainframe/mainframe.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "basalt/translate.h"
#include "mainframe/mainpanelviews.h"

MainPanel::MainPanel(wxWindow* splitter, MainFrame* frame)
    : wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    // The scrolled window holds the side column.
    m_scrolledWindow = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    const PaneWindows pane =
        CreateCollapsiblePane(m_scrolledWindow, basalt::Translate("Original Image"), "Original Image");
    m_originalPane = pane.pane;

    // The navigator gets this panel as the preview's parent and the pane's inner window as the
    // parent of its box, so the box sits beside the original view.
    const ViewWindows original = CreateOriginalView(*frame, pane.inner);
    frame->m_views[MainFrame::kOriginalSlot] = original.view;
    const NavigatorWindows navigator = CreateNavigatorView(*frame, this, pane.inner);
    frame->m_views[MainFrame::kNavigatorSlot] = navigator.view;
    m_previewArea = navigator.previewArea;
    m_previewWindow = navigator.previewWindow;
    m_navigationBox = navigator.navigationBox;
    const ViewWindows destSize = CreateDestSizeView(*frame, m_scrolledWindow);
    frame->m_views[MainFrame::kDestSizeSlot] = destSize.view;
    const ViewWindows method = CreateMethodView(*frame, m_scrolledWindow);
    frame->m_views[MainFrame::kMethodSlot] = method.view;

    auto* paneRow = new wxBoxSizer(wxHORIZONTAL);
    paneRow->Add(original.window, 1, wxEXPAND | wxRIGHT, 2);
    paneRow->Add(m_navigationBox, 0, wxALIGN_CENTER);
    pane.inner->SetSizer(paneRow);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_originalPane, 0, wxEXPAND);
    column->Add(destSize.window, 0, wxEXPAND);
    // The method view takes whatever height the column has left.
    column->Add(method.window, 1, wxEXPAND);
    auto* columnWrap = new wxBoxSizer(wxVERTICAL);
    columnWrap->Add(column, 1, wxEXPAND | wxRIGHT, 8);
    m_scrolledWindow->SetSizer(columnWrap);
    // A horizontal rate of 0 turns off unit scrolling across; vertical scrolling moves 16 pixels a
    // step.
    m_scrolledWindow->SetScrollRate(0, 16);

    auto* mainRow = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_scrolledWindow, 1);
    // The left column keeps its own width, and the preview side takes all extra width.
    mainRow->Add(left, 0, wxEXPAND | wxRIGHT, 4);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_previewArea, 1, wxEXPAND);
    if (navigator.toolWindow)
        right->Add(navigator.toolWindow, 0, wxTOP | wxBOTTOM, 4);
    mainRow->Add(right, 1, wxEXPAND);

    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
                    0, wxEXPAND);
    panelSizer->Add(mainRow, 3, wxEXPAND | wxLEFT | wxRIGHT, 4);
    panelSizer->AddSpacer(2);
    SetSizer(panelSizer);
}

void MainPanel::Relayout()
{
    // Growing by a pixel and back makes every sizer of the column lay out
    // again, which a plain Layout() does not do for the scrolled window.
    Freeze();
    const wxSize size = GetSize();
    // For example, 600x400 becomes 601x401 and then 600x400 again; Freeze keeps the step in
    // between from being drawn.
    SetSize(size.x + 1, size.y + 1);
    SetSize(size);
    Thaw();
}

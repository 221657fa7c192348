#pragma once
// Keeps the main frame's Save As, Update Preview and Undo/Redo items in step
// with the current batch's selection: the frame's view of that batch.
#include <wx/docview.h>

class MainFrame;

class txFrameView : public wxView {
public:
    explicit txFrameView(MainFrame* frame);
    ~txFrameView() override;

    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;

private:
    MainFrame* m_frame;
};

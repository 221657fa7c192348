#pragma once
// The method panel in a frame of its own on a batch, with a view beside it
// that records the hints the other views receive, and the application's
// hand-over of the panel's settings to the engine.

#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "common/filtercommand.h"
#include "guitest/guitest.h"
#include "panels/methodview.h"
#include "support/fakeinterface.h"

namespace protest {

// Hands the method view's settings to the engine, as the application does.
class ForwardingInterface : public commontest::FakeInterfaceServices {
public:
    txMethodSettings* GetMethodViewSettings() override
    {
        return GetMethodView() ? GetMethodView()->GetMethodSettings() : nullptr;
    }
};

// Records the hints the other views receive.
class RecordingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject* hint) override
    {
        if (auto* h = dynamic_cast<txUpdateViewHint*>(hint))
            flags.push_back(h->m_flags);
    }
    std::vector<int> flags;
};

struct MethodWindow {
    wxFrame* frame = nullptr;
    txMethodView* view = nullptr;
    RecordingView* other = nullptr;

    // The window at the top left with that title and size, on the batch;
    // false when it did not appear on screen.
    bool Open(wxDocument& batch, const wxString& title, const wxSize& size)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), size);
        auto* column = new wxPanel(frame);
        view = new txMethodView(column);
        view->SetDocument(&batch);
        other = new RecordingView;
        other->SetDocument(&batch);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view->GetPanel(), 0, wxEXPAND | wxALL, 4);
        column->SetSizer(sizer);
        auto* frameSizer = new wxBoxSizer(wxVERTICAL);
        frameSizer->Add(column, 1, wxEXPAND);
        frame->SetSizer(frameSizer);
        frame->Show();
        const bool shown = guitest::WaitFor([&] { return frame->IsShownOnScreen(); });
        guitest::Pump(50);
        return shown;
    }
    // Takes the views and the window down.
    void Close()
    {
        if (!frame)
            return;
        delete other;
        delete view;
        frame->Destroy();
        guitest::Pump(20);
        frame = nullptr;
        view = nullptr;
        other = nullptr;
    }
};

} // namespace protest

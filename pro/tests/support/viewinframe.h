#pragma once
// A test fixture: one view of a batch in a frame of its own, on jobs over
// header-only sources.

#include <initializer_list>
#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "guitest/guitest.h"
#include "support/viewbatch.h"

namespace protest {

template <class View>
struct ViewInFrameTest : testing::Test {
    commontest::JobFixture f;
    wxFrame* frame = nullptr;
    View* view = nullptr;
    std::unique_ptr<ViewBatch> batch = std::make_unique<ViewBatch>();

    // A frame with that title and size holding the view, made from the
    // arguments after its parent, on the batch; shown on screen.
    template <class... Args>
    void ShowView(const wxString& title, const wxSize& size, Args... args)
    {
        frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(10, 10), size);
        view = new View(frame, args...);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view->GetPanel(), 1, wxEXPAND);
        frame->SetSizer(sizer);
        view->SetDocument(batch.get());
        frame->Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return frame->IsShownOnScreen(); })) << "the frame appears";
    }
    void TearDown() override
    {
        batch->SetSelectedDocs(nullptr);
        delete view;  // the panel stays with the frame
        if (frame) {
            frame->Hide();
            frame->Destroy();
        }
        guitest::Pump(20);
        batch.reset();
    }
    FilterDoc* Job(int w, int h, unsigned res = 72) { return batch->Job(f, w, h, res); }
    void Select(std::initializer_list<FilterDoc*> jobs) { batch->Select(jobs); }
    auto* Panel() const { return view->GetPanel(); }
};

} // namespace protest

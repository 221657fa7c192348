#pragma once
// A job made by hand, as the application's factory would make it but without
// a document manager or display: a batch-like owner document with views that
// record the hints they receive, and raw source files written by the test.
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>

#include "common/filterdoc.h"
#include "support/tempdir.h"
#include "support/testenv.h"

namespace commontest {

class RecordingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView* sender, wxObject* hint) override;
    struct Received {
        int flags;
        wxView* sender;
        wxObject* secondObject;
    };
    std::vector<Received> hints;
};

class OwnerDocument : public wxDocument {
public:
    bool OnCreate(const wxString&, long) override { return true; }
    // Views come and go in tests; the document must not delete itself then.
    void OnChangedViewList() override {}
    int modifiedCalls = 0;
    void Modify(bool modified) override
    {
        ++modifiedCalls;
        wxDocument::Modify(modified);
    }
};

class JobFixture {
public:
    JobFixture();
    ~JobFixture();
    // A job with a command processor, owned by the fixture.
    FilterDoc* NewJob(bool withOwner = true);
    // A header-only raw source of the given size (resolution 72) at name.
    std::string HeaderSource(const std::string& name, int width, int height, unsigned resolution = 72);
    TempDir dir;
    OwnerDocument owner;
    RecordingView* firstView;
    RecordingView* secondView;

private:
    ScopedConfigHome m_home;
    TestAppServices m_services;
    std::vector<std::unique_ptr<FilterDoc>> m_jobs;
};

}  // namespace commontest

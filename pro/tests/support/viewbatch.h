#pragma once
// A batch document for window tests of single views: it survives its views
// coming and going, gets jobs on header-only sources, and selects jobs as
// the batch list does (updating every view).

#include <initializer_list>
#include <string>

#include "basalt/ptrlist.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "support/jobfixture.h"

namespace protest {

class ViewBatch : public BatchDoc {
public:
    explicit ViewBatch(wxView* batchView = nullptr) : BatchDoc(batchView) {}
    void OnChangedViewList() override {}

    // A job (owned by the fixture) on a new w x h source at res dpi.
    FilterDoc* Job(commontest::JobFixture& f, int w, int h, unsigned res = 72)
    {
        FilterDoc* job = f.NewJob(false);
        job->LoadImage(f.HeaderSource("src" + std::to_string(m_made++) + ".trw", w, h, res), "");
        job->SetMethodByIndex(-1);
        return job;
    }
    void Select(std::initializer_list<FilterDoc*> jobs)
    {
        auto* list = new basalt::DynList<FilterDoc>;
        for (FilterDoc* job : jobs)
            list->Add(job);
        SetSelectedDocs(list);
        txUpdateViewHint hint(HINT_EVERYTHING, nullptr);
        UpdateAllViews(nullptr, &hint);
    }

private:
    int m_made = 0;
};

} // namespace protest

#pragma once
// A test fixture: the real main frame rendering the preview of a job the
// test loads, on private settings. Header only (see realframe.h).
#include "batch.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/memcodec.h"
#include "support/enginerun.h"
#include "support/realframe.h"
#include "support/testenv.h"

namespace protest {

// What the preview renders with: the file codecs, the in-memory format and
// the resize methods (from the settings, unless registered already).
inline void RegisterPreviewEngine()
{
    commontest::RegisterCodecsOnce();
    if (!codec::FindCodecByExtension("ixaimage"))
        codec::RegisterCodec(codec::CreateIxaImageCodec);
    commontest::EnsureResizeMethods();
}

template <class Base = testing::Test>
struct PreviewFrameTestOf : RealFrameTestOf<Base> {
    commontest::ScopedConfigHome home;
    BatchDoc* batch = nullptr;
    FilterDoc* job = nullptr;

    // The frame at the top left corner with that size, on an empty batch.
    void ShowPreviewFrame(const wxSize& size)
    {
        RegisterPreviewEngine();
        batch = new BatchDoc;
        this->ShowFrame(wxPoint(0, 0), size, batch);
    }
    // The job on that picture, not yet shown; false when it cannot be read.
    bool LoadJob(const wxString& path)
    {
        job = new ResampleJobMain;
        job->SetCommandProcessor(job->OnCreateCommandProcessor());
        return job->LoadImage(path, "");
    }
    void TearDown() override
    {
        if (this->frame)
            this->frame->AttachBatchToViews(nullptr);
        RealFrameTestOf<Base>::TearDown();
        delete batch;
        delete job;
        Filter::UnregisterAll();
    }
};

} // namespace protest

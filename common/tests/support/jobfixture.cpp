/*
 * Builds the surroundings a job needs in a test: the toolkit, the raw codec, resize methods, and
 * two recording views on an owner document. NewJob creates jobs that the fixture owns, and
 * HeaderSource writes header-only raw files into its temp folder.
 */
#include "jobfixture.h"

#include "basalt/pixelformat.h"
#include "cache/memcache.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "rawcodec.h"

namespace commontest {

void RecordingView::OnUpdate(wxView* sender, wxObject* hint)
{
    if (auto* h = dynamic_cast<txUpdateViewHint*>(hint))
        hints.push_back({h->m_flags, sender, h->m_secondObject});
}

JobFixture::JobFixture()
{
    EnsureToolkit();
    rawcodec::RegisterRawCodec();
    ClearSourceCaches();
    // Methods stay registered for the process, so only the first fixture creates them.
    if (Filter::GetMethodCount() == 0)
        CreateResizeMethods(nullptr);
    firstView = new RecordingView;
    firstView->SetDocument(&owner);
    secondView = new RecordingView;
    secondView->SetDocument(&owner);
}

JobFixture::~JobFixture()
{
    // Jobs are destroyed first, while the views and the owner they may refer to still exist.
    m_jobs.clear();
    delete firstView;
    delete secondView;
    ClearSourceCaches();
}

FilterDoc* JobFixture::NewJob(bool withOwner)
{
    auto* job = new ResampleJobMain;
    // Set by hand because no document manager is present to do it.
    job->SetCommandProcessor(job->OnCreateCommandProcessor());
    if (withOwner)
        job->SetOwner(&owner);
    m_jobs.emplace_back(job);
    return job;
}

std::string JobFixture::HeaderSource(const std::string& name, int width, int height, unsigned resolution)
{
    const std::string path = dir.Path(name);
    rawcodec::WriteHeaderOnlyFile(path, width, height, basalt::PixelFormat(basalt::PixelFormatRgb24), resolution);
    return path;
}

}  // namespace commontest

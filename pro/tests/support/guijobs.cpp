/*
 * Sets up what the panel and dialog tests share. RegisterEngineOnce registers the codecs and
 * resize methods a single time, WritePicture writes a PNG colour ramp, and JobBatch owns a batch
 * document whose jobs are made from such pictures in its temporary folder. AddJob writes the
 * picture, creates a job on it, sets its method, output format and output name, then adds it to
 * the batch; Select installs a selection list and tells the views.
 */
#include "support/guijobs.h"

#include <algorithm>

#include <wx/cmdproc.h>
#include <wx/image.h>

#include "basalt/systempath.h"
#include "common/filter.h"
#include "common/filterdoc.h"

namespace guijobs {

void RegisterEngineOnce()
{
    // The static local's initialiser runs once however often this is called, and resize methods
    // are created only when none exist yet.
    static const bool registered = [] {
        commontest::RegisterCodecsOnce();
        if (Filter::GetMethodCount() == 0)
            CreateResizeMethods(nullptr);
        return true;
    }();
    (void)registered;
}

bool WritePicture(const std::string& path, int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 255 / std::max(1, width - 1)),
                         static_cast<unsigned char>(y * 255 / std::max(1, height - 1)), 90);
    return image.SaveFile(basalt::PathFromSystem(path.c_str()), wxBITMAP_TYPE_PNG);
}

namespace {

// The toolkit deletes a document when its last view goes; the tests own
// theirs.
class KeptBatch : public BatchDoc {
public:
    void OnChangedViewList() override {}
};

} // namespace

JobBatch::JobBatch() : m_batch(new KeptBatch)
{
    RegisterEngineOnce();
    m_batch->SetCommandProcessor(new wxCommandProcessor);
}

JobBatch::~JobBatch()
{
    m_batch->SetSelectedDocs(nullptr);
    delete m_batch;
}

FilterDoc* JobBatch::AddJob(const std::string& name, const std::string& methodKey, int width,
                            int height, const std::string& format)
{
    const std::string picture = m_dir.Path(name + ".png");
    if (!WritePicture(picture, width, height))
        return nullptr;
    FilterDoc* job = m_batch->CreateJob(basalt::PathFromSystem(picture.c_str()), "");
    if (!job)
        return nullptr;
    job->SetMethodByIndex(commontest::MethodIndex(methodKey));
    job->SetOutputFormat(wxString::FromUTF8(format));
    job->SetOutputFileName(wxFileName(basalt::PathFromSystem(m_dir.Path(name + "-out." + format).c_str())));
    m_batch->AddJob(job, false);
    return job;
}

void JobBatch::Select(const std::vector<FilterDoc*>& jobs)
{
    auto* list = new basalt::DynList<FilterDoc>;
    for (FilterDoc* job : jobs)
        list->Add(job);
    // An empty job list means no selection: the batch gets null and the unused list is deleted
    // here.
    m_batch->SetSelectedDocs(jobs.empty() ? nullptr : list);
    if (jobs.empty())
        delete list;
    m_batch->UpdateAllViews();
}

} // namespace guijobs

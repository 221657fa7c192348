#pragma once
// What the window tests of the panels and dialogs share: the engine
// registered once on the test program's toolkit, small pictures written
// with the toolkit, and a batch of jobs made from them.
#include <string>
#include <vector>

#include "batch.h"
#include "support/enginerun.h"
#include "support/fakeinterface.h"
#include "support/tempdir.h"

class FilterDoc;

namespace guijobs {

// The codecs and the twelve resize methods, once per program.
void RegisterEngineOnce();

// A width x height PNG with a colour ramp; false when it cannot be written.
bool WritePicture(const std::string& path, int width, int height);

// A batch document with a command processor of its own, whose jobs read
// pictures in a private folder.
class JobBatch {
public:
    JobBatch();
    ~JobBatch();
    BatchDoc& Batch() { return *m_batch; }
    std::string Path(const std::string& name) const { return m_dir.Path(name); }

    // A job on a new picture (name.png, name in the file system's bytes)
    // with the method of that key, added to the batch; its output goes to
    // the private folder as name-out.<format>.
    FilterDoc* AddJob(const std::string& name, const std::string& methodKey, int width = 48,
                      int height = 32, const std::string& format = "png");
    // Makes the jobs the selection (none for an empty list) and tells the views.
    void Select(const std::vector<FilterDoc*>& jobs);

private:
    commontest::TempDir m_dir;
    BatchDoc* m_batch;
};

} // namespace guijobs

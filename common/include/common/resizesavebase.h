#pragma once
// A resize run into the job's output file. The output is written to a
// ".part" file beside the target under a name unique to this run, locked
// (flock) while the run writes, and replaces the target in one rename only
// when the encoder closed without error; any failure removes that file and
// leaves the target untouched. Before it writes, a run removes the target's
// ".part" files whose lock it can take (a killed run's leftovers); a live
// run's, and every other file, are never touched. The worker threads and
// priorities come from the save preferences.

#include <string>

#include "common/resizebase.h"
#include "imagecodec/outputfile.h"

namespace basalt {
class FileSys;
}

class ResizeSaveBase : public ResizeBase {
public:
    // A threaded save run always has a progress timer.
    explicit ResizeSaveBase(bool threaded = false);
    ~ResizeSaveBase() override;
    bool UsesPreviewCache() const override { return false; }

protected:
    // The file-exists rule.
    bool Prepare() override;
    void DoProcessCleanUp() override;
    basalt::IxaFile* CreateOutputFile(uint32_t typeCode) override;

private:
    void RemoveTemporary();

    basalt::FileSys* m_fileSys = nullptr;
    codec::LockedPartFile m_partFile;
    std::string m_temporaryPath;  // empty while this run owns no ".part" file
    std::string m_targetPath;
};

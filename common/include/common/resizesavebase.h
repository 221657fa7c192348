#pragma once
// A resize run into the job's output file. The output is written to the
// target's ".part" file, which this run creates exclusively, and replaces
// the target in one rename only when the encoder closed without error; any
// failure removes the ".part" file and leaves the target untouched. The
// worker threads and priorities come from the save preferences.

#include <string>

#include "common/resizebase.h"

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
    std::string m_temporaryPath;  // empty while this run owns no ".part" file
    std::string m_targetPath;
};

#pragma once
// A resize run into the job's output file. The output is written to the
// target's ".part" file, which this run creates exclusively, and replaces
// the target in one rename only when the encoder closed without error; any
// failure removes the ".part" file and leaves the target untouched.

#include <memory>

#include <wx/string.h>

#include "common/resizebase.h"

namespace codec {
class TemporaryOutputFile;
}
namespace basalt {
class FileSys;
}

class ResizeSaveBase : public ResizeBase {
public:
    ResizeSaveBase();
    ~ResizeSaveBase() override;
    bool UsesPreviewCache() const override { return false; }

protected:
    // The file-exists rule.
    bool Prepare() override;
    void DoProcessCleanUp() override;
    basalt::IxaFile* CreateOutputFile(uint32_t typeCode) override;

private:
    basalt::FileSys* m_fileSys = nullptr;
    std::unique_ptr<codec::TemporaryOutputFile> m_temporary;
    bool m_committed = false;
};

// Writing an output under a temporary name that replaces the target only when
// everything succeeded, so a failed or aborted save never harms an existing file.
// Paths are the UTF-8 of their text, as the file systems take them; the
// system gets the name's own bytes (basalt::SystemPath).
#pragma once

#include <cstdint>
#include <string>

#include "basalt/strings.h"

namespace basalt {
class FileSys;
class IxaFile;
}

namespace codec {

class FormatEncoder;

// Creates an empty file beside the target whose name no file had before
// ("<target>.<six random letters or digits>.part"), created exclusively, and
// returns its path; empty when none can be made. A leftover of an earlier
// run (killed, crashed, power cut) can never block the next one, and a file
// that already exists is never taken over.
std::string CreateUniqueTemporaryFile(const std::string& targetPath);

// A run's temporary file ("<target>.<six letters or digits>.part") under an
// advisory lock (flock) that the run holds for as long as it writes: the
// file appears under its name already locked, so a lock that can be taken
// means the run that made the file is gone. The lock ends when the object
// is released or destroyed, or when the process dies.
class LockedPartFile {
public:
    LockedPartFile() = default;
    LockedPartFile(const LockedPartFile&) = delete;
    LockedPartFile& operator=(const LockedPartFile&) = delete;
    ~LockedPartFile() { Release(); }

    // Creates and locks a new file beside the target; false when none can be made.
    bool Create(const std::string& targetPath);
    const std::string& GetPath() const { return m_path; }
    // Gives up the lock (the file stays as it is).
    void Release();

private:
    int m_fd = -1;
    std::string m_path;
};

// Removes the temporary files of the target's earlier runs whose lock can
// be taken (runs that died while writing); a locked one, anything that is
// not a plain file, and every other name are left alone. Returns how many
// were removed.
int RemoveDeadRunLeftovers(const std::string& targetPath);

class TemporaryOutputFile {
public:
    // The temporary file gets its unique name when it is created.
    TemporaryOutputFile(basalt::FileSys* fileSys, const char* targetPath);
    TemporaryOutputFile(const TemporaryOutputFile&) = delete;
    TemporaryOutputFile& operator=(const TemporaryOutputFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~TemporaryOutputFile();

    // Creates the temporary file under a fresh unique name; null on failure.
    // The caller hands the file to an encoder, which owns and closes it.
    basalt::IxaFile* Create(uint32_t creatorCode, uint32_t typeCode);
    // Replaces the target by the temporary file; false (and the target
    // untouched) when the rename fails.
    bool Commit();
    // Removes the temporary file when this object created it.
    void Discard();
    // Closes the encoder; commits when it reports a complete file, else
    // discards. Returns whether the target now holds the new file.
    bool FinishEncoder(FormatEncoder* encoder);

    const basalt::string& GetTemporaryPath() const { return m_temporaryPath; }
    const basalt::string& GetTargetPath() const { return m_targetPath; }
    bool IsCommitted() const { return m_committed; }

private:
    basalt::FileSys* m_fileSys;
    basalt::string m_targetPath;
    basalt::string m_temporaryPath;
    bool m_created;
    bool m_committed;
};

}  // namespace codec

#include "imagecodec/outputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/formatcodec.h"

namespace codec {

namespace {

constexpr int kNameAttempts = 100;

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[pick(source)];
    return suffix;
}

}  // namespace

std::string CreateUniqueTemporaryFile(const std::string& targetPath) {
    if (targetPath.empty()) return std::string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string path = targetPath + "." + RandomSuffix() + ".part";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name that is taken is worth another try; a missing folder
        // or a read-only one fails every name alike.
        if (errno != EEXIST) break;
    }
    return std::string();
}

TemporaryOutputFile::TemporaryOutputFile(basalt::FileSys* fileSys, const char* targetPath)
    : m_fileSys(fileSys), m_targetPath(targetPath), m_created(false), m_committed(false) {}

TemporaryOutputFile::~TemporaryOutputFile() {
    if (!m_committed) Discard();
}

basalt::IxaFile* TemporaryOutputFile::Create(uint32_t creatorCode, uint32_t typeCode) {
    if (!m_fileSys || m_targetPath.IsEmpty()) return nullptr;
    Discard();
    m_committed = false;
    const std::string path = CreateUniqueTemporaryFile(m_targetPath.c_str());
    if (path.empty()) return nullptr;
    m_temporaryPath = path.c_str();
    m_created = true;
    basalt::IxaFile* file = m_fileSys->Create(m_temporaryPath, creatorCode, typeCode);
    if (!file) Discard();
    return file;
}

bool TemporaryOutputFile::Commit() {
    if (!m_fileSys || !m_created || m_committed) return m_committed;
    if (!m_fileSys->Rename(m_temporaryPath, m_targetPath)) return false;
    m_committed = true;
    return true;
}

void TemporaryOutputFile::Discard() {
    if (!m_fileSys || !m_created || m_committed) return;
    if (m_fileSys->FileExists(m_temporaryPath)) m_fileSys->Remove(m_temporaryPath);
    m_created = false;
}

bool TemporaryOutputFile::FinishEncoder(FormatEncoder* encoder) {
    const bool complete = encoder && encoder->Close();
    if (complete && Commit()) return true;
    Discard();
    return false;
}

}  // namespace codec

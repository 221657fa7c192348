#include "imagecodec/outputfile.h"

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/formatcodec.h"

namespace codec {

TemporaryOutputFile::TemporaryOutputFile(basalt::FileSys* fileSys, const char* targetPath)
    : m_fileSys(fileSys), m_targetPath(targetPath), m_temporaryPath(targetPath), m_created(false), m_committed(false) {
    m_temporaryPath.Append(".part");
}

TemporaryOutputFile::~TemporaryOutputFile() {
    if (!m_committed) Discard();
}

basalt::IxaFile* TemporaryOutputFile::Create(uint32_t creatorCode, uint32_t typeCode) {
    if (!m_fileSys || m_targetPath.IsEmpty()) return nullptr;
    m_committed = false;
    basalt::IxaFile* file = m_fileSys->Create(m_temporaryPath, creatorCode, typeCode);
    m_created = file != nullptr;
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

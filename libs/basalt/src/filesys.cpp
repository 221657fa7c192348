/*
 * Builds generic file-system operations on the virtual open, create, rename and remove calls.
 * These cover copying through a temporary file, whole-file line reading and writing, size queries
 * and an access log of opened paths. A copy can report progress through an optional counter and
 * shares an atomic control word with the caller. It stores its byte total there and stops once the
 * word holds kCopyCancel. The destination changes only when a finished temporary copy is renamed
 * over it.
 */
#include "basalt/filesys.h"

#include <algorithm>

#include "basalt/memory.h"

namespace basalt {

FileSys::~FileSys() = default;

void DeleteFileSys(FileSys*& fileSys)
{
    // The caller's pointer is also nulled, so a second call deletes nothing.
    delete fileSys;
    fileSys = nullptr;
}

string FileSys::TemporaryPathBeside(const char* destination)
{
    // Beside the destination, so that the final rename stays within one
    // folder (and one volume).
    for (int n = 0;; ++n) {
        string path = string(destination) + ".copy";
        // Later tries alter the name with n; the loop ends only when a path is found that
        // FileExists rejects.
        if (n)
            path = path + n;
        if (!FileExists(path))
            return path;
    }
}

namespace {

// Stores the byte count in the control word unless it already says cancel.
bool AnnounceTotal(std::atomic<int64_t>* control, int64_t total)
{
    if (!control)
        return true;
    int64_t seen = control->load();
    // Checking for cancel and storing the total happen as one atomic step. If a cancel lands
    // between load and exchange, the exchange fails, seen is reloaded, and the cancel is then
    // caught.
    do {
        if (seen == FileSys::kCopyCancel)
            return false;
    } while (!control->compare_exchange_weak(seen, total));
    return true;
}

bool Cancelled(const std::atomic<int64_t>* control) { return control && control->load() == FileSys::kCopyCancel; }

// Copies remaining bytes from source to target; false when stopped early.
bool CopyBytes(IxaFile* source, IxaFile* target, int64_t remaining, uint8_t* buffer, uint32_t bufferSize,
               uint64_t* copied, const std::atomic<int64_t>* control)
{
    uint64_t done = 0;
    while (remaining > 0) {
        if (Cancelled(control))
            return false;
        // Each pass moves at most bufferSize bytes: 10,000 remaining with a 4,096 buffer gives
        // 4,096, 4,096 and 1,808.
        const uint32_t chunk = uint32_t(std::min<int64_t>(remaining, bufferSize));
        // Any short read or write stops the copy without retrying.
        if (source->Read(buffer, chunk) != chunk)
            return false;
        if (target->Write(buffer, chunk) != chunk)
            return false;
        remaining -= chunk;
        done += chunk;
        // Updated only after a whole chunk succeeds, so it never counts a failed chunk.
        if (copied)
            *copied = done;
    }
    return true;
}

} // namespace

bool FileSys::CopyFromFile(IxaFile* source, const char* destination, uint32_t bufferSize, void* buffer,
                           uint64_t* copied, std::atomic<int64_t>* control)
{
    // A control word that already holds cancel fails the call before any temporary is made.
    if (!source || !destination || !*destination || Cancelled(control))
        return false;
    if (copied)
        *copied = 0;
    const string temporary = TemporaryPathBeside(destination);
    IxaFile* target = Create(temporary);
    if (!target)
        return false;

    const int64_t start = source->Tell();
    // Copies from the current position on, not from the start; a position past the end copies
    // nothing.
    const int64_t remaining = std::max<int64_t>(0, source->Length() - start);
    bool complete = AnnounceTotal(control, remaining);
    if (complete && remaining > 0) {
        auto* bytes = static_cast<uint8_t*>(buffer);
        // With no caller buffer, one of bufferSize bytes is allocated and freed here; a zero
        // bufferSize with bytes left fails the copy.
        if (!bytes && bufferSize)
            bytes = static_cast<uint8_t*>(MemAlloc(bufferSize));
        complete = bytes && bufferSize && CopyBytes(source, target, remaining, bytes, bufferSize, copied, control);
        if (bytes != buffer)
            MemFree(bytes);
    }
    // The source position is restored whether or not the copy finished.
    source->Seek(start, 0);
    // The target is closed before the rename or removal acts on its path.
    CloseIxaFile(target);

    // Only a complete, uncancelled copy replaces the destination.
    if (complete && !Cancelled(control) && Rename(temporary, destination))
        return true;
    // A failed or cancelled copy removes only the temporary; an existing destination is not
    // renamed over.
    Remove(temporary);
    return false;
}

bool FileSys::CopyFile(const char* source, const char* destination, uint32_t bufferSize, void* buffer,
                       uint64_t* copied, std::atomic<int64_t>* control)
{
    IxaFile* file = OpenRead(source);
    if (!file)
        return false;
    const bool done = CopyFromFile(file, destination, bufferSize, buffer, copied, control);
    file->Close();
    return done;
}

int FileSys::ReadLines(const char* path, Strings& list, uint32_t flags)
{
    IxaFile* file = OpenRead(path);
    if (!file)
        return -1;
    IxaFile* view = file->BufferedView();  // owns the file when it is another object
    // -1 reads every line; flags go straight to the file's ReadLines.
    const int count = view->ReadLines(list, -1, flags);
    view->Close();
    return count;
}

bool FileSys::WriteLines(const char* path, const Strings& list, uint32_t flags, int ending)
{
    // Append opens the existing file and seeks to its end; otherwise Create makes or truncates it.
    IxaFile* file = (flags & kWriteAppend) ? OpenUpdate(path) : Create(path);
    if (!file)
        return false;
    if (flags & kWriteAppend)
        file->Seek(0, 2);
    // The whole text is built in memory first so the file gets as few writes as possible.
    MemFile* text = MemFile::CreateEmpty();
    text->WriteLines(list, 0, list.Count(), ending, !(flags & kWriteNoEndingAfterLast));

    // One write, unless the text exceeds what a single write can move.
    const uint8_t* data = text->Data();
    int64_t left = text->Size();
    bool complete = true;
    while (left > 0 && complete) {
        // Chunks of at most 2^30 bytes fit the 32-bit write count; a short write ends the loop
        // with false.
        const uint32_t chunk = uint32_t(std::min<int64_t>(left, 0x40000000));
        complete = file->Write(data, chunk) == chunk;
        data += chunk;
        left -= chunk;
    }
    text->Close();
    file->Close();
    return complete;
}

// Base systems report no times; the disk file system overrides this.
bool FileSys::GetTimes(const char*, FileTime*, FileTime*, FileTime*) { return false; }

int FileSys::Reserved() { return 0; }

bool FileSys::GetSize(const char* path, int64_t& size)
{
    IxaFile* file = OpenRead(path);
    if (!file)
        return false;
    size = file->Length();
    file->Close();
    return true;
}

void FileSys::StartAccessLog(const char* path)
{
    // Creating the log empties any earlier one. The path is set even if the create failed; logging
    // then does nothing whenever OpenUpdate fails.
    IxaFile* log = Create(path);
    if (log)
        log->Close();
    m_accessLogPath = path;
}

void FileSys::SetAccessLogPath(const char* path) { m_accessLogPath = path; }

void FileSys::LogAccess(const char* path)
{
    // Opening the log may itself count as an access (the in-memory system
    // logs every open): the guard keeps that from recursing.
    if (m_accessLogPath.IsEmpty() || m_loggingAccess)
        return;
    m_loggingAccess = true;
    const string logPath = m_accessLogPath;
    if (IxaFile* log = OpenUpdate(logPath)) {
        // Both sides are lowered, so a path is logged once whatever its letter case.
        const string wanted = string(path).Lower();
        bool listed = false;
        while (!listed && !log->IsEof()) {
            const int64_t before = log->Tell();
            const string line = log->ReadLine();
            // A read that does not advance ends the scan, so an unreadable log cannot loop
            // forever.
            if (log->Tell() == before)
                break;
            listed = line.Lower() == wanted;
        }
        if (!listed) {
            log->Seek(0, 2);
            // Ending 2 ends the entry with CR, which ReadLine also treats as a line end, so later
            // scans still split entries.
            log->WriteString(path, 2);
        }
        log->Close();
    }
    m_loggingAccess = false;
}

} // namespace basalt

/*
 * Decodes image files into memory in three ways and keeps a cache of opened images. OpenWholeImage
 * fills one contiguous buffer and OpenLineImage fills a LineImage made of fixed-size blocks of
 * rows. Both go through an OpenerState: OpenDecoder picks and opens a decoder, DoOpen allocates
 * the target and DecodeRows reads every row into it, and FinishOpen then releases the scan line
 * and decoder. StreamedImage keeps its decoder open and decodes rows on demand into a small ring
 * of rows. CachedImageList holds opened images under one global lock, keyed by full path and
 * modification time, and evicts the oldest entries to stay within a byte budget.
 */
#include "common/openimage.h"

#include <algorithm>
#include <atomic>

#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "basalt/memory.h"
#include "basalt/systempath.h"
#include "basalt/threadlock.h"
#include "basalt/translate.h"
#include "common/filesizetext.h"
#include "common/globalprogress.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/scanline.h"

using basalt::IxaImage;
using basalt::PixelFormat;

namespace {

constexpr int64_t kBlockBytes = 262144;

void* DefaultAlloc(uint64_t bytes) { return basalt::MemAlloc(bytes); }

// Rounds the bit count of a row up to whole bytes. For example, width 10 at 24 bits gives 30
// bytes, and width 3 at 1 bit gives (3 + 7) / 8 = 1 byte.
int64_t PackedRowBytes(int64_t width, unsigned bitsPerPixel)
{
    return (width * int64_t(bitsPerPixel) + 7) / 8;
}

}  // namespace

// ---------------------------------------------------------------- LineImage

int32_t LineImage::RowsPerBlock(int64_t rowBytes)
{
    // A row size of zero or less would divide by zero, so it falls back to one row per block.
    if (rowBytes <= 0)
        return 1;
    // For example, 4096-byte rows give (4096 + 262144) / 4096 = 65 rows per block.
    return int32_t((rowBytes + kBlockBytes) / rowBytes);
}

LineImage::~LineImage()
{
    // The destructor's DeleteAll also handles the blocks already added when New stops partway on a
    // failed allocation.
    m_blocks.DeleteAll();
}

LineImage* LineImage::New(int32_t width, int32_t height, PixelFormat format, void* (*alloc)(uint64_t))
{
    if (!alloc)
        alloc = DefaultAlloc;
    const int64_t rowBytes = PackedRowBytes(width, format.GetBitsPerPixel());
    // Rejects empty images and rows too wide for the int32_t m_rowBytes, before any memory is
    // taken.
    if (width <= 0 || height <= 0 || rowBytes <= 0 || rowBytes > INT32_MAX)
        return nullptr;
    auto* image = new (std::nothrow) LineImage;
    if (!image)
        return nullptr;
    image->Set(width, height, format, 0, 0);
    image->m_rowBytes = int32_t(rowBytes);
    image->m_rowsPerBlock = RowsPerBlock(rowBytes);
    const int64_t blockBytes = int64_t(image->m_rowsPerBlock) * rowBytes;
    // Every block has the same size. For example, height 100 with 65 rows per block gives (100 +
    // 65) / 65 = 2 blocks.
    const int64_t blocks = (int64_t(height) + image->m_rowsPerBlock) / image->m_rowsPerBlock;
    for (int64_t i = 0; i < blocks; ++i) {
        void* block = alloc(uint64_t(blockBytes));
        if (!block) {
            delete image;
            return nullptr;
        }
        image->m_blocks.Add(block);
    }
    return image;
}

uint8_t* LineImage::GetRow(int32_t y) const
{
    // The block index is y / rows per block, and the row within the block is y % rows per block.
    // With 65 rows per block, y = 70 is row 5 of block 1. There is no range check, so y must lie
    // within the image.
    auto* block = static_cast<uint8_t*>(m_blocks[uint64_t(y / m_rowsPerBlock)]);
    return block + int64_t(y % m_rowsPerBlock) * m_rowBytes;
}

uint8_t* LineImage::GetPixelAddress(int32_t x, int32_t y) const
{
    return GetRow(y) + int64_t(x) * GetBitsPerPixel() / 8;
}

// ---------------------------------------------------------------- opener

namespace {

// Shared by OpenDecoder, DoOpen, DecodeRows and FinishOpen for one open. Only one of image or
// lineImage is ever allocated. damage holds the decoder's report when the open succeeds, and
// failure holds the reason when it does not.
struct OpenerState {
    wxString sourceName;
    codec::FormatDecoder* decoder = nullptr;
    IxaImage* image = nullptr;
    LineImage* lineImage = nullptr;
    codec::ScanLine* scanLine = nullptr;
    OpenerAllocFn alloc = DefaultAlloc;
    std::string damage;
    std::string failure;
};

// Counts every call to LogSourceDamage across threads; GetLoggedDamageCount reads it.
std::atomic<int64_t> loggedDamage{0};

IxaImage* AllocWholeImage(int32_t width, int32_t height, PixelFormat format, OpenerAllocFn alloc)
{
    const int64_t stride = PackedRowBytes(width, format.GetBitsPerPixel());
    if (width <= 0 || height <= 0 || stride <= 0 || stride > INT32_MAX)
        return nullptr;
    // The division check catches a stride times height product that wrapped around in 64 bits.
    const int64_t bytes = stride * height;
    if (bytes / height != stride)
        return nullptr;
    void* buffer = alloc(uint64_t(bytes));
    if (!buffer)
        return nullptr;
    auto* image = new (std::nothrow) IxaImage(buffer, width, height, format, int(stride));
    if (!image) {
        // The buffer is released here because no image exists yet to own it.
        basalt::MemFree(buffer);
        return nullptr;
    }
    // From here on the image owns the buffer through m_ownedBuffer.
    image->m_ownedBuffer = static_cast<uint8_t*>(buffer);
    return image;
}

void LogOutOfMemory(int32_t width, int32_t height, PixelFormat format, bool whole)
{
    if (!wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        return;
    // Both sides are widened to 64 bits before multiplying, so the size shown for a huge image
    // does not wrap.
    const uint64_t bytes = uint64_t(uint32_t(width)) * uint64_t(uint32_t(height)) * format.GetBitsPerPixel() / 8;
    wxLogger(wxLOG_Error, __FILE__, __LINE__, "_DoOpen", wxLOG_COMPONENT)
        .Log("Out of memory (allocating %s%s, %u x %u pixels)", FormatFileSize(int64_t(bytes)),
             whole ? "" : " of lines", unsigned(width), unsigned(height));
}

uint8_t* TargetRow(const OpenerState& state, int32_t y)
{
    // Relies on DoOpen having allocated exactly one of the two targets.
    return state.image ? state.image->GetRow(y) : state.lineImage->GetRow(y);
}

bool DecodeRows(OpenerState& state, basalt::IxaFile* file, int32_t height)
{
    BeginProgress(basalt::Translate("Opening image..."), true);
    int32_t rowsRead = 0;
    for (int32_t y = 0; y < height; ++y) {
        // The scan line is pointed at the destination row before each read, so the decoder writes
        // straight into the image with no extra copy.
        state.scanLine->AttachData(TargetRow(state, y));
        // Progress is checked before each read. Cancelling returns false at once, and DoOpen then
        // frees the partly filled target.
        if (!UpdateProgress(float(y + 1) / float(height))) {
            EndProgress();
            return false;
        }
        // A row the decoder cannot read is counted as missing and reading goes on. For example, a
        // 100-row file with 3 bad rows gives rowsRead = 97, and the open succeeds with damage
        // logged.
        rowsRead += state.decoder->ReadNextLine(*state.scanLine) ? 1 : 0;
    }
    EndProgress();
    // Only when no row at all could be read does the damage text become the failure reason.
    if (rowsRead == 0) {
        state.failure = state.decoder->GetDamage();
        return false;
    }
    state.damage = state.decoder->GetDamage();
    if (!state.damage.empty())
        LogSourceDamage(wxString::FromUTF8(file->GetName().c_str()), state.damage);
    return true;
}

PixelFormat TargetFormat(const codec::ImageInfo& info)
{
    const PixelFormat format = info.GetPixelFormat();
    // Paletted sources are expanded to 24-bit RGB; DoOpen and StreamedImage::Open give the scan
    // line the palette for that.
    return format.IsPaletted() ? PixelFormat(basalt::PixelFormatRgb24) : format;
}

bool OpenDecoder(OpenerState& state, basalt::IxaFile* file)
{
    // With a source name, the codec is chosen from that name's extension, so an unknown extension
    // leaves the decoder null. Without a name, the file's contents decide.
    if (!state.sourceName.empty()) {
        if (codec::FormatCodec* codec = codec::FindCodecByExtension(state.sourceName.utf8_str()))
            state.decoder = codec->NewDecoder(file);
    } else {
        state.decoder = codec::CreateDecoderForFile(file);
    }
    if (!state.decoder) {
        if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
            wxLogger(wxLOG_Error, __FILE__, __LINE__, "_DoOpen", wxLOG_COMPONENT)
                .Log("%s", basalt::Translate("Unrecognized file format"));
        return false;
    }
    if (state.decoder->Open())
        return true;
    // The decoder stays in state even after Open fails, so FinishOpen can close and delete it.
    state.failure = state.decoder->DescribeFailure();
    return false;
}

bool DoOpen(OpenerState& state, basalt::IxaFile* file, bool whole)
{
    if (!OpenDecoder(state, file))
        return false;
    const codec::ImageInfo& info = *state.decoder->GetImageInfo();
    const PixelFormat target = TargetFormat(info);
    const int32_t width = info.GetWidth(), height = info.GetHeight();
    if (whole)
        state.image = AllocWholeImage(width, height, target, state.alloc);
    else
        state.lineImage = LineImage::New(width, height, target, state.alloc);
    // Also reached when the image size is invalid, since both allocators return null for that too.
    if (!state.image && !state.lineImage) {
        LogOutOfMemory(width, height, target, whole);
        return false;
    }
    state.scanLine = new codec::ScanLine(width, target, TargetRow(state, 0),
                                         info.GetPixelFormat().IsPaletted() ? info.GetPalette() : nullptr);
    if (!DecodeRows(state, file, height)) {
        // Whichever target was allocated is released, so a cancelled or unreadable decode returns
        // no image.
        basalt::DeleteIxaImage(state.image);
        delete state.lineImage;
        state.lineImage = nullptr;
        return false;
    }
    return true;
}

// Called on every outcome of DoOpen. It releases the scan line and decoder but leaves the decoded
// image in state for the caller.
void FinishOpen(OpenerState& state)
{
    if (state.scanLine) {
        state.scanLine->Reset();
        delete state.scanLine;
    }
    codec::CloseAndDeleteDecoder(&state.decoder);
}

}  // namespace

void LogSourceDamage(const wxString& path, const std::string& damage)
{
    ++loggedDamage;
    if (wxLog::IsLevelEnabled(wxLOG_Warning, wxLOG_COMPONENT))
        wxLogger(wxLOG_Warning, __FILE__, __LINE__, "_DoOpen", wxLOG_COMPONENT)
            .Log(basalt::Translate("The file '%s' is damaged (%s); what could not be read is left empty."),
                 basalt::DisplayPath(path), wxString::FromUTF8(damage));
}

int64_t GetLoggedDamageCount() { return loggedDamage.load(); }

std::string UnopenableFileReason(const wxString& path)
{
    // wxLogNull silences any wx messages raised by the checks below. An empty result means no
    // reason was found.
    wxLogNull quiet;
    if (!wxFileName::Exists(path))
        return "The file does not exist";
    if (wxFileName::DirExists(path) || !wxFileName::IsFileReadable(path))
        return "The file cannot be read";
    return std::string();
}

wxString ReasonSentence(const std::string& reason)
{
    wxString text = basalt::Translate(wxString::FromUTF8(reason));
    // Adds a full stop unless the translated reason already ends in '.', '!' or '?'.
    if (!text.empty() && !wxStrchr(wxT(".!?"), text.Last()))
        text += ".";
    return text;
}

wxString DescribeOpenFailure(const wxString& path, const std::string& reason)
{
    const wxString text = wxString::Format(basalt::Translate("Could not open file '%s'."), basalt::DisplayPath(path));
    const wxString sentence = ReasonSentence(reason);
    // With no reason, only the first sentence is returned.
    return sentence.empty() ? text : text + " " + sentence;
}

IxaImage* OpenWholeImage(basalt::IxaFile* file, const wxString& sourceName, OpenerAllocFn alloc,
                         OpenOutcome* outcome)
{
    OpenerState state;
    state.sourceName = sourceName;
    if (alloc)
        state.alloc = alloc;
    DoOpen(state, file, true);
    FinishOpen(state);
    if (outcome)
        *outcome = state.image ? OpenOutcome{state.damage, {}} : OpenOutcome{{}, state.failure};
    return state.image;
}

LineImage* OpenLineImage(basalt::IxaFile* file, const wxString& sourceName, OpenerAllocFn alloc,
                         OpenOutcome* outcome)
{
    OpenerState state;
    state.sourceName = sourceName;
    if (alloc)
        state.alloc = alloc;
    DoOpen(state, file, false);
    FinishOpen(state);
    if (outcome)
        *outcome = state.lineImage ? OpenOutcome{state.damage, {}} : OpenOutcome{{}, state.failure};
    return state.lineImage;
}

StreamedImage::~StreamedImage()
{
    if (m_line) {
        m_line->Reset();
        delete m_line;
    }
    codec::CloseAndDeleteDecoder(&m_decoder);
    basalt::MemFree(m_rows);
}

StreamedImage* StreamedImage::Open(basalt::IxaFile* file, const wxString& sourceName, int64_t windowBytes,
                                   std::string* failure)
{
    OpenerState state;
    state.sourceName = sourceName;
    // Each early return calls FinishOpen, because the decoder is not yet owned by a StreamedImage.
    if (!OpenDecoder(state, file)) {
        if (failure)
            *failure = state.failure;
        FinishOpen(state);
        return nullptr;
    }
    const codec::ImageInfo& info = *state.decoder->GetImageInfo();
    const PixelFormat target = TargetFormat(info);
    const int32_t width = info.GetWidth(), height = info.GetHeight();
    const int64_t rowBytes = PackedRowBytes(width, target.GetBitsPerPixel());
    if (width <= 0 || height <= 0 || rowBytes <= 0 || rowBytes > INT32_MAX) {
        FinishOpen(state);
        return nullptr;
    }
    // The window holds as many rows as windowBytes allows, bounded by kMinWindowRows and the image
    // height. For example, 1,000,000 bytes of 3000-byte rows gives 333 rows.
    const int32_t rows = int32_t(std::clamp<int64_t>(windowBytes / rowBytes, kMinWindowRows, height));
    auto* rowStorage = static_cast<uint8_t*>(basalt::MemAlloc(uint64_t(rows) * uint64_t(rowBytes)));
    if (!rowStorage) {
        LogOutOfMemory(width, rows, target, false);
        FinishOpen(state);
        return nullptr;
    }
    auto* image = new StreamedImage;
    image->Set(width, height, target, 0, 0);
    // The decoder passes to the image, and its destructor closes it; FinishOpen is not called on
    // this path.
    image->m_decoder = state.decoder;
    image->m_name = wxString::FromUTF8(file->GetName().c_str());
    image->m_rows = rowStorage;
    image->m_rowBytes = rowBytes;
    image->m_windowRows = rows;
    image->m_line = new codec::ScanLine(width, target, rowStorage,
                                        info.GetPixelFormat().IsPaletted() ? info.GetPalette() : nullptr);
    return image;
}

const uint8_t* StreamedImage::GetRow(int32_t y)
{
    // Rows are kept in a ring of m_windowRows slots, so rows more than a window behind the decoded
    // count are gone. With 100 window rows and 250 rows decoded, rows 150 to 249 can be read, and
    // row 149 gives null.
    if (y < 0 || y >= GetHeight() || y < m_decoded - m_windowRows)
        return nullptr;
    // Decodes forward only, as far as row y. Asking for row 260 in the example above decodes rows
    // 250 to 260 into slots 50 to 60.
    while (m_decoded <= y && !m_failed) {
        m_line->AttachData(m_rows + int64_t(m_decoded % m_windowRows) * m_rowBytes);
        if (m_decoder->ReadNextLine(*m_line)) {
            ++m_rowsRead;
        } else if (!m_damageLogged) {
            // The row is left empty and reading goes on, as the whole-image
            // opener does: the same file gives the same result at any size.
            m_damageLogged = true;
            LogSourceDamage(m_name, m_decoder->GetDamage());
        }
        ++m_decoded;
        // Failure is decided only once the last row has been decoded and none of them could be
        // read; until then rows are returned even if some were left empty.
        m_failed = m_decoded == GetHeight() && m_rowsRead == 0;
    }
    return m_failed ? nullptr : m_rows + int64_t(y % m_windowRows) * m_rowBytes;
}

const std::string& StreamedImage::GetDamage() const { return m_decoder->GetDamage(); }

basalt::IxaFile* OpenSourceFile(const wxString& path, const wxString& sourceName)
{
    // The "plugin" source gets an empty in-memory file rather than a file from disk.
    if (sourceName == "plugin")
        return basalt::MemFile::CreateEmpty();
    basalt::FileSys* fileSys = basalt::wxIxaFileSys::New();
    // A name the file system's UTF-8 paths cannot hold does not open.
    const std::string utf8 = basalt::Utf8Path(path);
    basalt::IxaFile* file = fileSys && !utf8.empty() ? fileSys->OpenRead(utf8.c_str()) : nullptr;
    // The file system is deleted right after the open, and the returned file stays with the
    // caller.
    basalt::DeleteFileSys(fileSys);
    return file;
}

// ---------------------------------------------------------------- list

int64_t GetHeldImageBytes(const IxaImage* image)
{
    if (!image)
        return 0;
    // A negative stride (rows stored bottom-up) still holds |stride| bytes per row.
    const int64_t stride = image->GetStride() < 0 ? -int64_t(image->GetStride()) : image->GetStride();
    return int64_t(image->GetHeight()) * stride;
}

CachedImage::~CachedImage()
{
    delete image;
    delete extraImage;
}

wxDateTime GetSourceFileModTime(const wxString& path, const wxString& sourceName)
{
    // Only plain files, with an empty source name, get a time. Other sources get an invalid time,
    // so Find never matches them.
    if (!sourceName.empty())
        return wxInvalidDateTime;
    wxLogNull quiet;
    wxFileName name(path);
    if (!name.FileExists())
        return wxInvalidDateTime;
    return name.GetModificationTime();
}

namespace {
// Normalizes the path so that relative and absolute spellings of the same file compare equal.
wxString FullPathOf(const wxString& path) { return wxFileName(path).GetFullPath(); }

}  // namespace

CachedImage* CachedImageList::Find(const wxString& path, const wxString& sourceName)
{
    if (path.empty())
        return nullptr;
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    // A missing or changed file gives an invalid or different time, so a stale entry is not
    // returned.
    const wxDateTime time = GetSourceFileModTime(path, sourceName);
    if (!time.IsValid())
        return nullptr;
    const wxString full = FullPathOf(path);
    for (size_t i = 0; i < m_entries.Count(); ++i) {
        CachedImage* entry = m_entries[i];
        if (entry->fileTime.IsValid() && entry->fileTime == time && FullPathOf(entry->path) == full)
            return entry;
    }
    return nullptr;
}

void CachedImageList::Add(const wxString& path, const wxString& sourceName, IxaImage* image, IxaImage* extra,
                          const std::string& damage)
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    const int64_t n = GetHeldImageBytes(image) + GetHeldImageBytes(extra);
    // Evicts from the front, which holds the oldest additions, until the new images fit. For
    // example, with a budget of 100 MB, 90 MB held and 20 MB incoming, entries go until at most 80
    // MB remain. An entry larger than the whole budget is still added once the list is empty.
    while (m_total + n > m_budget && m_entries.Count() > 0) {
        CachedImage* oldest = m_entries[0];
        m_total -= GetHeldImageBytes(oldest->image) + GetHeldImageBytes(oldest->extraImage);
        m_entries.DeleteAt(0);
    }
    // The entry takes over both images, and its destructor deletes them.
    auto* entry = new CachedImage;
    entry->path = path;
    entry->fileTime = GetSourceFileModTime(path, sourceName);
    entry->image = image;
    entry->extraImage = extra;
    entry->damage = damage;
    m_entries.Add(entry);
    m_total += n;
}

bool CachedImageList::IsUsable(const CachedImage* entry)
{
    // Entries with an extra image, or with a missing or zero-width main image, are not usable.
    return entry && !entry->extraImage && entry->image && entry->image->GetWidth() != 0;
}

void CachedImageList::Clear()
{
    basalt::IxaLockGuard guard(GetSourceCacheLock(), __LINE__, __FILE__);
    m_entries.DeleteAll();
    m_total = 0;
}

CachedImageList& GetCachedImageList()
{
    // Function-local statics are built on first use; the list and its lock are shared by every
    // caller.
    static CachedImageList list;
    return list;
}

basalt::IxaThreadLock& GetSourceCacheLock()
{
    static basalt::IxaThreadLock lock("sc::l");
    return lock;
}

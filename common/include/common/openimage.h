#pragma once
// Decoding a source image file completely into memory, either as one
// IxaImage or, for images too large for one buffer, as a LineImage whose rows
// live in blocks of about 256 KiB; and the process-wide list of recently
// opened whole images, so that switching back to a source does not decode it
// again.
#include <cstdint>
#include <string>
#include <wx/datetime.h>
#include <wx/string.h>
#include "basalt/image.h"
#include "basalt/ptrlist.h"
#include "imagecodec/imageinfo.h"

namespace basalt {
class IxaFile;
class IxaThreadLock;
}
namespace codec {
class FormatDecoder;
class ScanLine;
}

// A decoded image held row-block by row-block. Its resolution is 0.
class LineImage : public codec::BasicImageInfo {
public:
    ~LineImage() override;
    // Null when the size is not usable or any block cannot be allocated (then
    // nothing stays allocated). alloc must hand out MemFree-able memory.
    static LineImage* New(int32_t width, int32_t height, basalt::PixelFormat format,
                          void* (*alloc)(uint64_t) = nullptr);
    uint8_t* GetRow(int32_t y) const;
    uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    int32_t GetLineBytes() const { return m_rowBytes; }
    int32_t GetRowsPerBlock() const { return m_rowsPerBlock; }
    size_t GetBlockCount() const { return m_blocks.Count(); }
    // (row bytes + 262144) / row bytes: a block holds 256 KiB plus at most one row.
    static int32_t RowsPerBlock(int64_t rowBytes);

private:
    LineImage() = default;
    basalt::DynList<void*> m_blocks;
    int32_t m_rowBytes = 0;
    int32_t m_rowsPerBlock = 1;
};

// A large source decoded as its rows are asked for, in order: only a window
// of the latest rows is held, so memory stays flat whatever the image's
// size, and decoding goes on beside the resampling instead of before it.
// The file stays the caller's and must outlive the object.
class StreamedImage : public codec::BasicImageInfo {
public:
    static constexpr int64_t kWindowBytes = 8 << 20;
    static constexpr int32_t kMinWindowRows = 64;

    ~StreamedImage() override;
    // Null when the file cannot be decoded (the reason is logged).
    static StreamedImage* Open(basalt::IxaFile* file, const wxString& sourceName,
                               int64_t windowBytes = kWindowBytes, std::string* failure = nullptr);
    // Row y, the rows up to it decoded first; null for a row before the
    // window or outside the image, and for every row once the image proved
    // to hold no readable row. A row that cannot be read is left empty, as
    // the whole-image opener leaves it; the first such row logs the damage.
    const uint8_t* GetRow(int32_t y);
    // Whether row y was decoded but has left the window.
    bool IsBehind(int32_t y) const { return y >= 0 && y < m_decoded - m_windowRows; }
    // Every row was decoded and none could be read: the same source fails
    // whole too.
    bool HasFailed() const { return m_failed; }
    // The damage found so far; empty while the file reads clean.
    const std::string& GetDamage() const;
    int32_t GetWindowRows() const { return m_windowRows; }

private:
    StreamedImage() = default;

    codec::FormatDecoder* m_decoder = nullptr;
    wxString m_name;  // the file's, for the damage warning
    codec::ScanLine* m_line = nullptr;
    uint8_t* m_rows = nullptr;  // m_windowRows rows, row y at y % m_windowRows
    int64_t m_rowBytes = 0;
    int32_t m_windowRows = 0;
    int32_t m_decoded = 0;
    int32_t m_rowsRead = 0;
    bool m_failed = false;
    bool m_damageLogged = false;
};

// What the opener allocates its targets with; tests make it fail.
using OpenerAllocFn = void* (*)(uint64_t bytes);

// What an opener found, for its caller to pass on.
struct OpenOutcome {
    std::string damage;   // of an image that opened: "File truncated at byte 5120"
    std::string failure;  // why none opened, when the decoder said why
};

// One rule for damaged sources in every format: rows that cannot be read
// are left empty and the rest is read; a source with damage opens with a
// warning that names the file and the damage, and one of which no row can
// be read fails.
basalt::IxaImage* OpenWholeImage(basalt::IxaFile* file, const wxString& sourceName,
                                 OpenerAllocFn alloc = nullptr, OpenOutcome* outcome = nullptr);
LineImage* OpenLineImage(basalt::IxaFile* file, const wxString& sourceName,
                         OpenerAllocFn alloc = nullptr, OpenOutcome* outcome = nullptr);

// Why a file cannot be opened at all, as the file system tells:
// "The file does not exist", "The file cannot be read" (no permission, a
// folder); empty when it can be read, the reason then lies in its content.
std::string UnopenableFileReason(const wxString& path);
// A codec's reason ("Unknown image type") as a sentence of a message.
wxString ReasonSentence(const std::string& reason);
// "Could not open file '<path>'." followed by the reason as a sentence of
// its own, when there is one.
wxString DescribeOpenFailure(const wxString& path, const std::string& reason);

// The warning of a damaged source, in the words the opener uses.
void LogSourceDamage(const wxString& path, const std::string& damage);
// How many such warnings were logged so far: a run that opened its source
// before it began, or not at all, logs the warning itself.
int64_t GetLoggedDamageCount();

// The source's file: an empty growable memory file for the source name
// "plugin" (the host plug-in delivers its image by its own channel), else the
// file on disk opened for reading; null when it cannot be opened.
basalt::IxaFile* OpenSourceFile(const wxString& path, const wxString& sourceName);

// Bytes of a held image: height x row stride (0 for none).
int64_t GetHeldImageBytes(const basalt::IxaImage* image);

struct CachedImage {
    wxString path;
    wxDateTime fileTime;
    std::string damage;  // what the decoder found damaged
    basalt::IxaImage* image = nullptr;
    basalt::IxaImage* extraImage = nullptr;
    ~CachedImage();
};

class CachedImageList {
public:
    static constexpr int64_t kDefaultBudget = 44040192;  // 42 MiB
    explicit CachedImageList(int64_t budget = kDefaultBudget) : m_budget(budget) {}
    // The list owns its entries and their images.
    ~CachedImageList() { m_entries.DeleteAll(); }
    CachedImageList(const CachedImageList&) = delete;
    CachedImageList& operator=(const CachedImageList&) = delete;
    CachedImage* Find(const wxString& path, const wxString& sourceName);
    // Takes both images; pushes out the oldest entries until the new ones fit.
    void Add(const wxString& path, const wxString& sourceName, basalt::IxaImage* image,
             basalt::IxaImage* extra = nullptr, const std::string& damage = std::string());
    static bool IsUsable(const CachedImage* entry);
    void Clear();
    int64_t GetTotalBytes() const { return m_total; }
    int64_t GetBudget() const { return m_budget; }
    size_t GetCount() const { return m_entries.Count(); }

private:
    basalt::DynList<CachedImage> m_entries;
    int64_t m_total = 0;
    int64_t m_budget;
};

// The process-wide list of opened images.
CachedImageList& GetCachedImageList();

// Guards the opened-image list and the source caches: a save run and the
// preview must not fill them at the same time.
basalt::IxaThreadLock& GetSourceCacheLock();

// The time the list compares: invalid for named sources and unreadable files.
wxDateTime GetSourceFileModTime(const wxString& path, const wxString& sourceName);

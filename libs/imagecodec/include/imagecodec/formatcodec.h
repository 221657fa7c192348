// The codec interfaces: a codec stands for one file format and makes its
// decoder and encoder, which work row by row on ScanLine buffers.
#pragma once

#include <cstdint>
#include <string>

#include "basalt/pixelformat.h"
#include "basalt/strings.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

namespace basalt {
class IxaFile;
}

namespace codec {

class FormatDecoder;
class FormatEncoder;

// Four characters packed with the first in the most significant byte.
constexpr uint32_t MakeTypeCode(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) |
           (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}

class FormatCodec {
public:
    virtual ~FormatCodec();
    // A hidden codec is found by extension only.
    virtual bool IsHidden() const { return false; }
    virtual basalt::string GetName() const = 0;
    // A new decoder, owned by the caller.
    virtual FormatDecoder* CreateDecoder() const = 0;
    // A new encoder, owned by the caller; null when the format cannot be written.
    virtual FormatEncoder* CreateEncoder() const = 0;
    // Extensions without dots, separated by ";".
    virtual basalt::string GetExtensions() const = 0;
    virtual uint32_t GetTypeCode() const = 0;

    basalt::string GetDisplayName() const;
    bool CanRead() const;
    bool CanWrite() const;
    // A decoder on the file (not owned by the decoder), state 1, no line buffer.
    FormatDecoder* NewDecoder(basalt::IxaFile* file) const;
    // GetExtensions split at every ";" (an empty text gives one empty entry).
    void GetExtensionList(basalt::Strings& out) const;
    bool HasExtension(const char* extension) const;  // ASCII case ignored
    basalt::string GetFilterPatterns() const;
    basalt::string GetFilterEntry() const;
};

// Object states.
constexpr int32_t kFormatFileAttached = 1;
constexpr int32_t kFormatOpen = 2;
constexpr int32_t kFormatClosed = 3;
constexpr int32_t kFormatFailed = 4;

// Message codes of Report.
constexpr int32_t kCodecError = -2;
constexpr int32_t kCodecWarning = 1;

class FormatBase {
public:
    FormatBase();
    FormatBase(const FormatBase&) = delete;
    FormatBase& operator=(const FormatBase&) = delete;
    virtual ~FormatBase();
    // Frees what the format-specific part holds (the encoders finish their
    // file here). An object may also be deleted without having been closed,
    // so format destructors free whatever Release has not.
    virtual void Release() {}

    // Passes the message on unless errors are not being reported; false for
    // code -2 and true otherwise, so a format reports and returns in one step.
    bool Report(int32_t code, const char* text);
    bool SetReportErrors(bool report);
    bool GetReportErrors() const { return m_reportErrors; }
    void CloseFile();

    int32_t GetState() const { return m_state; }
    basalt::IxaFile* GetFile() const { return m_file; }
    void SetFile(basalt::IxaFile* file) { m_file = file; }
    // The text of the last error this object reported; empty when none.
    const std::string& GetLastError() const { return m_lastError; }
    ImageInfo* GetImageInfo() const { return m_imageInfo; }
    int32_t GetCurrentRow() const { return m_currentRow; }
    void SetState(int32_t state) { m_state = state; }
    // Replaces (and deletes) the image info the object owns.
    void AdoptImageInfo(ImageInfo* info);

protected:
    // Reads exactly count bytes from the file; false on a short read.
    bool ReadExact(void* destination, uint32_t count);
    // Seeks from the start; false when the file could not get there.
    bool SeekTo(int64_t offset);

    int32_t m_state;
    std::string m_lastError;
    basalt::IxaFile* m_file;
    bool m_reportErrors;
    ImageInfo* m_imageInfo;
    int32_t m_currentRow;
};

// ReadHeader modes.
constexpr int32_t kHeaderSignature = 0;  // signature only
constexpr int32_t kHeaderInfo = 1;       // size, pixel format, resolution, profile
constexpr int32_t kHeaderMetadata = 2;   // also metadata
constexpr int32_t kHeaderPrepare = 3;    // also prepare reading the pixels

class FormatDecoder : public FormatBase {
public:
    FormatDecoder();
    ~FormatDecoder() override;

    virtual bool QueryA() { return false; }
    virtual bool ReadHeader(int32_t mode) = 0;
    virtual bool BeginRead() { return true; }
    // Fills the line with one row in the image's own pixel format.
    virtual bool ReadRow(uint32_t row, ScanLine& line) = 0;
    virtual bool ReadLine(ScanLine& line);
    virtual bool QueryB() { return false; }

    bool Open();
    // Reads the next row from the top into the line, converting to the
    // line's pixel format. A row that cannot be read leaves the line zeroed
    // and marks the read as partial.
    bool ReadNextLine(ScanLine& line);
    void Close();
    // Sets size, pixel format and resolutions; marks alpha when the format has it.
    void SetImageInfo(int32_t width, int32_t height, basalt::PixelFormat format,
                      double xResolution, double yResolution);

    ScanLine* GetLineBuffer() const { return m_lineBuffer; }
    // True once a row could not be read.
    bool IsPartial() const { return m_partial; }
    // Damage found after the header was read: rows that could not be read,
    // or data the format's library reported as corrupt while still giving
    // rows. The first reason is kept ("File truncated at byte 5120"), so
    // the caller can name it; empty while the file reads clean.
    void NoteDamage(const char* reason);
    const std::string& GetDamage() const { return m_damage; }
    // A read came up short at the file's end: whatever the format's own
    // message, the caller is told where the file was cut off.
    void NoteCutShort() { m_cutShort = true; }
    bool WasCutShort() const { return m_cutShort; }
    // Why the header could not be read or the decoder not opened: the last
    // error, or where a cut-off file ends.
    std::string DescribeFailure() const;

protected:
    // What a failed row read names: the format's last error, a cut-off file
    // with its length.
    std::string DescribeRowFailure();

    ScanLine* m_lineBuffer;
    bool m_partial;
    bool m_cutShort = false;
    std::string m_damage;
};

class FormatEncoder : public FormatBase {
public:
    FormatEncoder();
    ~FormatEncoder() override;

    virtual bool IsBottomUp() const { return false; }
    virtual int32_t GetPixelFormatCount() const = 0;
    virtual const basalt::PixelFormat* GetPixelFormats() const = 0;
    virtual bool SupportsLargeImages() const { return true; }
    // Whether a file of this format can hold an image of that size in that
    // (negotiated) pixel format: sides up to 65500 pixels unless the format
    // supports large images, and whatever the format's own size fields can
    // address. Asked before any file is made; Open refuses the same.
    virtual bool CanHoldImage(int32_t width, int32_t height, basalt::PixelFormat format) const;
    // Starts the file from the image info copy (whose pixel format is the
    // negotiated output format).
    virtual bool BeginWrite() = 0;
    // Writes one row in the output format.
    virtual bool WriteLine(ScanLine& line) = 0;

    // Takes the file (owned from now on) and a copy of the info.
    bool Open(basalt::IxaFile* file, const ImageInfo& info);
    bool WriteNextLine(ScanLine& line);
    // Finishes and closes the file. True only when the file was opened, every
    // row was written and no write, finish or close failed.
    bool Close();

    basalt::PixelFormat ChooseOutputFormat(basalt::PixelFormat wanted) const;
    // Writes all bytes, asking the disk-full callback whether to retry a
    // short write. A failure also marks the encoder as failed.
    bool WriteBytes(const void* data, uint32_t count);
    bool IsWritingLastRow() const;
    bool ShouldEmbedIccProfile() const;
    // Formats call this when their own finishing fails.
    void MarkWriteFailed() { m_writeFailed = true; }
    bool HasWriteFailed() const { return m_writeFailed; }

protected:
    bool m_writeFailed;
    bool m_closedComplete;
};

void CloseAndDeleteDecoder(FormatDecoder** decoder);
void DeleteEncoder(FormatEncoder** encoder);

// Process-wide message callbacks; texts live only for the call.
using CodecMessageCallback = void (*)(const char* text);
using CodecDiskFullCallbackType = bool (*)(const char* text);
void SetCodecErrorCallback(CodecMessageCallback callback);
void SetCodecWarningCallback(CodecMessageCallback callback);
void SetCodecDiskFullCallback(CodecDiskFullCallbackType callback);
CodecMessageCallback GetCodecErrorCallback();
CodecMessageCallback GetCodecWarningCallback();
CodecDiskFullCallbackType GetCodecDiskFullCallback();
// Returns the previous setting.
bool SetCodecReportingEnabled(bool enabled);

bool ReportCodecMessage(int32_t code, const char* text);
bool ReportCodecError(const char* text);
bool ReportCodecWarning(const char* text);

// For pixels of 1, 2 or 4 bits: reverses the pixel order inside every byte,
// and inverts every resulting byte when asked.
void ReversePixelsInBytes(uint8_t* data, uint64_t byteCount, uint32_t bitsPerPixel, bool invert);

// Shared message texts.
extern const char* const kMsgUnknownHeader;      // "Unknown header"
extern const char* const kMsgUnknownImageType;   // "Unknown image type"
extern const char* const kMsgFileTruncated;      // "File truncated"
extern const char* const kMsgFileSeekFailure;    // "File seek failure"
extern const char* const kMsgFileWriteError;     // "File write error"
extern const char* const kMsgDiskFull;           // "File write error (disk full?)"
extern const char* const kMsgReadError;          // "Read Error"
extern const char* const kMsgUnknownError;       // "Unknown error"
extern const char* const kMsgImageTooLarge;      // "Image is too large for image format"
// "File truncated at byte 20": a file that ends before its header or data does.
std::string DescribeTruncation(int64_t fileLength);
// "Image is too large (51570 x 14956 pixels)": more than this system holds.
std::string DescribeTooLarge(int64_t width, int64_t height);

}  // namespace codec

// The TIFF codec object and the library's view of a file: client procedures
// over the owner's IxaFile and per-handle message handlers.
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/tiffcodec.h"

namespace codec {

namespace {

// Messages of a handle opened here never reach these; they catch what the
// library says without a handle (and would print to the console).
void SilentHandler(const char*, const char*, va_list) {}

// The largest single allocation the library may make for one handle: more
// than any image this program holds, so hostile sizes fail early.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(3) << 30;

constexpr toff_t kOffsetNone32 = 0xFFFFFFFFu;
constexpr toff_t kOffsetNone64 = ~toff_t(0);

TiffHandleContext& ContextOf(thandle_t handle) { return *static_cast<TiffHandleContext*>(handle); }

// Writing reads too: when the library closes a file whose directory it
// wrote before, it updates the strip tables of that directory in place,
// reading it back; a file that cannot be read gets a whole new directory.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    TiffHandleContext& context = ContextOf(handle);
    basalt::IxaFile* file = context.owner->GetFile();
    if (!file || size < 0) return -1;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    tmsize_t total = 0;
    while (total < size) {
        const uint64_t left = uint64_t(size - total);
        const uint32_t count = left > 0x40000000u ? 0x40000000u : uint32_t(left);
        const uint32_t got = file->Read(destination + total, count);
        if (got == 0 || got > count) break;
        total += tmsize_t(got);
        if (got < count) break;
    }
    return total;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    TiffHandleContext& context = ContextOf(handle);
    if (!context.encoder || size < 0) return -1;
    const uint8_t* source = static_cast<const uint8_t*>(buffer);
    tmsize_t total = 0;
    while (total < size) {
        const uint64_t left = uint64_t(size - total);
        const uint32_t count = left > 0x40000000u ? 0x40000000u : uint32_t(left);
        if (!context.encoder->WriteBytes(source + total, count)) return 0;
        total += tmsize_t(count);
    }
    return size;
}

// Writing may place data past the current end (the library keeps its
// directories on even offsets); files that cannot seek there are padded.
bool ExtendTo(TiffHandleContext& context, basalt::IxaFile* file, int64_t target) {
    const int64_t end = file->Seek(0, 2);
    if (target <= end) return true;
    static const uint8_t zeros[64] = {};
    for (int64_t left = target - end; left > 0;) {
        const uint32_t count = left > int64_t(sizeof zeros) ? uint32_t(sizeof zeros) : uint32_t(left);
        if (!context.encoder->WriteBytes(zeros, count)) return false;
        left -= count;
    }
    return true;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffHandleContext& context = ContextOf(handle);
    if (offset == kOffsetNone32 || offset == kOffsetNone64) return offset;
    basalt::IxaFile* file = context.owner->GetFile();
    if (!file) return kOffsetNone64;
    const int32_t origin = whence == SEEK_SET ? 0 : whence == SEEK_END ? 2 : 1;
    const int64_t delta = int64_t(offset);
    if (context.encoder) {
        int64_t target = delta;
        if (origin == 1) target = file->Tell() + delta;
        else if (origin == 2) target = file->Length() + delta;
        if (target < 0) return kOffsetNone64;
        if (!ExtendTo(context, file, target)) return kOffsetNone64;
        return toff_t(file->Seek(target, 0));
    }
    return toff_t(file->Seek(delta, origin));
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) {
    basalt::IxaFile* file = ContextOf(handle).owner->GetFile();
    const int64_t length = file ? file->Length() : 0;
    return length > 0 ? toff_t(length) : 0;
}

int MapProc(thandle_t handle, void** base, toff_t* size) {
    basalt::IxaFile* file = ContextOf(handle).owner->GetFile();
    if (!file) return 0;
    const int64_t length = file->Length();
    if (length <= 0 || length > int64_t(0xFFFFFFFFu)) return 0;
    void* data = file->Map();
    if (!data) {
        file->Unmap();
        return 0;
    }
    *base = data;
    *size = toff_t(length);
    return 1;
}

void UnmapProc(thandle_t handle, void*, toff_t) {
    if (basalt::IxaFile* file = ContextOf(handle).owner->GetFile()) file->Unmap();
}

int Handle(void* user, bool isError, const char* format, va_list args) {
    TiffHandleContext& context = *static_cast<TiffHandleContext*>(user);
    if (!context.reporting) return 1;
    const basalt::string text = FormatTiffMessage(isError, format, args);
    if (text.IsEmpty()) return 1;
    context.owner->Report(isError ? kCodecError : kCodecWarning, text.c_str());
    // An error while rows are read ("Bad code word") is damage, also when
    // the library still hands out the row.
    auto* decoder = dynamic_cast<FormatDecoder*>(context.owner);
    if (isError && decoder && decoder->GetState() == kFormatOpen) decoder->NoteDamage(text.c_str());
    return 1;  // handled: the library's process-wide handlers stay out of it
}

int ErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
    return Handle(user, true, format, args);
}

int WarningHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
    return Handle(user, false, format, args);
}

}  // namespace

basalt::string FormatTiffMessage(bool isError, const char* format, va_list args) {
    char buffer[520];
    std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    const char* text = buffer;
    if (text[0] == ':' && text[1] == ' ') text += 2;
    if (isError && std::strncmp(text, "ReferenceBlackWhite", 19) == 0 && std::strstr(text, "zero denominator"))
        return basalt::string();
    return basalt::string(text);
}

TIFF* OpenTiffHandle(TiffHandleContext& context, const char* mode) {
    basalt::IxaFile* file = context.owner ? context.owner->GetFile() : nullptr;
    if (!file) return nullptr;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, &context);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, &context);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    const basalt::string path = file->GetName();
    TIFF* handle = TIFFClientOpenExt(path.IsEmpty() ? "TIFF" : path.c_str(), mode, &context, ReadProc, WriteProc,
                                     SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return handle;
}

// ---------------------------------------------------------------------------

TifCodec::TifCodec() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(SilentHandler);
        TIFFSetWarningHandler(SilentHandler);
    });
}

basalt::string TifCodec::GetName() const { return "TIFF - Tagged Image File Format"; }

FormatDecoder* TifCodec::CreateDecoder() const { return new TifDecoder; }

FormatEncoder* TifCodec::CreateEncoder() const { return new TifEncoder; }

basalt::string TifCodec::GetExtensions() const { return "tif;tiff"; }

uint32_t TifCodec::GetTypeCode() const { return MakeTypeCode('T', 'I', 'F', 'F'); }

bool TifCodec::CanUseJpegCompression(basalt::PixelFormat format) { return !format.HasAlpha(); }

FormatCodec* CreateTifCodec() { return new TifCodec; }

// Shared by the decoders (declared with each codec that uses it).
void FixResolution(double& x, double& y) {
    // Integer part not 0 (NaN is not given either).
    const bool hasX = std::fabs(x) >= 1.0;
    const bool hasY = std::fabs(y) >= 1.0;
    if (hasX && !hasY) y = x;
    else if (hasY && !hasX) x = y;
    else if (!hasX && !hasY) x = y = 96.0;
}

}  // namespace codec

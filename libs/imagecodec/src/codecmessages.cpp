// Process-wide message callbacks of the codecs. Encoders and decoders run on
// worker threads, so the slots are atomics.
#include <atomic>
#include <string>

#include "imagecodec/formatcodec.h"

namespace codec {

// Shared texts that the codecs pass when they report a problem.
const char* const kMsgUnknownHeader = "Unknown header";
const char* const kMsgUnknownImageType = "Unknown image type";
const char* const kMsgFileTruncated = "File truncated";
const char* const kMsgFileSeekFailure = "File seek failure";
const char* const kMsgFileWriteError = "File write error";
const char* const kMsgDiskFull = "File write error (disk full?)";
const char* const kMsgReadError = "Read Error";
const char* const kMsgUnknownError = "Unknown error";
const char* const kMsgImageTooLarge = "Image is too large for image format";

// For example a length of 1024 gives "File truncated at byte 1024".
std::string DescribeTruncation(int64_t fileLength) {
    return std::string(kMsgFileTruncated) + " at byte " + std::to_string(fileLength);
}

std::string DescribeTooLarge(int64_t width, int64_t height) {
    return "Image is too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)";
}

namespace {
// Each slot starts null, and messages of a kind with no callback are dropped.
std::atomic<CodecMessageCallback> s_errorCallback{nullptr};
std::atomic<CodecMessageCallback> s_warningCallback{nullptr};
std::atomic<CodecDiskFullCallbackType> s_diskFullCallback{nullptr};
std::atomic<bool> s_reportingEnabled{true};
}  // namespace

void SetCodecErrorCallback(CodecMessageCallback callback) { s_errorCallback = callback; }
void SetCodecWarningCallback(CodecMessageCallback callback) { s_warningCallback = callback; }
void SetCodecDiskFullCallback(CodecDiskFullCallbackType callback) { s_diskFullCallback = callback; }
CodecMessageCallback GetCodecErrorCallback() { return s_errorCallback; }
CodecMessageCallback GetCodecWarningCallback() { return s_warningCallback; }
CodecDiskFullCallbackType GetCodecDiskFullCallback() { return s_diskFullCallback; }

// Returns the previous setting, so a caller can turn reporting off and restore it afterwards.
bool SetCodecReportingEnabled(bool enabled) { return s_reportingEnabled.exchange(enabled); }

bool ReportCodecMessage(int32_t code, const char* text) {
    // Errors give false and every other code gives true, so a failing caller can simply return the
    // report. This holds even when the text is null or no callback is set.
    const bool result = code != kCodecError;
    if (!text) return result;
    CodecMessageCallback callback = nullptr;
    // Codes other than error and warning reach no callback.
    if (code == kCodecError) callback = s_errorCallback;
    else if (code == kCodecWarning) callback = s_warningCallback;
    if (callback && s_reportingEnabled) callback(text);
    return result;
}

bool ReportCodecError(const char* text) { return ReportCodecMessage(kCodecError, text); }

bool ReportCodecWarning(const char* text) { return ReportCodecMessage(kCodecWarning, text); }

// Builds a 256-entry table on each call that reverses the order of the pixels inside a byte and
// optionally inverts them, then maps every byte through it. At 4 bits 0x12 becomes 0x21. Null data
// or other depths leave the bytes untouched.
void ReversePixelsInBytes(uint8_t* data, uint64_t byteCount, uint32_t bitsPerPixel, bool invert) {
    if (!data || (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4)) return;
    uint8_t table[256];
    const uint32_t perByte = 8 / bitsPerPixel;
    const uint32_t mask = (1u << bitsPerPixel) - 1;
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t reversed = 0;
        for (uint32_t i = 0; i < perByte; ++i) {
            const uint32_t pixel = (value >> (i * bitsPerPixel)) & mask;
            reversed |= pixel << ((perByte - 1 - i) * bitsPerPixel);
        }
        table[value] = uint8_t(invert ? ~reversed : reversed);
    }
    for (uint64_t i = 0; i < byteCount; ++i) data[i] = table[data[i]];
}

}  // namespace codec

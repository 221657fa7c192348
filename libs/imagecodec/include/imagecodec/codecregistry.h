// The process-wide list of codecs, in registration order, and the questions
// answered over it: codec by extension or content, file-dialog filters,
// writable formats and pixel-format negotiation.
#pragma once

#include <cstdint>
#include <string>

#include "basalt/pixelformat.h"
#include "basalt/ptrlist.h"
#include "basalt/strings.h"
#include "imagecodec/formatcodec.h"

namespace basalt {
class IxaFile;
}

namespace codec {

// Owns its codecs. Filled on the main thread at start-up, read afterwards.
extern basalt::DynList<FormatCodec> CodecRegistry;
size_t GetCodecCount();
FormatCodec* GetCodec(size_t index);

using CodecFactory = FormatCodec* (*)();

// Calls the factory and appends the codec (also prepares the metadata
// library for worker threads on first use).
void RegisterCodec(CodecFactory factory);
// Deletes the codecs from the last to the first, then shuts down the
// metadata library's XMP support.
void UnregisterAllCodecs();

FormatCodec* FindCodecByExtension(const char* extension);
// Content detection over the non-hidden codecs; the file position is unchanged.
FormatCodec* FindCodecForFile(basalt::IxaFile* file);
FormatDecoder* CreateDecoderForFile(basalt::IxaFile* file);
FormatEncoder* CreateEncoderForExtension(const char* extension);
bool ExtensionSupportsLargeImages(const char* extension);
// Header of a file into the info; by extension when one is given, else by
// content. The file position is restored in every case.
bool ReadImageInfo(basalt::IxaFile* file, ImageInfo& info, int32_t mode, const char* extension);
// Why a header could not be read: no codec recognised the file, or the one
// that did refused it with its own reason.
struct HeaderFailure {
    bool recognised = false;
    std::string reason;
};
// As above, but the failure is handed back for the caller to report with the
// file named, instead of the codec reporting it on its own.
bool ReadImageInfo(basalt::IxaFile* file, ImageInfo& info, int32_t mode, const char* extension,
                   HeaderFailure& failure);

basalt::string BuildOpenFileFilter(const char* label);
basalt::string BuildSaveFileFilter();
// Extensions of the n-th non-hidden writable codec (the first registered
// codec's when n is out of range).
void GetWritableCodecExtensions(int32_t n, basalt::Strings& out);
int32_t FindWritableCodecIndex(const char* extension);

void EnableExtendedPixelFormats();
void SetExtendedPixelFormats(bool enabled);  // tests switch it back
bool AreExtendedPixelFormatsEnabled();
basalt::PixelFormat ChooseClosestPixelFormat(const basalt::PixelFormat* offered, int32_t count,
                                             basalt::PixelFormat wanted);

}  // namespace codec

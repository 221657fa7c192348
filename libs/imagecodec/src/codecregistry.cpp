/*
 * Keeps the process-wide list of codecs in registration order and answers lookups over it: by
 * extension, by probing file content, and by index among the writable codecs. Probing creates each
 * non-hidden codec's decoder and runs ReadHeader in signature mode with reporting off. The file
 * position is restored after each probe and again at the end, so callers find the file where they
 * left it. ReadImageInfo picks a codec by extension when one is given, else by probing, and copies
 * the header out of a decoder-owned ImageInfo on success. The filter builders join codec entries
 * into '|'-separated open and save dialog strings.
 */
#include "imagecodec/codecregistry.h"

#include "basalt/file.h"
#include "imagecodec/metadata.h"

namespace codec {

// Registration order here decides probing order, filter order and writable-codec indices.
basalt::DynList<FormatCodec> CodecRegistry;

size_t GetCodecCount() { return CodecRegistry.Count(); }

// Out-of-range indices give null.
FormatCodec* GetCodec(size_t index) { return index < CodecRegistry.Count() ? CodecRegistry.Get(index) : nullptr; }

void RegisterCodec(CodecFactory factory) {
    if (!factory) return;
    // Registration runs on the main thread at start-up, before any decoder
    // can run on a worker thread: the moment to prepare the metadata library.
    InitializeMetadataSupport();
    // The metadata set-up runs on every call that has a factory, even when the factory yields no
    // codec, which is then not added.
    if (FormatCodec* codec = factory()) CodecRegistry.Add(codec);
}

void UnregisterAllCodecs() {
    while (CodecRegistry.Count() > 0) CodecRegistry.DeleteAt(CodecRegistry.Count() - 1);
    CodecRegistry.Clear();
    ShutdownMetadataSupport();
}

FormatCodec* FindCodecByExtension(const char* extension) {
    if (!extension) return nullptr;
    // The first codec in registration order that accepts the extension wins.
    for (size_t i = 0; i < CodecRegistry.Count(); ++i)
        if (CodecRegistry.Get(i)->HasExtension(extension)) return CodecRegistry.Get(i);
    return nullptr;
}

namespace {

bool ProbeDecoder(const FormatCodec& codec, basalt::IxaFile* file) {
    FormatDecoder* decoder = codec.NewDecoder(file);
    if (!decoder) return false;
    // Nothing is reported while probing, including the clean-up.
    decoder->SetReportErrors(false);
    const int64_t position = file->Tell();
    bool found = false;
    // A decoder that throws on malformed input counts as no match, so probing moves on to the next
    // codec.
    try {
        found = decoder->ReadHeader(kHeaderSignature);
    } catch (...) {
        found = false;
    }
    // The position is restored before the decoder is closed, whatever the probe read.
    file->Seek(position, 0);
    CloseAndDeleteDecoder(&decoder);
    return found;
}

}  // namespace

FormatCodec* FindCodecForFile(basalt::IxaFile* file) {
    if (!file) return nullptr;
    const int64_t position = file->Tell();
    FormatCodec* found = nullptr;
    for (size_t i = 0; i < CodecRegistry.Count() && !found; ++i) {
        FormatCodec* codec = CodecRegistry.Get(i);
        // Hidden codecs are never probed, though FindCodecByExtension still finds them.
        if (codec->IsHidden()) continue;
        if (ProbeDecoder(*codec, file)) found = codec;
    }
    file->Seek(position, 0);
    return found;
}

FormatDecoder* CreateDecoderForFile(basalt::IxaFile* file) {
    FormatCodec* codec = FindCodecForFile(file);
    // The probing decoder is gone by now, so a fresh one is created for the caller.
    return codec ? codec->NewDecoder(file) : nullptr;
}

FormatEncoder* CreateEncoderForExtension(const char* extension) {
    FormatCodec* codec = FindCodecByExtension(extension);
    return codec ? codec->CreateEncoder() : nullptr;
}

bool ExtensionSupportsLargeImages(const char* extension) {
    // A temporary encoder is created only to ask, then deleted.
    FormatEncoder* encoder = CreateEncoderForExtension(extension);
    if (!encoder) return false;
    const bool large = encoder->SupportsLargeImages();
    DeleteEncoder(&encoder);
    return large;
}

namespace {

bool ReadHeaderInto(basalt::IxaFile* file, ImageInfo& info, int32_t mode, const char* extension,
                    HeaderFailure* failure) {
    if (!file) return false;
    const int64_t position = file->Tell();
    // A non-empty extension chooses the codec without looking at the content; a null or empty one
    // probes the file.
    FormatCodec* codec = (extension && *extension) ? FindCodecByExtension(extension) : FindCodecForFile(file);
    if (!codec) {
        file->Seek(position, 0);
        return false;
    }
    // Set once a codec is chosen, even if its header read then fails.
    if (failure) failure->recognised = true;
    FormatDecoder* decoder = codec->NewDecoder(file);
    bool ok = false;
    if (decoder) {
        // With a failure record, reasons are collected there instead of going to the callbacks.
        if (failure) decoder->SetReportErrors(false);
        // The decoder owns the info it fills.
        ImageInfo* own = new ImageInfo;
        decoder->AdoptImageInfo(own);
        try {
            ok = decoder->ReadHeader(mode);
        } catch (...) {
            ok = decoder->Report(kCodecError, kMsgUnknownError);
        }
        // info is changed only on success; on failure it keeps its old value.
        if (ok) info = *own;
        else if (failure) failure->reason = decoder->DescribeFailure();
        CloseAndDeleteDecoder(&decoder);
    } else if (failure) {
        failure->reason = kMsgUnknownImageType;
    }
    file->Seek(position, 0);
    return ok;
}

}  // namespace

bool ReadImageInfo(basalt::IxaFile* file, ImageInfo& info, int32_t mode, const char* extension) {
    return ReadHeaderInto(file, info, mode, extension, nullptr);
}

bool ReadImageInfo(basalt::IxaFile* file, ImageInfo& info, int32_t mode, const char* extension,
                   HeaderFailure& failure) {
    // Cleared first, so nothing from an earlier call remains.
    failure = HeaderFailure();
    return ReadHeaderInto(file, info, mode, extension, &failure);
}

// ---------------------------------------------------------------------------

basalt::string BuildOpenFileFilter(const char* label) {
    // Dialog entries come only from readable codecs, but patterns come from every non-hidden
    // codec.
    basalt::Strings entries;
    basalt::Strings patterns;
    for (size_t i = 0; i < CodecRegistry.Count(); ++i) {
        const FormatCodec* codec = CodecRegistry.Get(i);
        if (codec->IsHidden()) continue;
        if (codec->CanRead()) entries.Add(codec->GetFilterEntry().c_str());
        patterns.Add(codec->GetFilterPatterns().c_str());
    }
    const basalt::string patternList = patterns.Join(";");
    // The label is a format string taking the joined pattern list, giving
    // "label|patterns|entry|...|All Files (*.*)|*.*".
    basalt::string filter =
        basalt::string::Format((label && *label) ? label : "All Formats (%s)", patternList.c_str());
    filter.Append("|");
    filter.Append(patternList.c_str());
    filter.Append("|");
    filter.Append(entries.Join("|").c_str());
    // The separator is added only after entries, so no empty field appears when there are none.
    if (entries.Count() > 0) filter.Append("|");
    filter.Append("All Files (*.*)|*.*");
    return filter;
}

basalt::string BuildSaveFileFilter() {
    basalt::Strings entries;
    for (size_t i = 0; i < CodecRegistry.Count(); ++i) {
        const FormatCodec* codec = CodecRegistry.Get(i);
        if (!codec->IsHidden() && codec->CanWrite()) entries.Add(codec->GetFilterEntry().c_str());
    }
    // The save filter's entries follow the same order and selection as WritableCodec, so an
    // entry's position is its writable index.
    return entries.Join("|");
}

namespace {

// The non-hidden codecs that can write, in registration order.
FormatCodec* WritableCodec(int32_t n) {
    // Counts only eligible codecs, so a negative n never matches.
    int32_t index = 0;
    for (size_t i = 0; i < CodecRegistry.Count(); ++i) {
        FormatCodec* codec = CodecRegistry.Get(i);
        if (codec->IsHidden() || !codec->CanWrite()) continue;
        if (index++ == n) return codec;
    }
    return nullptr;
}

}  // namespace

void GetWritableCodecExtensions(int32_t n, basalt::Strings& out) {
    FormatCodec* codec = n >= 0 ? WritableCodec(n) : nullptr;
    // A negative or out-of-range n falls back to the first registered codec, even a hidden or
    // read-only one.
    if (!codec && CodecRegistry.Count() > 0) codec = CodecRegistry.Get(0);
    if (codec) codec->GetExtensionList(out);
}

// The reverse of WritableCodec: gives -1 when no writable, non-hidden codec has the extension.
int32_t FindWritableCodecIndex(const char* extension) {
    int32_t index = 0;
    for (size_t i = 0; i < CodecRegistry.Count(); ++i) {
        const FormatCodec* codec = CodecRegistry.Get(i);
        if (codec->IsHidden() || !codec->CanWrite()) continue;
        if (codec->HasExtension(extension)) return index;
        ++index;
    }
    return -1;
}

}  // namespace codec

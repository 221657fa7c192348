// Exif, IPTC and XMP data and the comment of a source file, carried in an
// ImageInfo from the decoder to the encoder of the output.
#pragma once

#include <cstdint>

namespace basalt {
class IxaFile;
}

namespace codec {

class ImageInfo;
struct MetadataStore;  // exiv2's containers; see imagecodec/exivmetadata.h

class qvMetadata {
public:
    virtual ~qvMetadata();

    virtual bool HasExif() const = 0;
    virtual bool HasIptc() const { return false; }
    virtual bool HasXmp() const { return false; }
    // Reads the file's metadata; the file position is left where it was.
    // True when Exif or IPTC data was found.
    virtual bool ReadFromFile(basalt::IxaFile* file) = 0;
    // The first Exif entry with that tag number, in any directory.
    virtual bool GetExifFloat(uint16_t tag, float& value) const = 0;
    virtual bool GetExifShort(uint16_t tag, int16_t& value) const = 0;
    virtual bool EmptyQuery() = 0;
    virtual void EmptyAction() = 0;
    // Replaces the metadata of the file at the path, the UTF-8 of its name
    // as the file systems take it (rewriting the file).
    // False when the file could not be rewritten completely (it may then be
    // cut off); an exception of the metadata library leaves it untouched.
    virtual bool WriteToFile(const char* path);
    // Rewrites resolution and pixel dimensions for the output and drops the
    // thumbnail directory.
    virtual void UpdateFromImageInfo(const ImageInfo& info) = 0;
    virtual MetadataStore* GetExifData() { return nullptr; }
    const MetadataStore* GetExifData() const { return const_cast<qvMetadata*>(this)->GetExifData(); }
};

// A new empty carrier, owned by the caller.
qvMetadata* NewMetadata();
// A new carrier with copies of the other's data; null gives an empty one.
qvMetadata* CopyMetadata(const qvMetadata* other);

// Prepares the metadata library for use from worker threads (its XMP parser);
// call once on the main thread before decoders run. Safe to call again.
void InitializeMetadataSupport();
// Shuts the XMP parser down again (at exit).
void ShutdownMetadataSupport();

}  // namespace codec

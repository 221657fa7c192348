// The exiv2-backed metadata carrier and its store, for codecs that write
// metadata into their own structures.
#pragma once

#include <exiv2/exiv2.hpp>

#include <string>

#include "imagecodec/metadata.h"

namespace codec {

struct MetadataStore {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
};

class qvExiv : public qvMetadata {
public:
    qvExiv();
    explicit qvExiv(const MetadataStore& store);
    ~qvExiv() override;

    bool HasExif() const override;
    bool HasIptc() const override;
    bool HasXmp() const override;
    bool ReadFromFile(basalt::IxaFile* file) override;
    bool GetExifFloat(uint16_t tag, float& value) const override;
    bool GetExifShort(uint16_t tag, int16_t& value) const override;
    bool EmptyQuery() override { return false; }
    void EmptyAction() override {}
    bool WriteToFile(const char* path) override;
    void UpdateFromImageInfo(const ImageInfo& info) override;
    MetadataStore* GetExifData() override { return &m_store; }

private:
    // systemPath: the name's bytes, as the system takes them.
    bool RewriteJpegHead(const char* systemPath, bool& result);

    MetadataStore m_store;
};

// The entry with that key takes the value when it exists and the key names
// the right family ("Exif." or "Xmp."); absent entries are not created.
void SetExifValueIfPresent(MetadataStore& store, const char* key, const Exiv2::Value& value);
void SetXmpValueIfPresent(MetadataStore& store, const char* key, const Exiv2::Value& value);

}  // namespace codec

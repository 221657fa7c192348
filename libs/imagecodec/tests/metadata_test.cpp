// Metadata: reading through the base library's files, copying, rewriting for
// the output and writing back into a file.
#include <csignal>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <thread>
#include <vector>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/imageinfo.h"
#include "support/test_files.h"

using namespace codec;

namespace {

// An 8 x 8 gray JPEG without metadata.
std::vector<uint8_t> PlainJpeg() {
    // Builds the JPEG in memory: jpeg_mem_dest makes libjpeg allocate the output buffer, which is
    // copied into the vector and then released with free.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so it has to follow the colour-space and component
    // settings.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[8] = {0, 32, 64, 96, 128, 160, 192, 224};
    // The same row is written eight times, giving vertical stripes of eight gray levels.
    while (cinfo.next_scanline < 8) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}

// Reads the io's whole content: it is opened, size() bytes are read and it is closed again.
std::vector<uint8_t> IoBytes(Exiv2::BasicIo& io) {
    io.open();
    std::vector<uint8_t> bytes(io.size());
    io.read(bytes.data(), long(bytes.size()));
    io.close();
    return bytes;
}

// A JPEG carrying the given store's data.
std::vector<uint8_t> JpegWith(const MetadataStore& store) {
    const std::vector<uint8_t> plain = PlainJpeg();
    // The image is opened over the plain bytes in memory; writeMetadata rewrites that in-memory
    // io, which IoBytes then reads back.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(plain.data(), long(plain.size()));
    image->setExifData(store.exif);
    image->setIptcData(store.iptc);
    image->setXmpData(store.xmp);
    // setComment fills the JPEG comment segment, read back later as the store's comment field.
    image->setComment(store.comment);
    image->writeMetadata();
    return IoBytes(image->io());
}

// Exif with IFD0 resolution, Exif sub-IFD pixel dimensions and an IFD1 thumbnail directory.
MetadataStore CameraStore(bool withDimensions = true) {
    // XResolution appears both in IFD0 and, through the thumbnail keys, in IFD1; passing false
    // leaves out the two pixel-dimension tags.
    MetadataStore store;
    store.exif["Exif.Image.Make"] = "Tarvex Test Camera";
    store.exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    store.exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    store.exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    if (withDimensions) {
        store.exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
        store.exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    }
    store.exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    store.exif["Exif.Thumbnail.Compression"] = uint16_t(6);
    store.exif["Exif.Thumbnail.XResolution"] = Exiv2::URational(72, 1);
    store.iptc["Iptc.Application2.Caption"] = "A caption";
    store.comment = "a comment";
    return store;
}

// Output description with the same resolution on both axes; callers vary only the dpi and the
// size.
ImageInfo OutputInfo(double dpi, int32_t width = 1200, int32_t height = 900) {
    ImageInfo info;
    info.Set(width, height, basalt::PixelFormat(19), dpi, dpi);
    return info;
}

const Exiv2::Exifdatum* FindExif(const MetadataStore& store, const char* key) {
    // Returns null instead of end() when the key is absent, so callers can test the result or
    // dereference it directly.
    auto it = store.exif.findKey(Exiv2::ExifKey(key));
    return it == store.exif.end() ? nullptr : &*it;
}

class MetadataTest : public ::testing::Test {
protected:
    // Metadata support is initialised once for the whole suite, before its first test runs.
    static void SetUpTestSuite() { InitializeMetadataSupport(); }
};

}  // namespace

TEST_F(MetadataTest, ReadsFromEveryKindOfFileAndKeepsThePosition) {
    const std::vector<uint8_t> jpeg = JpegWith(CameraStore());
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/camera.jpg";
    testfiles::WriteFileBytes(path, jpeg);
    basalt::FileSys* fs = basalt::wxIxaFileSys::New();

    struct Source { const char* name; basalt::IxaFile* file; };
    basalt::IxaFile* disk = fs->OpenRead(path.c_str());
    ASSERT_NE(disk, nullptr);
    // A second open of the same path, wrapped in a buffered view, so each source is a distinct
    // file object.
    basalt::IxaFile* buffered = fs->OpenRead(path.c_str())->BufferedView();
    const Source sources[] = {{"memory", testfiles::MemoryFile(jpeg)}, {"disk", disk}, {"buffered", buffered}};
    for (const Source& s : sources) {
        // The reader must put the position back where it found it, so a nonzero start position is
        // used.
        s.file->Seek(11, 0);
        qvExiv metadata;
        EXPECT_TRUE(metadata.ReadFromFile(s.file)) << s.name;
        EXPECT_EQ(s.file->Tell(), 11) << s.name;
        EXPECT_TRUE(metadata.HasExif());
        EXPECT_TRUE(metadata.HasIptc());
        EXPECT_FALSE(metadata.HasXmp());
        EXPECT_EQ(metadata.GetExifData()->comment, "a comment");
        float exposure = 0;
        // 0x829A is the Exif ExposureTime tag, stored as 1/125 by CameraStore.
        EXPECT_TRUE(metadata.GetExifFloat(0x829A, exposure));
        EXPECT_FLOAT_EQ(exposure, 1.0f / 125);
        s.file->Close();
    }
    basalt::DeleteFileSys(fs);
    testfiles::RemoveTree(dir);
}

TEST_F(MetadataTest, TiffMetadataIsReadThroughAMappingThatIsGivenBack) {
    // exiv2 reads TIFF structures through a mapping of the whole file.
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/camera.tif";
    // libtiff writes a one-row, 4-pixel, 8-bit gray TIFF to which exiv2 then adds the camera Exif.
    TIFF* writer = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(writer, nullptr);
    TIFFSetField(writer, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(writer, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(writer, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(writer, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(writer, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(writer, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint8_t row[4] = {0, 80, 160, 240};
    TIFFWriteScanline(writer, row, 0, 0);
    TIFFClose(writer);
    {
        Exiv2::Image::AutoPtr tiff = Exiv2::ImageFactory::open(path);
        tiff->readMetadata();
        MetadataStore store = CameraStore();
        // Each datum is assigned into the data read from the file instead of replacing it
        // wholesale, so the tags libtiff wrote stay.
        for (const Exiv2::Exifdatum& datum : store.exif) tiff->exifData()[datum.key()] = datum.value();
        tiff->writeMetadata();
    }
    const std::vector<uint8_t> bytes = testfiles::ReadFileBytes(path);
    basalt::FileSys* fs = basalt::wxIxaFileSys::New();
    struct Source { const char* name; basalt::IxaFile* file; };
    const Source sources[] = {{"memory", testfiles::MemoryFile(bytes)},
                              {"disk", fs->OpenRead(path.c_str())},
                              {"buffered", fs->OpenRead(path.c_str())->BufferedView()}};
    for (const Source& s : sources) {
        ASSERT_NE(s.file, nullptr) << s.name;
        void* callersMapping = s.file->Map();  // the caller's own mapping survives the read
        ASSERT_NE(callersMapping, nullptr) << s.name;
        s.file->Seek(3, 0);
        qvExiv metadata;
        EXPECT_TRUE(metadata.ReadFromFile(s.file)) << s.name;
        EXPECT_TRUE(metadata.HasExif()) << s.name;
        // The map count is back to the caller's single mapping, so any mapping the reader makes is
        // released before it returns.
        EXPECT_EQ(s.file->GetMapCount(), 1) << s.name;
        EXPECT_EQ(s.file->Tell(), 3) << s.name;
        // The caller's mapping still shows the file's exact bytes after the read.
        EXPECT_EQ(0, std::memcmp(callersMapping, bytes.data(), bytes.size())) << s.name;
        s.file->Unmap();
        s.file->Close();
    }
    basalt::DeleteFileSys(fs);
    testfiles::RemoveTree(dir);
}

TEST_F(MetadataTest, FilesWithoutExifOrIptcGiveNoMetadata) {
    MetadataStore xmpOnly;
    xmpOnly.xmp["Xmp.dc.title"] = "only xmp";
    std::vector<uint8_t> truncated = JpegWith(CameraStore());
    // Sixty bytes keep the start of the JPEG but cut off the metadata.
    truncated.resize(60);
    std::vector<uint8_t> corrupt = JpegWith(CameraStore());
    // Flips bits in every seventh byte from offset 30 up to 400, near the start of the file.
    for (size_t i = 30; i < corrupt.size() && i < 400; i += 7) corrupt[i] ^= 0x5A;
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // No metadata at all, XMP alone, bytes that are no image, an empty file and a truncated one
    // all count as having no metadata.
    const Case cases[] = {
        {"plain", PlainJpeg()}, {"xmp only", JpegWith(xmpOnly)}, {"not an image", std::vector<uint8_t>(100, 0x42)},
        {"empty", {}}, {"truncated", truncated},
    };
    for (const Case& c : cases) {
        basalt::IxaFile* file = testfiles::MemoryFile(c.bytes);
        qvExiv metadata;
        EXPECT_FALSE(metadata.ReadFromFile(file)) << c.name;
        // Even a failed read leaves the position at 0.
        EXPECT_EQ(file->Tell(), 0) << c.name;
        basalt::CloseIxaFile(file);
    }
    // Damaged metadata may or may not be partly readable; it never crashes.
    basalt::IxaFile* file = testfiles::MemoryFile(corrupt);
    qvExiv metadata;
    // The result is not checked; the test only requires that the call returns and restores the
    // position.
    metadata.ReadFromFile(file);
    EXPECT_EQ(file->Tell(), 0);
    basalt::CloseIxaFile(file);
}

TEST_F(MetadataTest, ExifShortFindsTheFirstEntryWithTheTag) {
    qvExiv metadata(CameraStore());
    int16_t unit = 0;
    EXPECT_TRUE(metadata.GetExifShort(296, unit));  // ResolutionUnit of IFD0
    EXPECT_EQ(unit, 2);
    float resolution = 0;
    EXPECT_TRUE(metadata.GetExifFloat(282, resolution));  // IFD0 comes before IFD1
    EXPECT_FLOAT_EQ(resolution, 72);
    EXPECT_FALSE(metadata.GetExifShort(0x1234, unit));
    EXPECT_FALSE(metadata.GetExifFloat(0x1234, resolution));
    // Truncated to 16 bits.
    MetadataStore wide;
    wide.exif["Exif.Image.ImageWidth"] = uint32_t(70000);
    // 70000 is 0x11170; keeping the low 16 bits gives 0x1170, which is 4464.
    EXPECT_TRUE(qvExiv(wide).GetExifShort(256, unit));
    EXPECT_EQ(unit, int16_t(70000 & 0xFFFF));
}

TEST_F(MetadataTest, OutputResolutionIsWrittenAsTenThousandths) {
    struct Case { double dpi; uint32_t numerator; };
    // The numerator is dpi times 10000 over 10000: 300 gives 3000000 and 254.5 gives 2545000; a
    // negative dpi clamps to 0 and 1e12 clamps to 4294967295, the largest unsigned 32-bit value.
    for (Case c : {Case{300, 3000000}, Case{254.5, 2545000}, Case{72, 720000}, Case{-5, 0}, Case{1e12, 4294967295u}}) {
        qvExiv metadata(CameraStore());
        metadata.UpdateFromImageInfo(OutputInfo(c.dpi));
        const MetadataStore& store = *metadata.GetExifData();
        for (const char* key : {"Exif.Image.XResolution", "Exif.Image.YResolution"}) {
            const Exiv2::Exifdatum* datum = FindExif(store, key);
            ASSERT_NE(datum, nullptr);
            EXPECT_EQ(datum->typeId(), Exiv2::unsignedRational);
            // toRational gives a signed pair, so the expected numerator is cast to int32 here and
            // the stored value is cast back to uint32 on the next line; for the clamped maximum
            // the signed form is -1.
            EXPECT_EQ(datum->toRational(0).first, int32_t(c.numerator)) << c.dpi;
            EXPECT_EQ(uint32_t(datum->value().toRational(0).first), c.numerator);
            EXPECT_EQ(datum->toRational(0).second, 10000);
        }
        const Exiv2::Exifdatum* unit = FindExif(store, "Exif.Image.ResolutionUnit");
        ASSERT_NE(unit, nullptr);
        // The unit is written as an unsigned short 2, the Exif code for inches.
        EXPECT_EQ(unit->typeId(), Exiv2::unsignedShort);
        EXPECT_EQ(unit->toLong(0), 2);
    }
}

TEST_F(MetadataTest, DimensionsAndXmpAreRewrittenOnlyWhenPresent) {
    MetadataStore withAll = CameraStore(true);
    // XMP resolution and width exist but there is no XMP YResolution, so only the first two can be
    // rewritten.
    withAll.xmp["Xmp.tiff.XResolution"] = "72/1";
    withAll.xmp["Xmp.exif.PixelXDimension"] = "4000";
    qvExiv full(withAll);
    full.UpdateFromImageInfo(OutputInfo(300, 1200, 900));
    const MetadataStore& store = *full.GetExifData();
    const Exiv2::Exifdatum* width = FindExif(store, "Exif.Photo.PixelXDimension");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->toLong(0), 1200);
    // The new width is stored as an unsigned 32-bit value.
    EXPECT_EQ(width->typeId(), Exiv2::unsignedLong);
    EXPECT_EQ(FindExif(store, "Exif.Photo.PixelYDimension")->toLong(0), 900);
    // The XMP resolution is rewritten as text in the same ten-thousandths form as the Exif
    // rational.
    EXPECT_EQ(store.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.XResolution"))->toString(), "3000000/10000");
    EXPECT_EQ(store.xmp.findKey(Exiv2::XmpKey("Xmp.exif.PixelXDimension"))->toString(), "1200");
    EXPECT_TRUE(store.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.YResolution")) == store.xmp.end());

    // Without dimension tags or XMP nothing is added: the dimensions stay absent and the XMP stays
    // empty.
    qvExiv bare(CameraStore(false));
    bare.UpdateFromImageInfo(OutputInfo(300));
    EXPECT_EQ(FindExif(*bare.GetExifData(), "Exif.Photo.PixelXDimension"), nullptr);
    EXPECT_TRUE(bare.GetExifData()->xmp.empty());

    // Keys of the wrong family are ignored.
    SetExifValueIfPresent(*bare.GetExifData(), "Xmp.tiff.XResolution", Exiv2::XmpTextValue("1"));
    SetXmpValueIfPresent(*bare.GetExifData(), "Exif.Image.XResolution", Exiv2::XmpTextValue("1"));
    EXPECT_EQ(FindExif(*bare.GetExifData(), "Exif.Image.XResolution")->toRational(0).first, 3000000);
}

TEST_F(MetadataTest, ThumbnailDirectoryIsRemoved) {
    qvExiv metadata(CameraStore());
    ASSERT_NE(FindExif(*metadata.GetExifData(), "Exif.Thumbnail.Compression"), nullptr);
    // Removal happens inside UpdateFromImageInfo, and the rest of IFD0 survives it.
    metadata.UpdateFromImageInfo(OutputInfo(96));
    for (const Exiv2::Exifdatum& datum : metadata.GetExifData()->exif) EXPECT_NE(datum.groupName(), "Thumbnail");
    EXPECT_NE(FindExif(*metadata.GetExifData(), "Exif.Image.Make"), nullptr);
}

TEST_F(MetadataTest, WriteToFileRoundTrip) {
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/out.jpg";
    testfiles::WriteFileBytes(path, PlainJpeg());
    MetadataStore store = CameraStore();
    store.xmp["Xmp.dc.title"] = "round trip";
    qvExiv source(store);
    source.UpdateFromImageInfo(OutputInfo(300));
    // WriteToFile rewrites the existing JPEG on disk; the result is then read back through a
    // memory file.
    EXPECT_TRUE(source.WriteToFile(path.c_str()));

    const std::vector<uint8_t> written = testfiles::ReadFileBytes(path);
    basalt::IxaFile* file = testfiles::MemoryFile(written);
    qvExiv back;
    ASSERT_TRUE(back.ReadFromFile(file));
    basalt::CloseIxaFile(file);
    EXPECT_TRUE(back.HasXmp());
    EXPECT_EQ(back.GetExifData()->comment, "a comment");
    const Exiv2::Exifdatum* unit = FindExif(*back.GetExifData(), "Exif.Image.ResolutionUnit");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->typeId(), Exiv2::unsignedShort);
    EXPECT_EQ(FindExif(*back.GetExifData(), "Exif.Image.XResolution")->toRational(0).first, 3000000);
    // The thumbnail directory removed before writing does not come back.
    EXPECT_EQ(FindExif(*back.GetExifData(), "Exif.Thumbnail.Compression"), nullptr);
    EXPECT_EQ(back.GetExifData()->iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption"))->toString(), "A caption");

    // A path that is not an image lets the library's error through.
    const std::string text = dir + "/note.txt";
    testfiles::WriteFileBytes(text, {'h', 'i'});
    // The exception from the metadata library is not caught by WriteToFile.
    EXPECT_ANY_THROW(source.WriteToFile(text.c_str()));
    testfiles::RemoveTree(dir);
}

// A gray JPEG of noise, side x side: image data of about side^2 bytes, more
// than one chunk of the in-place rewrite when side is over 1024.
std::vector<uint8_t> NoisyJpeg(int side) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // Quality 98 on noise keeps the data close to one byte per pixel, so the size follows side
    // squared.
    jpeg_set_quality(&cinfo, 98, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(side));
    // A fixed-seed linear congruential generator gives the same bytes every run; the top 8 bits of
    // each state become a sample.
    uint32_t state = 12345;
    while (cinfo.next_scanline < cinfo.image_height) {
        for (unsigned char& v : row) {
            state = state * 1664525u + 1013904223u;
            v = (unsigned char)(state >> 24);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    free(buffer);
    return bytes;
}

// The file as the metadata library rewrites it whole, in memory.
std::vector<uint8_t> WholeRewrite(const std::vector<uint8_t>& file, const MetadataStore& store) {
    // Reading first keeps the file's existing segments as the starting point before the store
    // replaces the metadata.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    image->setExifData(store.exif);
    image->setIptcData(store.iptc);
    image->setXmpData(store.xmp);
    image->setComment(store.comment);
    image->writeMetadata();
    return IoBytes(image->io());
}

// Only the segments before the image data are rewritten, and the image data
// moves in place by the difference; the file comes out as the library would
// have written it whole, whether the metadata grows, shrinks or keeps its size.
TEST_F(MetadataTest, ALargeJpegIsRewrittenAsTheLibraryWouldWriteItWhole) {
    MetadataStore big = CameraStore();
    // Segments beyond the first 64 KiB read.
    big.xmp["Xmp.dc.title"] = std::string(40000, 'x');
    big.comment = std::string(40000, 'c');
    MetadataStore small;
    small.comment = "short";
    const std::vector<uint8_t> noisy = NoisyJpeg(1536);
    // 1536 x 1536 is 2359296 samples, and the file must pass 2 MiB (1 << 21 = 2097152), so the
    // image data spans several rewrite chunks.
    ASSERT_GT(noisy.size(), size_t(1) << 21);
    // A file already carrying the big metadata, the input for the shrinking and same-size cases.
    const std::vector<uint8_t> noisyWithBig = WholeRewrite(noisy, big);
    // Each case pairs an input file with the metadata to write into it; the last one starts from
    // the small plain JPEG.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const MetadataStore* store;
    } cases[] = {
        {"grows", noisy, &big},
        {"shrinks", noisyWithBig, &small},
        {"same metadata", noisyWithBig, &big},
        {"small file grows", PlainJpeg(), &big},
    };
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/out.jpg";
    for (const auto& c : cases) {
        testfiles::WriteFileBytes(path, c.file);
        qvExiv metadata(*c.store);
        EXPECT_TRUE(metadata.WriteToFile(path.c_str())) << c.name;
        // The expected bytes come from the library's whole rewrite of the same input, so the two
        // ways of writing must agree byte for byte.
        const std::vector<uint8_t> expected = WholeRewrite(c.file, *c.store);
        const std::vector<uint8_t> written = testfiles::ReadFileBytes(path);
        EXPECT_EQ(written.size(), expected.size()) << c.name;
        EXPECT_TRUE(written == expected) << c.name;
    }
    testfiles::RemoveTree(dir);
}

// The metadata library itself does not report a rewrite that the disk cut
// short; the writer must, so that a cut-off file never passes as complete.
TEST_F(MetadataTest, ARewriteCutShortByTheDiskIsReported) {
    const std::string dir = testfiles::MakeTempDir();
    const std::string path = dir + "/out.jpg";
    const std::vector<uint8_t> plain = PlainJpeg();
    testfiles::WriteFileBytes(path, plain);
    MetadataStore store = CameraStore();
    store.xmp["Xmp.dc.title"] = std::string(4000, 'x');
    qvExiv source(store);

    struct rlimit old;
    // The old limit is saved so it can be restored right after the write.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, writing past the size limit fails with an error instead of ending the
    // process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    limited.rlim_cur = plain.size() + 100;  // far less than the metadata needs
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = source.WriteToFile(path.c_str());
    // Limit and handler are restored before any check, so a failed expectation leaves neither
    // behind for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    testfiles::RemoveTree(dir);
}

TEST_F(MetadataTest, CopiesAreIndependent) {
    // A null source still yields an empty object, not null.
    qvMetadata* empty = CopyMetadata(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->HasExif());
    delete empty;

    qvExiv original(CameraStore());
    qvMetadata* copy = CopyMetadata(&original);
    // Changing the copy must leave the original's resolution at 72 while the copy reads 600.
    copy->UpdateFromImageInfo(OutputInfo(600));
    float resolution = 0;
    original.GetExifFloat(282, resolution);
    EXPECT_FLOAT_EQ(resolution, 72);
    copy->GetExifFloat(282, resolution);
    EXPECT_FLOAT_EQ(resolution, 600);
    EXPECT_TRUE(copy->HasIptc());
    // The copy answers queries with data, so EmptyQuery is false.
    EXPECT_FALSE(copy->EmptyQuery());
    delete copy;
}

TEST_F(MetadataTest, ReadsConcurrentlyOnWorkerThreads) {
    MetadataStore store = CameraStore();
    store.xmp["Xmp.dc.title"] = "threads";
    store.xmp["Xmp.tiff.XResolution"] = "72/1";
    const std::vector<uint8_t> jpeg = JpegWith(store);
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no counter is written by two threads.
    std::vector<int> found(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value so each thread keeps its own index.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Every iteration uses its own memory file and reader; only the source bytes are
                // shared, and they are only read.
                basalt::IxaFile* file = testfiles::MemoryFile(jpeg);
                qvExiv metadata;
                if (metadata.ReadFromFile(file) && metadata.HasXmp()) {
                    metadata.UpdateFromImageInfo(OutputInfo(300));
                    ++found[t];
                }
                basalt::CloseIxaFile(file);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int count : found) EXPECT_EQ(count, 25);
}

TEST_F(MetadataTest, RealCameraFileWhenInstalled) {
    const char* path = "/usr/share/doc/jmagick6-docs/examples/img_iptc6376_icc560.jpg";
    // A missing file fails the test instead of skipping it.
    if (!std::filesystem::exists(path)) FAIL() << "jmagick6-docs not installed (scripts/install-deps.sh --tests installs it)";
    basalt::FileSys* fs = basalt::wxIxaFileSys::New();
    basalt::IxaFile* file = fs->OpenRead(path);
    ASSERT_NE(file, nullptr);
    qvExiv metadata;
    EXPECT_TRUE(metadata.ReadFromFile(file));
    EXPECT_TRUE(metadata.HasIptc());
    basalt::CloseIxaFile(file);
    basalt::DeleteFileSys(fs);
}

TEST_F(MetadataTest, BrokenAndOddFilesNeverCrashTheReader) {
    // Every JPEG and TIFF file of the installed test-data packages, including
    // the deliberately broken ones, read through a buffered disk file. (The
    // decoders ask for metadata of JPEG and TIFF content only; exiv2 0.27's
    // own RIFF reader loops for ever on one of the broken files.)
    const char* roots[] = {"/usr/libexec/installed-tests/gdk-pixbuf", "/usr/share/go-1.19/src/image",
                           "/usr/share/doc/jmagick6-docs/examples"};
    basalt::FileSys* fs = basalt::wxIxaFileSys::New();
    int files = 0;
    for (const char* root : roots) {
        std::error_code error;
        // The error_code overloads keep a missing or unreadable root from throwing; such roots are
        // skipped.
        if (!std::filesystem::exists(root, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            if (!entry.is_regular_file()) continue;
            const std::vector<uint8_t> head = testfiles::ReadFileBytes(entry.path().string());
            // A JPEG starts FF D8 FF; a TIFF starts with "II" and 42 little-endian or "MM" and 42
            // big-endian.
            const bool jpeg = head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
            const bool tiff = head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                                                   (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
            if (!jpeg && !tiff) continue;
            basalt::IxaFile* disk = fs->OpenRead(entry.path().c_str());
            if (!disk) continue;
            // Each file is read through a buffered view of the disk file.
            basalt::IxaFile* file = disk->BufferedView();
            qvExiv metadata;
            metadata.ReadFromFile(file);
            // The position must be back at 0 whatever the reader made of the file.
            EXPECT_EQ(file->Tell(), 0) << entry.path();
            file->Close();
            ++files;
        }
    }
    basalt::DeleteFileSys(fs);
    // A run that read no file would prove nothing, so it fails.
    if (files == 0) FAIL() << "no test-data packages installed (scripts/install-deps.sh --tests installs it)";
    std::cout << files << " JPEG and TIFF files read\n";
}

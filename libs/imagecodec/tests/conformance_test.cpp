// Every file format through the same trials, one row a format: what the
// codec says of itself, written then read back, cut short, written onto a
// disk that fills up, and with its header broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "basalt/file.h"
#include "basalt/filesys.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/outputfile.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/savesettings.h"
#include "imagecodec/tgacodec.h"
#include "imagecodec/tiffcodec.h"
#include "support/codec_roundtrip.h"
#include "support/fake_codec.h"
#include "support/gif_builder.h"
#include "support/rgb_profile.h"
#include "support/signature_probe.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using roundtrip::Bytes;

namespace {

// A layout the encoder takes and the one the decoder hands out for it.
struct Layout {
    PixelFormat written;
    PixelFormat read;
    int tolerance = 0;           // the largest difference of a sample; 0: exact
    bool opaquePadding = false;  // the fourth byte of each pixel reads back as 255
};

// A layout that reads back as itself, exactly.
Layout Same(PixelFormat format) { return {format, format}; }
Layout Same(int format) { return Same(PixelFormat(format)); }

// A save onto a disk that takes `capacity` bytes; with retry the disk-full
// callback asks for another try, and the disk has room again.
struct FullDisk {
    PixelFormat format;
    int32_t width, height;
    uint64_t capacity;
    bool retry;
};

// A file made of the first `keep` bytes of a good one, with bytes laid
// over it at the offsets.
struct HeaderDamage {
    const char* what;
    size_t keep;
    std::vector<std::pair<size_t, Bytes>> overlays;
    const char* message;  // the one error the refusal gives
};

constexpr size_t kWhole = SIZE_MAX;

enum class CutReads {
    kPartial,         // opens, marked partial: rows before the cut right, the others zero, one error
    kWarning,         // opens and reads to the end; the damage is told once, as a warning
    kRefused,         // refused with one error: the cut leaves nothing to read
};

// Known broken files and good ones (whose cut copies are tried too): the
// files of a folder with one of the suffixes.
struct Corpus {
    std::string folder;
    std::vector<std::string> suffixes;
};

const std::string kPixbufTests = "/usr/libexec/installed-tests/gdk-pixbuf";
const std::string kGoImages = "/usr/share/go-1.19/src/image";

// The gdk-pixbuf test files of the suffixes: failing, good, and randomly damaged.
std::vector<Corpus> PixbufCorpus(const std::vector<std::string>& suffixes) {
    return {{kPixbufTests + "/test-images/fail", suffixes},
            {kPixbufTests, suffixes},
            {kPixbufTests + "/test-images/randomly-modified", suffixes}};
}

std::vector<Corpus> operator+(std::vector<Corpus> a, const std::vector<Corpus>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file of the format and the rows it holds, for a format without an encoder.
struct Sample {
    Bytes file;
    std::vector<Bytes> rows;  // in the file's own pixel format
};

struct FormatRow {
    const char* format;
    CodecFactory create;
    // What the codec says of itself.
    const char* name;
    const char* extensions;
    uint32_t typeCode;
    std::vector<PixelFormat> encoderFormats = {};  // empty: read only
    bool bottomUp = false;
    bool largeImages = false;
    bool queryB = false;
    bool storesProfiles = false;  // colour profiles travel in the file
    // Written then read, at every width and resolution.
    std::vector<Layout> layouts = {};
    std::vector<int32_t> widths = {1, 2, 3, 4, 5, 37};
    int32_t height = 23;
    double resolutionTolerance = -1;  // below 0: not compared
    Sample (*sample)() = nullptr;     // read only: a file built for the test
    // Cut short inside the pixels, at tenths of the file's length.
    std::vector<int> cutTenths = {5, 6, 8, 9};
    CutReads cutReads = CutReads::kPartial;
    const char* cutMessage = nullptr;  // the one error of a partial or refused file
    // A full disk.
    const char* writeError = nullptr;  // what the failed save says
    bool writeErrorExact = true;       // else the message contains it
    bool rowsFail = true;              // the full disk shows while rows are written, not only at the end
    std::vector<FullDisk> fullDisk = {};
    // Broken headers.
    std::vector<HeaderDamage> headerDamage = {};
    // Known broken files.
    std::vector<Corpus> corpus = {};
};

Sample GifSample() {
    giffile::GifBuilder gif;
    giffile::Frame frame;
    frame.width = 40;
    frame.height = 30;
    frame.indices = giffile::Indices(1200, 5, 256);
    gif.frames.push_back(frame);
    return {gif.Build(), giffile::ExpectedRows(frame.indices, 40, gif.globalColours)};
}

const PixelFormat kCmyk8 = basalt::PixelFormatCmyk8;
const PixelFormat kCmyk16 = basalt::PixelFormatCmyk16;

const std::vector<FormatRow>& Formats() {
    static const std::vector<FormatRow> rows = {
        {.format = "JPEG",
         .create = CreateJpgCodec,
         .name = "JPEG - JFIF Compliant",
         .extensions = "jpg;jpeg;jpe;jfif;jif",
         .typeCode = MakeTypeCode('J', 'P', 'E', 'G'),
         .encoderFormats = {PixelFormat(10), PixelFormat(19), kCmyk8, PixelFormat(23)},
         .storesProfiles = true,
         // Quality 100: smooth pictures come back closely. R, G, B reads as B, G, R.
         .layouts = {{PixelFormat(19), PixelFormat(20), 6},
                     {PixelFormat(10), PixelFormat(10), 2},
                     {kCmyk8, kCmyk8, 6},
                     {PixelFormat(23), kCmyk8, 6}},
         .widths = {64},
         .height = 48,
         // Resolution goes into JFIF for gray and RGB, into the metadata for
         // CMYK: the JPEG tests cover it.
         .cutReads = CutReads::kWarning,
         .writeError = "write",
         .writeErrorExact = false,
         .fullDisk = {{PixelFormat(19), 200, 200, 0, false},
                      {PixelFormat(19), 200, 200, 5000, false},
                      {PixelFormat(19), 200, 200, 5000, true}},
         .headerDamage = {{"not a JPEG", kWhole, {{0, {0x89, 'P', 'N', 'G'}}},
                           "Not a JPEG file: starts with 0x89 0x50"},
                          {"empty", 0, {}, "File truncated"},
                          {"cut before the frame header", 20, {}, "File truncated"},
                          {"cut among the tables", 100, {}, "File truncated"},
                          {"cut inside the header", 300, {}, "File truncated"}},
         .corpus = PixbufCorpus({".jpg", ".jpeg"}) + std::vector<Corpus>{{kGoImages + "/testdata", {".jpeg"}}}},
        {.format = "PNG",
         .create = CreatePngCodec,
         .name = "PNG - Portable Network Graphics",
         .extensions = "png;ping",
         .typeCode = MakeTypeCode('P', 'N', 'G', 'f'),
         .encoderFormats = {PixelFormat(10), PixelFormat(11), PixelFormat(12), PixelFormat(13), PixelFormat(19),
                            PixelFormat(20), PixelFormat(22), PixelFormat(25), PixelFormat(27)},
         .largeImages = true,
         .storesProfiles = true,
         .layouts = {Same(10), Same(11), Same(12), Same(13), {PixelFormat(19), PixelFormat(20)}, Same(20), Same(22),
                     Same(25), Same(27)},
         .resolutionTolerance = 0.02,  // pixels per metre
         .cutMessage = "Read Error",
         .writeError = "File write error (disk full?)",
         .fullDisk = {{PixelFormat(22), 100, 100, 0, false},
                      {PixelFormat(22), 100, 100, 300, false},
                      {PixelFormat(22), 100, 100, 300, true}},
         .headerDamage = {{"empty", 0, {}, "File truncated"},
                          {"line endings converted", kWhole, {{4, {0x0A}}}, "Unknown header"},
                          {"cut inside the header", 20, {}, "Read Error"},
                          {"header checksum wrong", kWhole, {{16, {0, 0, 0, 0}}}, "IHDR: CRC error"}},
         .corpus = PixbufCorpus({".png"}) + std::vector<Corpus>{{kGoImages + "/png/testdata", {".png"}},
                                                                {kGoImages + "/png/testdata/pngsuite", {".png"}}}},
        {.format = "TIFF",
         .create = CreateTifCodec,
         .name = "TIFF - Tagged Image File Format",
         .extensions = "tif;tiff",
         .typeCode = MakeTypeCode('T', 'I', 'F', 'F'),
         .encoderFormats = {PixelFormat(10), PixelFormat(19), PixelFormat(22), kCmyk8, PixelFormat(23),
                            PixelFormat(11), PixelFormat(24), PixelFormat(27), kCmyk16, PixelFormat(28),
                            PixelFormatLab8, PixelFormatLab16},
         .largeImages = true,
         .storesProfiles = true,
         .layouts = {Same(10), Same(19), Same(22), Same(11), Same(27), Same(kCmyk8), {PixelFormat(23), kCmyk8}},
         .resolutionTolerance = 1e-6,
         // The encoder writes the directory after the pixels: no cut leaves
         // a file to read partially.
         .cutReads = CutReads::kRefused,
         .cutMessage = "File truncated",
         .writeError = "writ",
         .writeErrorExact = false,
         // Strips are written out as they fill and at the end.
         .rowsFail = false,
         .fullDisk = {{PixelFormat(19), 50, 30, 0, false},
                      {PixelFormat(19), 50, 30, 200, false},
                      {PixelFormat(19), 50, 30, 4000, false}},
         .headerDamage = {{"empty", 0, {}, "File truncated"},
                          {"not a TIFF", kWhole, {{0, {'I', 'M'}}}, "Unknown header"},
                          {"cut inside the header", 3, {}, "File truncated"}},
         .corpus = PixbufCorpus({".tif", ".tiff"})},
        {.format = "TGA",
         .create = CreateTgaCodec,
         .name = "TGA - Truevision Targa",
         .extensions = "tga;targa;tpic;vda;icb;vst",
         .typeCode = MakeTypeCode('T', 'P', 'I', 'C'),
         .encoderFormats = {PixelFormat(10), PixelFormat(20), PixelFormat(21), PixelFormat(22)},
         // Format 21 is written as 32-bit pixels without alpha bits.
         .layouts = {Same(10), Same(20), Same(22), {PixelFormat(21), PixelFormat(21), 0, true}},
         .cutMessage = "File truncated",
         .writeError = "File write error",
         // Full during the header, and at the second row.
         .fullDisk = {{PixelFormat(20), 4, 3, 5, false}, {PixelFormat(20), 4, 3, 18 + 12 + 4, false}},
         .headerDamage = {{"empty", 0, {}, "File truncated"},
                          {"cut inside the header", 10, {}, "File truncated"},
                          {"zero width", kWhole, {{12, {0, 0}}}, "Unknown header"}},
         .corpus = PixbufCorpus({".tga"}) + std::vector<Corpus>{{kPixbufTests + "/test-images/reftests/tga", {".tga"}}}},
        {.format = "GIF",
         .create = CreateGifCodec,
         .name = "GIF - Graphics Interchange Format",
         .extensions = "gif",
         .typeCode = MakeTypeCode('G', 'I', 'F', 'f'),
         .queryB = true,
         .sample = GifSample,
         .cutMessage = "File truncated",
         // Screen and image of 65535 x 65535 pixels.
         .headerDamage = {{"empty", 0, {}, "File truncated"},
                          {"cut inside the signature", 2, {}, "File truncated"},
                          {"not a GIF", kWhole, {{0, {'G', 'I', 'X'}}}, "Unknown header"},
                          {"too large to hold", kWhole,
                           {{6, {0xFF, 0xFF, 0xFF, 0xFF}}, {13 + 768 + 5, {0xFF, 0xFF, 0xFF, 0xFF}}},
                           "Image is too large (65535 x 65535 pixels)"}},
         .corpus = PixbufCorpus({".gif"}) + std::vector<Corpus>{{kPixbufTests + "/test-images/gif-test-suite", {".gif"}},
                                                                {kGoImages + "/testdata", {".gif"}}}},
        {.format = "BMP",
         .create = CreateBmpCodec,
         .name = "BMP - Windows Bitmap",
         .extensions = "bmp;dib",
         .typeCode = 0x424D5020u,
         .encoderFormats = {PixelFormat(10), PixelFormat(20), PixelFormat(21), PixelFormat(22)},
         .bottomUp = true,
         .largeImages = true,
         .queryB = true,
         // Format 21 is written as 32-bit pixels without masks; format 22
         // keeps its alpha through the masks.
         .layouts = {Same(10), Same(20), Same(22), {PixelFormat(21), PixelFormat(21), 0, true}},
         .resolutionTolerance = 0,
         .cutMessage = "File truncated",
         .writeError = "File write error",
         // Full during the header, during the gray palette, during a row's
         // pixels and during a row's padding.
         .fullDisk = {{PixelFormat(20), 3, 3, 20, false},
                      {PixelFormat(10), 3, 3, 600, false},
                      {PixelFormat(20), 3, 3, 54 + 12 + 5, false},
                      {PixelFormat(20), 3, 3, 54 + 12 + 10, false}},
         .headerDamage = {{"empty", 0, {}, "File truncated"},
                          {"bad signature", kWhole, {{1, {'A'}}}, "Unknown header"},
                          {"cut in the info header", 40, {}, "File truncated"},
                          {"zero width", kWhole, {{18, {0, 0, 0, 0}}}, "Unknown image type"}},
         .corpus = PixbufCorpus({".bmp"})},
    };
    return rows;
}

std::vector<FormatRow> WritableFormats() {
    std::vector<FormatRow> writable;
    for (const FormatRow& row : Formats())
        if (!row.encoderFormats.empty()) writable.push_back(row);
    return writable;
}

int MaxDifference(const Bytes& a, const Bytes& b) {
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// The rows as the decoder hands them out for the layout.
std::vector<Bytes> AsRead(std::vector<Bytes> rows, const Layout& layout) {
    for (Bytes& row : rows) {
        if (layout.written.Is(19) && layout.read.Is(20))
            for (size_t i = 0; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
        if (layout.opaquePadding)
            for (size_t i = 3; i < row.size(); i += 4) row[i] = 255;
    }
    return rows;
}

// Hands the rows to the encoder in the order it asks for (the last row first
// for a bottom-up encoder), as the engine does.
bool WriteRows(FormatEncoder& encoder, const ImageInfo& info, const std::vector<Bytes>& rows) {
    const int32_t height = info.GetHeight();
    for (int32_t n = 0; n < height; ++n) {
        Bytes copy = rows[size_t(encoder.IsBottomUp() ? height - 1 - n : n)];
        ScanLine line(info.GetWidth(), info.GetPixelFormat(), copy.data());
        if (!encoder.WriteNextLine(line)) return false;
    }
    return true;
}

Bytes Encode(const FormatCodec& codec, const ImageInfo& info, const std::vector<Bytes>& rows) {
    testfiles::MemorySink sink;
    FormatEncoder* encoder = codec.CreateEncoder();
    bool ok = encoder->Open(sink.Take(), info) && WriteRows(*encoder, info, rows);
    ok = encoder->Close() && ok;
    DeleteEncoder(&encoder);
    EXPECT_TRUE(ok);
    return sink.Bytes();
}

std::vector<Bytes> PictureRows(int32_t width, int32_t height, const Layout& layout, uint32_t seed) {
    return layout.tolerance ? roundtrip::SmoothRows(width, height, layout.written)
                            : roundtrip::RandomRows(width, height, layout.written, seed);
}

class CodecConformance : public ::testing::TestWithParam<FormatRow> {
protected:
    static void SetUpTestSuite() { InitializeMetadataSupport(); }
    void SetUp() override {
        ResetImageFormatPrefs();
        m_codec.reset(GetParam().create());
    }
    void TearDown() override {
        SetCodecDiskFullCallback(nullptr);
        ResetImageFormatPrefs();
    }

    const FormatRow& Row() const { return GetParam(); }
    const FormatCodec& Codec() const { return *m_codec; }

    // A good file of the format: the encoder's, of a 64 x 64 picture in the
    // first layout, or the row's own sample.
    Bytes GoodFile() const {
        if (Row().sample) return Row().sample().file;
        const Layout& layout = Row().layouts.front();
        const ImageInfo info = roundtrip::MakeInfo(64, 64, layout.written);
        return Encode(Codec(), info, PictureRows(64, 64, layout, 7));
    }

    std::unique_ptr<FormatCodec> m_codec;
};

class WritableConformance : public CodecConformance {};

std::string RowName(const ::testing::TestParamInfo<FormatRow>& info) { return info.param.format; }

// Test lists name the row by its format, not by its bytes.
void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.format; }

}  // namespace

TEST_P(CodecConformance, DescribesItself) {
    EXPECT_STREQ(Codec().GetName().c_str(), Row().name);
    EXPECT_STREQ(Codec().GetExtensions().c_str(), Row().extensions);
    EXPECT_EQ(Codec().GetTypeCode(), Row().typeCode);
    EXPECT_FALSE(Codec().IsHidden());
    EXPECT_TRUE(Codec().CanRead());
    EXPECT_EQ(Codec().CanWrite(), !Row().encoderFormats.empty());
    FormatDecoder* decoder = Codec().CreateDecoder();
    EXPECT_EQ(decoder->QueryB(), Row().queryB);
    delete decoder;
    FormatEncoder* encoder = Codec().CreateEncoder();
    if (Row().encoderFormats.empty()) {
        EXPECT_EQ(encoder, nullptr);
        return;
    }
    ASSERT_NE(encoder, nullptr);
    ASSERT_EQ(size_t(encoder->GetPixelFormatCount()), Row().encoderFormats.size());
    for (size_t i = 0; i < Row().encoderFormats.size(); ++i)
        EXPECT_TRUE(encoder->GetPixelFormats()[i] == Row().encoderFormats[i]) << i;
    EXPECT_EQ(encoder->IsBottomUp(), Row().bottomUp);
    EXPECT_EQ(encoder->SupportsLargeImages(), Row().largeImages);
    DeleteEncoder(&encoder);
}

// Every layout the encoder takes comes back, exactly or within the lossy
// format's tolerance, at widths that need row padding or none, with its
// resolution; a format without an encoder reads its sample to the pixels
// it was built from.
TEST_P(CodecConformance, WriteThenReadGivesThePixelsBack) {
    fakecodec::ScopedMessageLog log;
    if (Row().sample) {
        const Sample sample = Row().sample();
        const roundtrip::Decoded decoded = roundtrip::Decode(Codec(), sample.file);
        ASSERT_TRUE(decoded.opened);
        EXPECT_FALSE(decoded.partial);
        EXPECT_EQ(decoded.rows, sample.rows);
    }
    for (const Layout& layout : Row().layouts)
        for (int32_t width : Row().widths)
            for (double dpi : {72.0, 96.0, 300.0}) {
                const std::string what = std::string(layout.written.GetName(true).c_str()) + " width " +
                                         std::to_string(width) + " at " + std::to_string(int(dpi)) + " dpi";
                SCOPED_TRACE(what);
                const ImageInfo info = roundtrip::MakeInfo(width, Row().height, layout.written, dpi, dpi);
                const std::vector<Bytes> rows = PictureRows(width, Row().height, layout, uint32_t(width));
                const roundtrip::Decoded back = roundtrip::Decode(Codec(), Encode(Codec(), info, rows));
                ASSERT_TRUE(back.opened) << what;
                EXPECT_EQ(back.info.GetWidth(), width) << what;
                EXPECT_EQ(back.info.GetHeight(), Row().height) << what;
                EXPECT_TRUE(back.info.GetPixelFormat() == layout.read)
                    << what << " reads as " << back.info.GetPixelFormat().GetName(true).c_str();
                EXPECT_FALSE(back.partial) << what;
                const std::vector<Bytes> expected = AsRead(rows, layout);
                if (layout.tolerance == 0) {
                    EXPECT_EQ(back.rows, expected) << what;
                } else {
                    int worst = 0;
                    for (size_t y = 0; y < expected.size(); ++y)
                        worst = std::max(worst, MaxDifference(expected[y], back.rows[y]));
                    EXPECT_LE(worst, layout.tolerance) << what;
                }
                if (Row().resolutionTolerance >= 0) {
                    EXPECT_NEAR(back.info.GetXResolution(), dpi, Row().resolutionTolerance) << what;
                    EXPECT_NEAR(back.info.GetYResolution(), dpi, Row().resolutionTolerance) << what;
                }
            }
    EXPECT_TRUE(log.Log().errors.empty());
}

// A file cut inside its pixels at several points never passes for whole:
// rows after the cut are not made up, and the user hears of the damage.
TEST_P(CodecConformance, CutFilesNeverPassForWhole) {
    const Bytes whole = GoodFile();
    const roundtrip::Decoded reference = roundtrip::Decode(Codec(), whole);
    ASSERT_TRUE(reference.opened);
    for (int tenths : Row().cutTenths) {
        const size_t length = whole.size() * size_t(tenths) / 10;
        SCOPED_TRACE(testing::Message() << Row().format << " cut at " << length << " of " << whole.size());
        fakecodec::ScopedMessageLog log;
        const roundtrip::Decoded cut = roundtrip::Decode(Codec(), Bytes(whole.begin(), whole.begin() + long(length)));
        const std::vector<std::string>& errors = log.Log().errors;
        switch (Row().cutReads) {
        case CutReads::kPartial: {
            ASSERT_TRUE(cut.opened);
            EXPECT_TRUE(cut.partial);
            ASSERT_EQ(errors.size(), 1u);  // said once, not for every row that follows
            if (Row().cutMessage) {
                EXPECT_EQ(errors[0], Row().cutMessage);
            }
            ASSERT_EQ(cut.rows.size(), reference.rows.size());
            size_t read = 0;
            for (size_t y = 0; y < cut.rows.size(); ++y) {
                read += cut.rowRead[y];
                EXPECT_EQ(cut.rows[y], cut.rowRead[y] ? reference.rows[y] : Bytes(reference.rows[y].size(), 0))
                    << "row " << y;
            }
            EXPECT_GT(read * 10, cut.rows.size());
            EXPECT_LT(read, cut.rows.size());
            break;
        }
        case CutReads::kRefused:
            EXPECT_FALSE(cut.opened);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], Row().cutMessage);
            break;
        case CutReads::kWarning:
            ASSERT_TRUE(cut.opened);
            EXPECT_FALSE(cut.partial);
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(log.Log().warnings.size(), 1u);
            EXPECT_EQ(cut.rows.front(), reference.rows.front());
            break;
        }
    }
}

// Known broken files, cut copies of good ones, and a good file whose second
// half is garbage never crash the decoder (the sanitizers watch) in any
// header mode or while reading; whatever opens hands out its rows.
TEST_P(CodecConformance, BrokenFilesAndCutCopiesNeverCrash) {
    // Rows kept per decoded file at most: some claim huge sizes.
    constexpr uint64_t kPixelBudget = 1u << 22;
    std::vector<std::string> files;
    for (const Corpus& corpus : Row().corpus)
        for (const std::string& name : roundtrip::ListFiles(corpus.folder, corpus.suffixes)) files.push_back(name);
    if (files.empty()) FAIL() << "no corpus installed (scripts/install-deps.sh --tests installs it)";
    std::vector<std::pair<std::string, Bytes>> inputs;
    for (const std::string& name : files) {
        const Bytes bytes = testfiles::ReadFileBytes(name);
        if (bytes.size() > (1u << 20)) continue;  // the large images take long under the sanitizers
        inputs.emplace_back(name, bytes);
        for (Bytes& copy : roundtrip::TruncatedCopies(bytes)) inputs.emplace_back(name + " cut", std::move(copy));
    }
    Bytes garbage = GoodFile();
    for (size_t i = garbage.size() / 2; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 7);
    inputs.emplace_back("second half garbage", garbage);
    fakecodec::ScopedMessageLog log;
    int opened = 0;
    for (const auto& [name, input] : inputs) {
        for (int32_t mode : {kHeaderSignature, kHeaderInfo, kHeaderMetadata}) {
            ImageInfo info;
            roundtrip::ReadHeaderOnly(Codec(), input, mode, info);
        }
        const roundtrip::Decoded decoded = roundtrip::Decode(Codec(), input, PixelFormat(22), kPixelBudget);
        if (!decoded.opened) continue;
        ++opened;
        EXPECT_FALSE(decoded.rows.empty()) << name;
    }
    EXPECT_GT(opened, 0);
}

TEST_P(CodecConformance, BrokenHeadersAreRefusedWithTheirMessage) {
    const Bytes good = GoodFile();
    std::vector<roundtrip::RefusalCase> cases;
    for (const HeaderDamage& damage : Row().headerDamage) {
        Bytes file(good.begin(), good.begin() + long(std::min(damage.keep, good.size())));
        for (const auto& [at, bytes] : damage.overlays) {
            ASSERT_LE(at + bytes.size(), file.size()) << damage.what;
            std::copy(bytes.begin(), bytes.end(), file.begin() + long(at));
        }
        cases.push_back({damage.what, file, damage.message});
    }
    roundtrip::ExpectRefusals(Codec(), cases);
}

// An RGB profile travels with colour output where the format stores
// profiles, and never lands in gray output, which it does not fit.
TEST_P(WritableConformance, RgbProfileTravelsWithColourOutputOnly) {
    const Bytes profile = roundtrip::RgbProfile();
    for (const PixelFormat format : {PixelFormat(19), PixelFormat(10)}) {
        ImageInfo info = roundtrip::MakeInfo(16, 16, PixelFormat(19));
        ASSERT_TRUE(info.SetIccProfile(profile.data(), uint32_t(profile.size()), "sRGB"));
        info.SetPixelFormat(format);
        const roundtrip::Decoded decoded =
            roundtrip::Decode(Codec(), Encode(Codec(), info, roundtrip::SmoothRows(16, 16, format)));
        ASSERT_TRUE(decoded.opened) << format.GetName(true).c_str();
        const bool kept = Row().storesProfiles && format.Is(19);
        ASSERT_EQ(decoded.info.GetIccProfile() != nullptr, kept) << format.GetName(true).c_str();
        if (kept) {
            EXPECT_EQ(Bytes(decoded.info.GetIccData(), decoded.info.GetIccData() + decoded.info.GetIccSize()), profile);
        }
    }
}

// A save onto a disk that fills up fails with a message and leaves the
// target as it was, with no temporary file beside it; when the disk-full
// callback asks for another try and room comes back, the save completes.
TEST_P(WritableConformance, FullDiskFailsTheSaveAndKeepsTheTarget) {
    static int s_retries;
    const std::string dir = testfiles::MakeTempDir();
    const std::string target = dir + "/target";
    const Bytes old = {'o', 'l', 'd'};
    basalt::FileSys* fileSys = basalt::wxIxaFileSys::New();
    for (const FullDisk& c : Row().fullDisk) {
        SCOPED_TRACE(testing::Message() << Row().format << " full after " << c.capacity << " bytes"
                                        << (c.retry ? ", tried again" : ""));
        testfiles::WriteFileBytes(target, old);
        s_retries = 0;
        const CodecDiskFullCallbackType retry = [](const char*) { return ++s_retries < 3; };
        SetCodecDiskFullCallback(c.retry ? retry : nullptr);
        fakecodec::ScopedMessageLog log;
        bool opened = false, allRowsWritten = false, committed = false;
        {
            TemporaryOutputFile output(fileSys, target.c_str());
            basalt::IxaFile* file = output.Create(0, Codec().GetTypeCode());
            ASSERT_NE(file, nullptr);
            basalt::CloseIxaFile(file);  // the disk below it fills up
            const ImageInfo info = roundtrip::MakeInfo(c.width, c.height, c.format);
            FormatEncoder* encoder = Codec().CreateEncoder();
            opened = encoder->Open(new testfiles::FailingFile(c.capacity, c.retry), info);
            allRowsWritten = opened && WriteRows(*encoder, info, roundtrip::RandomRows(c.width, c.height, c.format));
            committed = output.FinishEncoder(encoder);
            DeleteEncoder(&encoder);
        }
        SetCodecDiskFullCallback(nullptr);
        EXPECT_EQ(committed, c.retry);
        if (Row().rowsFail) {
            EXPECT_EQ(allRowsWritten, c.retry);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
        if (c.retry) {
            EXPECT_TRUE(log.Log().errors.empty());
            EXPECT_GT(s_retries, 0);
            continue;
        }
        EXPECT_EQ(testfiles::ReadFileBytes(target), old);
        ASSERT_FALSE(log.Log().errors.empty());
        if (Row().writeErrorExact) {
            EXPECT_EQ(log.Log().errors[0], Row().writeError);
        } else {
            EXPECT_NE(log.Log().errors[0].find(Row().writeError), std::string::npos) << log.Log().errors[0];
        }
    }
    basalt::DeleteFileSys(fileSys);
    testfiles::RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Formats, CodecConformance, ::testing::ValuesIn(Formats()), RowName);
INSTANTIATE_TEST_SUITE_P(Formats, WritableConformance, ::testing::ValuesIn(WritableFormats()), RowName);

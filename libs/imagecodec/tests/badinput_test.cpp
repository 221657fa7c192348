// Every decoder over broken files: the failing and damaged samples of
// gdk-pixbuf-tests and of the Go standard library's image tests, and files
// this test cuts short and alters itself. A decoder must never crash (the
// sanitizers watch), must answer a file it took for its own with an error
// when it cannot read it, and must hand out failed rows as zeros.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "basalt/file.h"
#include "imagecodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/jpegcodec.h"
#include "imagecodec/pngcodec.h"
#include "imagecodec/tgacodec.h"
#include "support/fake_codec.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;
using Bytes = std::vector<uint8_t>;

namespace {

// Every decoder, in the application's registration order.
const CodecFactory kFactories[] = {CreatePngCodec, CreateJpgCodec, CreateBmpCodec, CreateTgaCodec, CreateGifCodec};

// Rows read per file at most, so that a header claiming a huge image costs
// little: the decoder must still behave for every row it is asked for.
constexpr uint64_t kPixelBudget = 4u << 20;

struct Outcome {
    int recognised = 0;  // decoders whose signature check took the file
    int opened = 0;
    int failures = 0;    // what the test found wrong
    std::string problems;
};

void Fail(Outcome& outcome, const FormatCodec& codec, const std::string& what) {
    ++outcome.failures;
    if (outcome.problems.size() < 2000) outcome.problems += std::string(codec.GetName().c_str()) + ": " + what + "\n";
}

bool AllZero(const ScanLine& line) {
    const uint8_t* data = line.GetData();
    for (uint64_t i = 0; i < line.GetRowBytes(); ++i)
        if (data[i]) return false;
    return true;
}

void ReadRows(FormatDecoder& decoder, const FormatCodec& codec, fakecodec::MessageLog& log, Outcome& outcome) {
    const ImageInfo& info = *decoder.GetImageInfo();
    const int32_t width = info.GetWidth();
    const int32_t height = info.GetHeight();
    if (width < 1 || height < 1 || !info.GetPixelFormat().IsValid()) {
        Fail(outcome, codec, "opened with an impossible image description");
        return;
    }
    int32_t rows = height;
    if (uint64_t(width) * uint64_t(height) > kPixelBudget) rows = int32_t(std::max<uint64_t>(1, kPixelBudget / width));
    if (rows > height) rows = height;
    // Alternate between the file's own format and a converted one.
    ScanLine own(width, info.GetPixelFormat());
    ScanLine argb(width, PixelFormat(22));
    const size_t errorsBefore = log.errors.size();
    bool anyFailed = false;
    for (int32_t y = 0; y < rows; ++y) {
        ScanLine& line = (y & 1) ? argb : own;
        std::memset(line.GetWritableData(), 0xA5, size_t(line.GetRowBytes()));
        if (!decoder.ReadNextLine(line)) {
            anyFailed = true;
            if (!AllZero(line)) Fail(outcome, codec, "a failed row is not zero");
        }
    }
    if (anyFailed && log.errors.size() == errorsBefore) Fail(outcome, codec, "rows failed without an error");
    if (anyFailed != decoder.IsPartial()) Fail(outcome, codec, "partial flag does not match the rows read");
}

// Runs one decoder the ways the application does: a signature probe, the
// header reads of the image information, then a full open and read.
void Exercise(const FormatCodec& codec, const Bytes& bytes, fakecodec::MessageLog& log, Outcome& outcome) {
    basalt::IxaFile* file = testfiles::MemoryFile(bytes);
    FormatDecoder* probe = codec.NewDecoder(file);
    probe->SetReportErrors(false);
    const size_t before = log.errors.size() + log.warnings.size();
    const bool recognised = probe->ReadHeader(kHeaderSignature);
    CloseAndDeleteDecoder(&probe);
    if (log.errors.size() + log.warnings.size() != before) Fail(outcome, codec, "reported while probing");
    if (recognised) {
        ++outcome.recognised;
        for (int32_t mode : {kHeaderInfo, kHeaderMetadata}) {
            file->Seek(0, 0);
            FormatDecoder* decoder = codec.NewDecoder(file);
            decoder->AdoptImageInfo(new ImageInfo);
            const size_t errors = log.errors.size();
            if (!decoder->ReadHeader(mode) && log.errors.size() == errors)
                Fail(outcome, codec, "header read failed without an error");
            CloseAndDeleteDecoder(&decoder);
        }
        file->Seek(0, 0);
        FormatDecoder* decoder = codec.NewDecoder(file);
        const size_t errors = log.errors.size();
        if (decoder->Open()) {
            ++outcome.opened;
            ReadRows(*decoder, codec, log, outcome);
        } else if (log.errors.size() == errors) {
            Fail(outcome, codec, "open failed without an error");
        }
        CloseAndDeleteDecoder(&decoder);
    }
    basalt::CloseIxaFile(file);
}

// One decoder at a time, so that a finding names the format it belongs to.
class BadInputTest : public ::testing::TestWithParam<CodecFactory> {
protected:
    void SetUp() override { m_codec.reset(GetParam()()); }

    Outcome Run(const Bytes& bytes, const std::string& name) {
        Outcome outcome;
        Exercise(*m_codec, bytes, m_log.Log(), outcome);
        EXPECT_EQ(outcome.failures, 0) << name << "\n" << outcome.problems;
        return outcome;
    }

    std::unique_ptr<FormatCodec> m_codec;
    fakecodec::ScopedMessageLog m_log;
};

// Files from the test-data packages; absent ones are left out.
std::vector<std::string> PackagedFiles(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.file_size() < (8u << 20)) files.push_back(entry.path().string());
    }
    return files;
}

const std::string kGdk = "/usr/libexec/installed-tests/gdk-pixbuf/";
const std::string kGo = "/usr/share/go-1.19/src/image/";

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Cut at every length up to 300 bytes, then at 64 points spread over the rest.
std::vector<Bytes> Truncations(const Bytes& seed) {
    std::vector<Bytes> out;
    const size_t dense = std::min<size_t>(seed.size(), 300);
    for (size_t n = 0; n < dense; ++n) out.emplace_back(seed.begin(), seed.begin() + n);
    if (seed.size() > dense)
        for (size_t i = 1; i < 64; ++i) {
            const size_t n = dense + (seed.size() - dense) * i / 64;
            out.emplace_back(seed.begin(), seed.begin() + n);
        }
    return out;
}

// Copies with a few bytes changed: random values, and the values that most
// often break size arithmetic, mostly in the headers.
std::vector<Bytes> Mutations(const Bytes& seed, uint32_t state, int count) {
    static const uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    std::vector<Bytes> out;
    if (seed.empty()) return out;
    for (int i = 0; i < count; ++i) {
        Bytes copy = seed;
        const int changes = 1 + int(NextRandom(state) % 4);
        for (int c = 0; c < changes; ++c) {
            const uint32_t r = NextRandom(state);
            const size_t span = (r & 1) ? std::min<size_t>(copy.size(), 1100) : copy.size();
            const size_t at = NextRandom(state) % span;
            copy[at] = (r & 2) ? extremes[(r >> 8) % 6] : uint8_t(r >> 16);
        }
        out.push_back(std::move(copy));
    }
    return out;
}

Bytes Le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Small valid files of the layouts the decoders handle, as mutation seeds.
std::vector<Bytes> BuiltSeeds() {
    std::vector<Bytes> seeds;
    // Files the encoders write.
    for (CodecFactory make : {CodecFactory(CreateBmpCodec), CodecFactory(CreateTgaCodec)}) {
        FormatCodec* codec = make();
        for (int format : {10, 20, 22}) {
            testfiles::MemorySink sink;
            ImageInfo info;
            info.Set(7, 5, PixelFormat(format), 72, 72);
            FormatEncoder* encoder = codec->CreateEncoder();
            encoder->Open(sink.Take(), info);
            ScanLine line(7, PixelFormat(format));
            for (int y = 0; y < 5; ++y) {
                for (uint64_t i = 0; i < line.GetRowBytes(); ++i) line.GetWritableData()[i] = uint8_t(i * 37 + y);
                encoder->WriteNextLine(line);
            }
            encoder->Close();
            DeleteEncoder(&encoder);
            seeds.push_back(sink.Bytes());
        }
        delete codec;
    }
    // A colour-mapped run-length TGA with an image ID.
    Bytes tga = {3, 1, 9, 0, 0, 4, 0, 24, 0, 0, 0, 0, 6, 0, 3, 0, 8, 0x20, 'i', 'd', '!'};
    for (int i = 0; i < 12; ++i) tga.push_back(uint8_t(i * 20));
    tga.insert(tga.end(), {0x85, 1, 0x02, 0, 2, 3, 0x82, 1, 0x02, 3, 2, 1, 0x85, 2});
    seeds.push_back(tga);
    // An RLE8 BMP with every escape.
    Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 4, 0, 0, 40, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0,
                 1, 0, 0, 0, 0, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) bmp.insert(bmp.end(), {uint8_t(i * 60), uint8_t(i * 30), uint8_t(i * 10), 0});
    bmp.resize(54 + 1024, 0);
    bmp.insert(bmp.end(), {3, 1, 0, 0, 0, 2, 2, 1, 2, 3, 0, 3, 1, 2, 3, 0, 0, 0, 8, 2, 0, 1});
    seeds.push_back(bmp);
    // An interlaced GIF with a transparent index, local colours and a comment.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x81, 0, 0, 0, 0, 0, 255, 255, 255, 9, 9, 9, 200, 0, 0};
    gif.insert(gif.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0xF9, 4, 1, 0, 0, 2, 0, 0x2C, 0, 0, 0, 0});
    for (uint32_t v : {4u, 4u}) {
        const Bytes b = Le16(v);
        gif.insert(gif.end(), b.begin(), b.end());
    }
    gif.insert(gif.end(), {0xC1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 6, 0x84, 0x8F, 0xA9, 0xCB, 0xED, 0x0F, 0, 0x3B});
    seeds.push_back(gif);
    return seeds;
}

}  // namespace

TEST_P(BadInputTest, PackagedBrokenFiles) {
    const std::vector<std::string> files = PackagedFiles({
        kGdk + "test-images/fail",
        kGdk + "test-images/randomly-modified",
        kGdk + "test-images/gif-test-suite",
        kGdk + "test-images/reftests",
        kGo + "testdata",
        kGo + "png/testdata",
        kGo + "gif/testdata",
        kGo + "jpeg/testdata",
    });
    std::vector<std::string> more = {kGdk + "cve-2015-4491.bmp"};
    for (const std::string& path : more)
        if (std::filesystem::exists(path)) {
            Run(testfiles::ReadFileBytes(path), path);
        }
    if (files.empty()) FAIL() << "no test-data packages installed (scripts/install-deps.sh --tests installs it)";
    int recognised = 0;
    for (const std::string& path : files) recognised += Run(testfiles::ReadFileBytes(path), path).recognised;
    EXPECT_GT(recognised, 0);
}

TEST_P(BadInputTest, BuiltFilesCutShortAndAltered) {
    uint32_t state = 0x9E3779B9u;
    for (const Bytes& seed : BuiltSeeds()) {
        Run(seed, "seed");
        for (const Bytes& cut : Truncations(seed)) Run(cut, "cut to " + std::to_string(cut.size()));
        for (const Bytes& altered : Mutations(seed, NextRandom(state), 400)) Run(altered, "altered");
    }
}

TEST_P(BadInputTest, RealFilesCutShortAndAltered) {
    const std::vector<std::string> samples = {
        kGo + "png/testdata/pngsuite/basn3p08.png",
        kGo + "testdata/video-005.gray.q50.jpeg",
        kGdk + "test-animation.gif",
        kGdk + "test-images/randomly-modified/valid.1.bmp",
        kGdk + "test-images/reftests/tga/gtk-logo-rle-32bpp-bottom-right.tga",
        kGdk + "test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-top-left.tga",
        kGdk + "test-images/reftests/tga/gtk-logo-gray-16bpp-top-left.tga",
        kGdk + "test-images/gif-test-suite/interlace.gif",
        kGo + "testdata/video-001.5bpp.gif",
    };
    uint32_t state = 12345;
    int used = 0;
    for (const std::string& path : samples) {
        if (!std::filesystem::exists(path)) continue;
        ++used;
        const Bytes seed = testfiles::ReadFileBytes(path);
        for (const Bytes& cut : Truncations(seed)) Run(cut, path + " cut to " + std::to_string(cut.size()));
        for (const Bytes& altered : Mutations(seed, NextRandom(state), 200)) Run(altered, path + " altered");
    }
    if (used == 0) FAIL() << "gdk-pixbuf-tests not installed (scripts/install-deps.sh --tests installs it)";
}

TEST(BadInputLimitTest, HugeClaimsAreRefusedBeforeAnyAllocation) {
    // Headers that ask for far more than any file of their size can hold.
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0x20, 1, 2, 3, 4};
    Bytes bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF,
                 0xFF, 0x7F, 1, 0, 32, 0, 0, 0, 0, 0};
    bmp.resize(60, 0);
    Bytes bmpRle = bmp;
    bmpRle[18] = 0x60;  // 60000 x 60000, 8 bits, RLE8: beyond what is decoded in memory
    bmpRle[19] = 0xEA;
    bmpRle[20] = bmpRle[21] = 0;
    bmpRle[22] = 0x60;
    bmpRle[23] = 0xEA;
    bmpRle[24] = bmpRle[25] = 0;
    bmpRle[28] = 8;
    bmpRle[30] = 1;
    bmpRle.resize(54 + 1024 + 4, 0);
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x2C, 0, 0, 0, 0,
                       0xFF, 0xFF, 0xFF, 0xFF, 0, 8, 2, 0, 0x3B};
    fakecodec::ScopedMessageLog log;
    const std::pair<CodecFactory, Bytes> cases[] = {
        {CreateTgaCodec, tga}, {CreateBmpCodec, bmp}, {CreateBmpCodec, bmpRle}, {CreateGifCodec, gif}};
    for (const auto& [factory, bytes] : cases) {
        std::unique_ptr<FormatCodec> codec(factory());
        log.Log().errors.clear();
        Outcome outcome;
        Exercise(*codec, bytes, log.Log(), outcome);
        EXPECT_EQ(outcome.failures, 0) << outcome.problems;
        EXPECT_EQ(outcome.recognised, 1);
        EXPECT_EQ(outcome.opened, 0);
        EXPECT_FALSE(log.Log().errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, BadInputTest, ::testing::ValuesIn(kFactories),
                         [](const ::testing::TestParamInfo<CodecFactory>& info) {
                             std::unique_ptr<FormatCodec> codec(info.param());
                             basalt::Strings extensions;
                             codec->GetExtensionList(extensions);
                             return std::string(extensions[0].c_str());
                         });

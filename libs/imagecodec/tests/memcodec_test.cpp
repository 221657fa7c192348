// The hidden in-memory image codec: found by its extension only, its decoder
// takes no file and its encoder accepts every row without writing anything.
#include <gtest/gtest.h>

#include <vector>

#include "basalt/file.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec.h"
#include "imagecodec/memcodec.h"
#include "support/fake_codec.h"
#include "support/test_files.h"

using basalt::PixelFormat;
using namespace codec;

namespace {

class MemCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The GIF codec is registered next to the hidden one, so lookup and content detection have
        // a visible codec they could choose instead.
        RegisterCodec(CreateGifCodec);
        RegisterCodec(CreateIxaImageCodec);
    }
    void TearDown() override { UnregisterAllCodecs(); }
    // Collects messages for the whole test; the tests check that no error was logged.
    fakecodec::ScopedMessageLog m_log;
};

}  // namespace

TEST_F(MemCodecTest, HiddenCodecIsFoundByExtensionOnly) {
    FormatCodec* codec = FindCodecByExtension("ixaimage");
    ASSERT_NE(codec, nullptr);
    // Extension lookup ignores case.
    EXPECT_EQ(FindCodecByExtension("IXAIMAGE"), codec);
    EXPECT_TRUE(codec->IsHidden());
    EXPECT_STREQ(codec->GetName().c_str(), "IxaImage");
    EXPECT_EQ(codec->GetTypeCode(), MakeTypeCode('I', 'X', 'A', 'I'));
    // Being hidden keeps the codec out of the writable-codec index and out of the save filter,
    // though an encoder can still be created from its extension further down.
    EXPECT_EQ(FindWritableCodecIndex("ixaimage"), -1);
    EXPECT_EQ(std::string(BuildSaveFileFilter().c_str()).find("IxaImage"), std::string::npos);

    // Content detection never picks it, whatever the bytes.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{'I', 'X', 'A', 'I', 0, 0, 0, 0},
                                              std::vector<uint8_t>(64, 0)}) {
        basalt::IxaFile* file = testfiles::MemoryFile(bytes);
        EXPECT_EQ(FindCodecForFile(file), nullptr);
        basalt::CloseIxaFile(file);
    }
}

TEST_F(MemCodecTest, DecoderRecognisesNothingAndSaysNothing) {
    IxaImageCodec codec;
    basalt::IxaFile* file = testfiles::MemoryFile({1, 2, 3, 4});
    // The decoder is handed a file but reads none of it.
    FormatDecoder* decoder = codec.NewDecoder(file);
    // Every header mode from 0 to 3 is refused.
    for (int32_t mode = 0; mode <= 3; ++mode) EXPECT_FALSE(decoder->ReadHeader(mode)) << mode;
    EXPECT_FALSE(decoder->Open());
    // Reading may begin even though Open failed, and a row read succeeds without any data, all
    // without logging an error.
    EXPECT_TRUE(decoder->BeginRead());
    ScanLine line(2, PixelFormat(20));
    EXPECT_TRUE(decoder->ReadRow(0, line));
    CloseAndDeleteDecoder(&decoder);
    basalt::CloseIxaFile(file);
    EXPECT_TRUE(m_log.Log().errors.empty());
}

TEST_F(MemCodecTest, EncoderTakesEveryRowAndWritesNothing) {
    FormatEncoder* encoder = CreateEncoderForExtension("ixaimage");
    ASSERT_NE(encoder, nullptr);
    ASSERT_EQ(encoder->GetPixelFormatCount(), 4);
    // The four offered formats must come in exactly this order.
    const int offered[] = {19, 20, 21, 22};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(encoder->GetPixelFormats()[i].Is(offered[i]));
    EXPECT_FALSE(encoder->IsBottomUp());
    EXPECT_TRUE(encoder->SupportsLargeImages());

    testfiles::MemorySink sink;
    ImageInfo info;
    info.Set(70000, 3, PixelFormat(22), 72, 72);  // wider than formats without large images allow
    // The encoder gets the sink's file; the sink still reports the bytes written to it, checked as
    // empty at the end.
    ASSERT_TRUE(encoder->Open(sink.Take(), info));
    EXPECT_TRUE(encoder->GetImageInfo()->GetPixelFormat().Is(22));
    ScanLine line(70000, PixelFormat(22));
    // One call per row of the declared height of 3, each accepted.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(encoder->WriteNextLine(line));
    EXPECT_TRUE(encoder->Close());
    DeleteEncoder(&encoder);
    EXPECT_TRUE(sink.Bytes().empty());
    EXPECT_TRUE(m_log.Log().errors.empty());
}

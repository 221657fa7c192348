/*
 * Tests for the engine's row helpers and destination accessors. ReadRowWithEdges widens a source
 * row into a requested span and repeats the first or last pixel for positions outside the row.
 * NarrowRow turns 16-bit samples back to 8-bit at the nearest level. RecordingEncoder and TestRun
 * stand in for an output encoder and a resize run, so the tests can check what
 * ImageAccessorDestEncoder reads from the target image and what ImageAccessorDestSave hands to the
 * encoder. TestRun sets its encoder, scan line and target in the ResizeBase fields before any
 * accessor is built on it.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/image.h"
#include "common/engineaccessors.h"
#include "common/resizebase.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

using basalt::PixelFormat;

namespace {

// An encoder that records the rows it receives; it can fail at a row.
class RecordingEncoder : public codec::FormatEncoder {
public:
    RecordingEncoder(PixelFormat format, bool bottomUp, int failAt = -1)
        : m_format(format), m_bottomUp(bottomUp), m_failAt(failAt)
    {
    }
    bool IsBottomUp() const override { return m_bottomUp; }
    int32_t GetPixelFormatCount() const override { return 1; }
    const PixelFormat* GetPixelFormats() const override { return &m_format; }
    bool BeginWrite() override { return true; }
    bool WriteLine(codec::ScanLine& line) override
    {
        // The count of rows already recorded is compared with m_failAt, so the write of that
        // zero-based row fails and is not recorded. The default of -1 never matches, so no write
        // fails.
        if (int(rows.size()) == m_failAt)
            return false;
        // Copies GetRowBytes bytes from the scan line, so each recorded row is exactly what the
        // encoder was handed, for example two bytes for a two-pixel Gray8 line.
        rows.emplace_back(line.GetData(), line.GetData() + line.GetRowBytes());
        return true;
    }
    std::vector<std::vector<uint8_t>> rows;

private:
    PixelFormat m_format;
    bool m_bottomUp;
    int m_failAt;
};

class TestRun : public ResizeBase {
public:
    TestRun(PixelFormat format, int width, int height, bool bottomUp, basalt::IxaImage* target = nullptr,
            int failAt = -1)
        : encoder(format, bottomUp, failAt), line(width, format)
    {
        codec::ImageInfo info;
        info.Set(width, height, format, 72.0, 72.0);
        encoder.Open(nullptr, info);
        // The accessors under test reach the encoder, the scan line and the target image through
        // these ResizeBase fields. The target stays null when only writes are tested.
        m_encoder = &encoder;
        m_scanLine = &line;
        m_targetImage = target;
    }
    bool UsesPreviewCache() const override { return false; }
    RecordingEncoder encoder;
    codec::ScanLine line;

protected:
    void DoProcessCleanUp() override {}
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }
};

const PixelFormat kGray8(basalt::PixelFormatGray8);
const PixelFormat kGray16(basalt::PixelFormatGray16);
const PixelFormat kBgr24(basalt::PixelFormatBgr24);

std::vector<uint16_t> Read(gfx::ImageAccessor& accessor, int x, int y, int count)
{
    const int channels = accessor.GetPixelFormat().GetChannelCount();
    // The buffer is pre-filled with 0xBEEF so that a read which writes nothing leaves that marker.
    // The save-destination test relies on this.
    std::vector<uint16_t> out(size_t(count) * channels, 0xBEEF);
    accessor.ReadPixels(x, y, count, out.data(), nullptr);
    return out;
}

}  // namespace

struct EdgeCase {
    int x, count;
    std::vector<uint16_t> expected;
};

TEST(EngineAccessors, ReadsReplicateEdgePixels)
{
    const uint8_t row[2] = {10, 20};
    // The row holds two Gray8 pixels, 10 and 20, which widen to 2570 and 5140 (times 257). With
    // x=-3 and count 5 the span is -3..1: the three positions left of the row repeat pixel 0. With
    // x=4 the span lies wholly past the end, so every sample is the last pixel.
    const std::vector<EdgeCase> cases = {
        {-3, 5, {2570, 2570, 2570, 2570, 5140}},
        {0, 2, {2570, 5140}},
        {1, 3, {5140, 5140, 5140}},
        {4, 3, {5140, 5140, 5140}},
        {-1, 4, {2570, 2570, 5140, 5140}},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> out(c.count, 0);
        ReadRowWithEdges(row, kGray8, 2, c.x, c.count, reinterpret_cast<uint8_t*>(out.data()), kGray16, false);
        EXPECT_EQ(out, c.expected) << "x=" << c.x << " count=" << c.count;
    }
}

TEST(EngineAccessors, SixteenBitRowsAreCopiedWithEdges)
{
    const uint16_t row[2] = {0x1234, 0xFFFF};
    std::vector<uint16_t> out(4, 0);
    // With x=-1 and count 4 the span is -1..2. The 16-bit samples are copied unchanged and the end
    // pixels are repeated.
    ReadRowWithEdges(reinterpret_cast<const uint8_t*>(row), kGray16, 2, -1, 4,
                     reinterpret_cast<uint8_t*>(out.data()), kGray16, false);
    EXPECT_EQ(out, (std::vector<uint16_t>{0x1234, 0x1234, 0xFFFF, 0xFFFF}));
}

TEST(EngineAccessors, EightBitRoundTripAndNearestLevelNarrowing)
{
    const uint8_t in[3] = {255, 0, 128};
    uint16_t wide[3];
    // Widening multiplies by 257, so 255 becomes 65535 and 0 stays 0. The narrowing below must
    // therefore give back the exact input bytes.
    ReadRowWithEdges(in, kBgr24, 1, 0, 1, reinterpret_cast<uint8_t*>(wide), kBgr24.WithBitsPerChannel(16), false);
    EXPECT_EQ(wide[0], 65535);
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], 128 * 257);
    uint8_t back[3] = {};
    NarrowRow(reinterpret_cast<uint8_t*>(wide), kBgr24.WithBitsPerChannel(16), back, kBgr24, 1, false);
    EXPECT_EQ(std::memcmp(in, back, 3), 0);
    // Nearest level, not the high byte: 33024 lies just below 128.5 x 257.
    const uint16_t samples[6] = {32896, 65535, 0, 0x01FF, 33024, 33025};
    uint8_t narrowed[6] = {};
    NarrowRow(reinterpret_cast<const uint8_t*>(samples), kGray16, narrowed, kGray8, 6, false);
    // 32896 is 128 x 257, which gives 128. 0x01FF is 511, about 1.99 x 257, which gives 2 where
    // the high byte would give 1. 33025 is just above 128.5 x 257 (33024.5), so it gives 129.
    const uint8_t nearest[6] = {128, 255, 0, 2, 128, 129};
    EXPECT_EQ(std::memcmp(narrowed, nearest, 6), 0);
}

TEST(EngineAccessors, DestinationReadsTargetRowsClampedAndTurnedForBottomUp)
{
    basalt::IxaImage target(2, 3, kGray8);
    for (int y = 0; y < 3; ++y) {
        target.GetRow(y)[0] = uint8_t(10 * y + 1);
        target.GetRow(y)[1] = uint8_t(10 * y + 2);
    }
    for (bool bottomUp : {false, true}) {
        TestRun run(kGray8, 2, 3, bottomUp, &target);
        ImageAccessorDestEncoder accessor(&run, &target);
        ASSERT_EQ(accessor.GetPixelFormat().GetBitsPerChannel(), 16u);
        ASSERT_EQ(accessor.GetPixelFormat().GetChannelCount(), 1);
        // With a bottom-up encoder, image row y is row 2-y of the three-row target.
        auto fileRow = [&](int y) { return bottomUp ? 2 - y : y; };
        // A y of -1 clamps to the first row and a y of 3 to the last. For example, bottom-up row
        // -1 reads target row 2, whose value is 21, widened to 5397.
        EXPECT_EQ(Read(accessor, 0, -1, 1)[0], (10 * fileRow(0) + 1) * 257) << bottomUp;
        EXPECT_EQ(Read(accessor, 0, 3, 1)[0], (10 * fileRow(2) + 1) * 257) << bottomUp;
        EXPECT_EQ(Read(accessor, 1, 1, 1)[0], (10 * fileRow(1) + 2) * 257) << bottomUp;
    }
}

TEST(EngineAccessors, SaveDestinationIgnoresReads)
{
    TestRun run(kGray8, 2, 2, false);
    ImageAccessorDestSave accessor(&run);
    // The save destination leaves the read buffer untouched, so both samples keep the 0xBEEF
    // marker.
    EXPECT_EQ(Read(accessor, 0, 0, 2), (std::vector<uint16_t>{0xBEEF, 0xBEEF}));
}

TEST(EngineAccessors, WritesNarrowRowsToTheEncoderInOrder)
{
    TestRun run(kGray8, 2, 2, true);
    ImageAccessorDestSave accessor(&run);
    EXPECT_EQ(accessor.GetWidth(), 2);
    EXPECT_EQ(accessor.GetHeight(), 2);
    const uint16_t first[2] = {65535, 0x01FF};
    const uint16_t second[2] = {0x8000, 0};
    // 65535 narrows to 255 and 0x01FF narrows to 2. In the second row, 0x8000 (32768) lies above
    // 127.5 x 257 (32767.5), so it narrows to 128.
    accessor.WritePixels(0, 0, 2, first, nullptr);
    accessor.WritePixels(0, 1, 2, second, nullptr);
    // The bottom-up encoder still receives the rows in the order they were written.
    ASSERT_EQ(run.encoder.rows.size(), 2u);
    EXPECT_EQ(run.encoder.rows[0], (std::vector<uint8_t>{255, 2}));
    EXPECT_EQ(run.encoder.rows[1], (std::vector<uint8_t>{128, 0}));
    EXPECT_TRUE(run.GetResult());
    EXPECT_FALSE(run.IsAborted());
}

TEST(EngineAccessors, FailedEncoderWriteFailsAndAbortsTheRun)
{
    // A failAt of 1 lets the first row through and fails the write of the second.
    TestRun run(kGray8, 1, 3, false, nullptr, 1);
    ImageAccessorDestSave accessor(&run);
    const uint16_t pixel = 1000;
    accessor.WritePixels(0, 0, 1, &pixel, nullptr);
    EXPECT_FALSE(run.IsAborted());
    accessor.WritePixels(0, 1, 1, &pixel, nullptr);
    // A failed WriteLine marks the run aborted and makes its result false.
    EXPECT_TRUE(run.IsAborted());
    EXPECT_FALSE(run.GetResult());
}

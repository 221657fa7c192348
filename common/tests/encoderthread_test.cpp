// The encoding thread of file outputs: rows reach the encoder whole and in
// order through a ring smaller than the image, a failing encoder stops the
// run's writing, and a cancelled thread writes nothing more.
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoderthread.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/scanline.h"

using basalt::PixelFormat;

namespace {

const PixelFormat kGray8(basalt::PixelFormatGray8);

// Records the first byte of every row; fails at row failAt.
class CountingEncoder : public codec::FormatEncoder {
public:
    CountingEncoder(int width, int height, int failAt = -1) : m_failAt(failAt)
    {
        codec::ImageInfo info;
        info.Set(width, height, kGray8, 72.0, 72.0);
        Open(nullptr, info);
    }
    int32_t GetPixelFormatCount() const override { return 1; }
    const PixelFormat* GetPixelFormats() const override { return &kGray8; }
    bool BeginWrite() override { return true; }
    bool WriteLine(codec::ScanLine& line) override
    {
        if (int(firsts.size()) == m_failAt)
            return false;
        const uint8_t* data = line.GetData();
        for (int32_t x = 1; x < line.GetWidth(); ++x)
            if (data[x] != data[0])
                return false;  // a row written while it was being filled
        firsts.push_back(data[0]);
        return true;
    }
    std::vector<uint8_t> firsts;

private:
    int m_failAt;
};

// Pushes rows 0 ... count - 1 (every byte of row y is y % 256); the number pushed.
int PushRows(EncoderThread& thread, int width, int count)
{
    for (int y = 0; y < count; ++y) {
        codec::ScanLine* line = thread.NextLine();
        if (!line)
            return y;
        std::fill(line->GetWritableData(), line->GetWritableData() + width, uint8_t(y));
        thread.Commit();
    }
    return count;
}

}  // namespace

TEST(EncoderThread, RowsReachTheEncoderInOrderThroughASmallRing)
{
    const int width = 3000, height = 600;
    CountingEncoder encoder(width, height);
    EncoderThread thread(&encoder, width, kGray8, 4);
    EXPECT_EQ(thread.GetRingRows(), 4);
    EXPECT_EQ(PushRows(thread, width, height), height);
    EXPECT_TRUE(thread.Finish());
    ASSERT_EQ(encoder.firsts.size(), size_t(height));
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(encoder.firsts[size_t(y)], uint8_t(y)) << y;
}

TEST(EncoderThread, TheRingNeverHoldsMoreThanItsByteBudget)
{
    const int width = int(EncoderThread::kRingBytes / 3);  // three rows fill the budget
    CountingEncoder encoder(width, 1);
    EncoderThread thread(&encoder, width, kGray8, 256);
    EXPECT_EQ(thread.GetRingRows(), 3);
    thread.Cancel();
}

TEST(EncoderThread, AFailedWriteStopsTheRunsRowsAndTheFinish)
{
    const int width = 64, height = 500;
    CountingEncoder encoder(width, height, 100);
    EncoderThread thread(&encoder, width, kGray8, 8);
    const int pushed = PushRows(thread, width, height);
    EXPECT_LT(pushed, height);
    EXPECT_GE(pushed, 100);
    EXPECT_TRUE(thread.HasFailed());
    EXPECT_FALSE(thread.Finish());
    EXPECT_EQ(encoder.firsts.size(), size_t(100));
}

TEST(EncoderThread, ACancelledThreadTakesNoMoreRows)
{
    const int width = 64, height = 50;
    CountingEncoder encoder(width, height);
    EncoderThread thread(&encoder, width, kGray8, 8);
    EXPECT_EQ(PushRows(thread, width, 10), 10);
    thread.Cancel();
    EXPECT_EQ(thread.NextLine(), nullptr);
    EXPECT_FALSE(thread.Finish());
    EXPECT_LE(encoder.firsts.size(), size_t(10));
}

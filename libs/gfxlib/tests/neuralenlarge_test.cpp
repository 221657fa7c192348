// The neural enlargement filter, its window arithmetic and its line cache.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

#include "gfxlib/neuralenlarge.h"
#include "gfxlib/neuralnetwork.h"
#include "support/mt_fixture.h"

namespace gfx::test {
namespace {

// Keeps every run's first filter instance, to ask it what it did.
std::atomic<int64_t> g_evaluations{0};
std::atomic<int32_t> g_stepMode{-1};

class ObservedEnlarge : public NeuralEnlarge {
public:
    using NeuralEnlarge::NeuralEnlarge;
    ~ObservedEnlarge() override
    {
        g_evaluations += GetEvaluationCount();
    }
    void Prepare() override
    {
        NeuralEnlarge::Prepare();
        g_stepMode = GetStepMode();
    }
};

FilterRun Enlarge(int sw, int sh, int dw, int dh, int type = 0)
{
    return {NeuralEnlarge::kDescriptor, CreateGfxFilter<ObservedEnlarge>, [=](FilterParams& p) {
                SetScalerGeometry(p, 0, 0, dw, dh, 0, 0, sw, sh);
                p.SetIntByName("Type", type);
            }};
}

ImagePtr EnlargeImage(basalt::IxaImage& source, int dw, int dh, int threads = 1, int type = 0)
{
    g_evaluations = 0;
    return Enlarge(source.GetWidth(), source.GetHeight(), dw, dh, type).Run(source, dw, dh, threads);
}

// A smooth gray pattern with edges, in [0.1, 0.9].
ImagePtr GrayPattern(int w, int h)
{
    ImagePtr image = NewImage(w, h, basalt::PixelFormatGray16);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image->GetRow(y));
        for (int x = 0; x < w; ++x) {
            const double v = 0.5 + 0.25 * std::sin(x * 0.7) * std::cos(y * 0.45) + ((x + 2 * y) % 11 < 5 ? 0.15 : -0.15);
            row[x] = static_cast<uint16_t>(v * 65535.0);
        }
    }
    return image;
}

// The first doubling step as the filter defines it, from the window helpers
// and the network alone: the four quarters of the block of (x, y).
void ReferenceBlock(NeuralNetwork& net, const basalt::IxaImage& source, int x, int y, double* q)
{
    double window[kWindowValues], normalised[kWindowValues], variant[kWindowValues];
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const int sx = std::clamp(x + c - 3, 0, source.GetWidth() - 1);
            const int sy = std::clamp(y + r - 3, 0, source.GetHeight() - 1);
            window[r * 7 + c] = Sample(source, sx, sy, 0) / 65535.0;
        }
    const WindowNormalisation n = NormaliseWindow(window, normalised);
    for (int v = 0; v < 4; ++v) {
        if (n.range < 0.00002) {
            q[v] = window[24];
            continue;
        }
        WindowVariant(normalised, v, false, variant);
        const double a = net.Evaluate(variant)[0];
        WindowVariant(normalised, v, true, variant);
        const double b = net.Evaluate(variant)[0];
        q[v] = MapBlockValue(n, a + b + normalised[24] - 1.0);
    }
}

TEST(NeuralEnlargeWindow, FlatWindowGivesItsCentre)
{
    for (const double level : {0.0, 0.2, 0.5, 0.999, 1.0}) {
        std::vector<double> window(kWindowValues, level);
        std::vector<double> normalised(kWindowValues);
        const WindowNormalisation n = NormaliseWindow(window.data(), normalised.data());
        EXPECT_EQ(n.range, 0.0);
        EXPECT_NEAR(n.scale, 0.3183098861837907, 1e-15);
        for (double v : normalised)
            EXPECT_EQ(v, n.offset);
        // Whatever the network answers, a flat window maps back to its level.
        for (const double answer : {0.0, 0.3, 1.0})
            EXPECT_DOUBLE_EQ(MapBlockValue(n, 2 * answer + normalised[24] - 1.0), level) << level;
        EXPECT_GE(n.offset, 0.0);
        EXPECT_LE(n.offset + n.scale, 1.0 + 1e-12);
    }
}

TEST(NeuralEnlargeWindow, Normalisation)
{
    std::vector<double> window(kWindowValues, 0.4);
    window[0] = 0.1;
    window[48] = 0.9;  // range 0.8: stretched onto itself
    std::vector<double> normalised(kWindowValues);
    WindowNormalisation n = NormaliseWindow(window.data(), normalised.data());
    EXPECT_DOUBLE_EQ(n.offset, 0.1);
    EXPECT_DOUBLE_EQ(n.scale, 0.8);
    EXPECT_DOUBLE_EQ(normalised[24], 0.4);
    // A small range is stretched to 1/pi, kept inside [0, 1].
    window.assign(kWindowValues, 1.0);
    window[3] = 0.999;
    n = NormaliseWindow(window.data(), normalised.data());
    EXPECT_DOUBLE_EQ(n.offset, 0.6816901138162093);
    EXPECT_NEAR(normalised[3], n.offset, 1e-15);
    EXPECT_NEAR(normalised[0], 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(MapBlockValue(n, normalised[0]), 1.0);
    EXPECT_DOUBLE_EQ(MapBlockValue(n, normalised[3]), 0.999);
    EXPECT_EQ(MapBlockValue(n, 1000.0), 1.0);
    EXPECT_EQ(MapBlockValue(n, -1000.0), 0.0);
}

TEST(NeuralEnlargeWindow, VariantsMirrorAndTranspose)
{
    std::vector<double> window(kWindowValues);
    for (int i = 0; i < kWindowValues; ++i)
        window[static_cast<size_t>(i)] = i;
    std::vector<double> out(kWindowValues);
    const struct {
        int variant;
        bool transposed;
        int at;       // output index
        double from;  // input index found there
    } cases[] = {{0, false, 1, 1},  {1, false, 0, 6},  {2, false, 0, 42}, {3, false, 0, 48},
                 {0, true, 1, 7},   {1, true, 1, 13},  {3, true, 24, 24}, {2, true, 7, 43}};
    for (const auto& c : cases) {
        WindowVariant(window.data(), c.variant, c.transposed, out.data());
        EXPECT_EQ(out[static_cast<size_t>(c.at)], c.from) << c.variant << c.transposed;
    }
}

TEST(NeuralEnlargeMath, FloorDivisionAndModulo)
{
    const int32_t cases[][4] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {-1, 2, -1, 1}, {0, 2, 0, 0},
                                {-3, 1, -3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FloorDiv(c[0], c[1]), c[2]) << c[0];
        EXPECT_EQ(FloorMod(c[0], c[1]), c[3]) << c[0];
    }
}

TEST(CustomScanLineCache, HitsMissesAndFillJobs)
{
    CustomScanLineCache cache(8, 2);
    uint8_t* a = cache.GetLine(10, 5, 20);
    ASSERT_EQ(cache.GetFillJobs().size(), 1u);
    EXPECT_EQ(cache.GetFillJobs()[0].line, a);
    cache.ClearFillJobs();
    // Inside the line: no fill, a pointer at the offset.
    EXPECT_EQ(cache.GetLine(12, 5, 5), a + 2 * 8);
    EXPECT_TRUE(cache.GetFillJobs().empty());
    // Reaching outside: the row's line is refilled.
    cache.GetLine(5, 5, 20);
    EXPECT_EQ(cache.GetFillJobs().size(), 1u);
    cache.ClearFillJobs();
    // GetLines grows the line count and hands out distinct lines.
    uint8_t** rows = cache.GetLines(0, 0, 5, 4);
    EXPECT_EQ(cache.GetLineCount(), 5);
    EXPECT_EQ(cache.GetFillJobs().size(), 5u);
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_NE(rows[i], rows[j]);
    cache.SetPixelSize(2);
    EXPECT_EQ(cache.GetLineCount(), 0);
}

// A row that hits a line at the end of the list must not lose it to a
// later row of the same request.
TEST(CustomScanLineCache, LinesOfOneRequestStayDistinct)
{
    CustomScanLineCache cache(1, 3);
    cache.GetLines(0, 1, 3, 4);  // rows 1, 2, 3 filled in that order: row 1 ends up last
    cache.GetLines(0, 0, 1, 4);  // row 0 replaces the least recently filled line (row 1)
    cache.ClearFillJobs();
    uint8_t* row2 = cache.GetLine(0, 2, 4);
    uint8_t* row3 = cache.GetLine(0, 3, 4);
    EXPECT_TRUE(cache.GetFillJobs().empty());
    // Rows 2 and 3 hit; row 4 misses and must not take the line of row 2,
    // which now sits at the end of the list.
    uint8_t** rows = cache.GetLines(0, 2, 3, 4);
    ASSERT_EQ(cache.GetFillJobs().size(), 1u);
    EXPECT_EQ(rows[0], row2);
    EXPECT_EQ(rows[1], row3);
    EXPECT_NE(rows[2], row2);
    EXPECT_NE(rows[2], row3);
    EXPECT_EQ(cache.GetFillJobs()[0].y, 4);
}

TEST(NeuralEnlarge, Descriptor)
{
    FilterDefinition definition(NeuralEnlarge::kDescriptor);
    EXPECT_EQ(definition.GetId(), 0xA007);
    EXPECT_EQ(definition.GetName(), "Adaptive Scaling");
    EXPECT_EQ(definition.GetFlags(), 0);
}

TEST(NeuralEnlarge, StepModes)
{
    const struct {
        int sw, sh, dw, dh, mode;
    } cases[] = {{10, 10, 10, 10, 0}, {10, 10, 14, 14, 0}, {10, 10, 15, 15, 1}, {10, 10, 20, 20, 1},
                 {10, 10, 20, 10, 2}, {10, 10, 10, 20, 3}, {10, 10, 40, 40, 4}, {10, 10, 34, 34, 1},
                 {10, 10, 35, 35, 4}, {10, 10, 40, 20, 5}, {10, 10, 20, 40, 6}, {10, 10, 40, 10, 7},
                 {10, 10, 10, 40, 8}, {10, 10, 5, 5, 0}};
    for (const auto& c : cases) {
        ImagePtr source = GrayPattern(c.sw, c.sh);
        g_stepMode = -1;
        EnlargeImage(*source, c.dw, c.dh);
        EXPECT_EQ(g_stepMode.load(), c.mode) << c.dw << "x" << c.dh;
    }
}

TEST(NeuralEnlarge, InputRect)
{
    RunManager manager(NeuralEnlarge::kDescriptor, nullptr, nullptr);
    SetScalerGeometry(manager.Params(), 0, 0, 100, 60, 0, 0, 50, 30);
    std::unique_ptr<GfxFilter> filter(CreateGfxFilter<NeuralEnlarge>(manager.GetHost(), -1));
    basalt::Rect rect(10, 20, 7, 4);  // source (5, 10, 3.5, 2)
    filter->GetInputRect(rect, 0);
    EXPECT_EQ(rect, basalt::Rect(5 - 9, 10 - 9, 21 + 9 - 5, 21 + 12 - 10));
}

TEST(NeuralEnlarge, ConstantImageStaysConstant)
{
    const struct {
        int formatId;
        uint16_t value;
    } formats[] = {{basalt::PixelFormatGray16, 0},     {basalt::PixelFormatGray16, 40000},
                   {basalt::PixelFormatGray16, 65535}, {basalt::PixelFormatArgb64, 30000},
                   {basalt::PixelFormatRgb48, 12345}};
    const int sizes[][2] = {{23, 17}, {31, 17}, {46, 34}, {92, 68}, {46, 17}, {70, 51}};
    for (const auto& f : formats) {
        for (const auto& s : sizes) {
            ImagePtr source = ConstantImage(23, 17, f.value, f.formatId);
            ImagePtr dest = EnlargeImage(*source, s[0], s[1]);
            EXPECT_EQ(g_evaluations.load(), 0);
            const int samples = static_cast<int>(dest->GetFormat().GetBytesPerPixel() / 2);
            for (int y = 0; y < s[1]; ++y)
                for (int x = 0; x < s[0]; ++x)
                    for (int c = 0; c < samples; ++c) {
                        ASSERT_EQ(Sample(*dest, x, y, c), Sample(*dest, 0, 0, c)) << x << "," << y;
                        ASSERT_NEAR(Sample(*dest, x, y, c), f.value, 1) << f.formatId << " " << s[0];
                    }
            if (f.formatId == basalt::PixelFormatGray16) {
                EXPECT_EQ(Sample(*dest, 3, 3, 0), f.value);
            }
        }
    }
}

// Below 1.5 no network runs: the output is the cubic resampling, which at
// 1:1 returns the gray input exactly.
TEST(NeuralEnlarge, SmallFactorsUseNoNetwork)
{
    ImagePtr source = GrayPattern(30, 20);
    for (const auto& size : {std::pair{30, 20}, std::pair{44, 29}, std::pair{20, 12}}) {
        ImagePtr dest = EnlargeImage(*source, size.first, size.second);
        EXPECT_EQ(g_evaluations.load(), 0) << size.first;
    }
    ImagePtr same = EnlargeImage(*source, 30, 20);
    EXPECT_TRUE(SameBytes(*source, *same));
    EnlargeImage(*source, 60, 40);
    EXPECT_GT(g_evaluations.load(), 0);
}

// At 2x the destination pixels sit exactly on the doubled image: the output
// is the network's block prediction; with one axis doubled, the pairs across
// the other axis are averaged.
TEST(NeuralEnlarge, DoublingMatchesTheNetworkPrediction)
{
    std::unique_ptr<NeuralNetwork> net(NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize()));
    ASSERT_TRUE(net);
    ImagePtr source = GrayPattern(21, 13);
    const double k = static_cast<double>(255.999f) * static_cast<double>(255.999f);
    const struct {
        int mx, my;
    } modes[] = {{2, 2}, {2, 1}, {1, 2}};
    for (const auto& m : modes) {
        ImagePtr dest = EnlargeImage(*source, 21 * m.mx, 13 * m.my);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x) {
                double q[4];
                ReferenceBlock(*net, *source, x, y, q);
                for (int v = 0; v < 4; ++v) {
                    const int qx = v & 1, qy = v >> 1;
                    if ((m.mx == 1 && qx == 1) || (m.my == 1 && qy == 1))
                        continue;
                    double want = q[v];
                    if (m.my == 1)
                        want = (q[qx] + q[qx + 2]) / 2;
                    if (m.mx == 1)
                        want = (q[2 * qy] + q[2 * qy + 1]) / 2;
                    const int got = Sample(*dest, x * m.mx + qx, y * m.my + qy, 0);
                    ASSERT_NEAR(got, std::trunc(want * k), 1) << m.mx << m.my << " " << x << "," << y << " " << v;
                }
            }
    }
}

TEST(NeuralEnlarge, ThreadsGiveTheSameImage)
{
    ImagePtr source = PatternImage(40, 30, 5);
    for (const auto& size : {std::pair{80, 60}, std::pair{160, 120}, std::pair{97, 45}}) {
        ImagePtr one = EnlargeImage(*source, size.first, size.second, 1);
        ImagePtr four = EnlargeImage(*source, size.first, size.second, 4);
        EXPECT_TRUE(SameBytes(*one, *four)) << size.first;
    }
}

// The weights the captured outputs were made with, kept beside them so that
// retraining the shipped network leaves the comparison standing.
std::vector<uint8_t> g_capturedWeights;

NeuralNetwork* CapturedNetwork(int32_t, int32_t, int32_t)
{
    return NeuralNetwork::LoadFromMemory(g_capturedWeights.data(), g_capturedWeights.size());
}

std::vector<uint8_t> ReadTestFile(const std::string& name)
{
    std::ifstream in(std::string(TARVEX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Outputs as captured before the network was evaluated as blocked matrix
// products: the batched evaluation may round differently, but by less than
// one 16-bit level.
TEST(NeuralEnlarge, WithinOneLevelOfTheCapturedOutput)
{
    g_capturedWeights = ReadTestFile("neuralenlarge_weights.bin");
    ASSERT_NE(std::unique_ptr<NeuralNetwork>(CapturedNetwork(0, 0, 0)), nullptr);
    struct Case {
        const char* file;
        ImagePtr source;
        int factor;
    };
    const Case cases[] = {
        {"neuralenlarge_pattern_4x.raw", PatternImage(30, 22, 11), 4},
        {"neuralenlarge_gray_2x.raw", GrayPattern(24, 18), 2},
    };
    SetDeviceNetworkFactory(CapturedNetwork);
    for (const Case& c : cases) {
        // One thread: the first thread's network is the one the factory gives.
        ImagePtr out =
            EnlargeImage(*c.source, c.source->GetWidth() * c.factor, c.source->GetHeight() * c.factor, 1, 1);
        const std::vector<uint8_t> bytes = ReadTestFile(c.file);
        const size_t perRow = static_cast<size_t>(out->GetBytesPerLine()) / 2;
        ASSERT_EQ(bytes.size(), perRow * 2 * out->GetHeight()) << c.file;
        int worst = 0;
        size_t changed = 0;
        for (int y = 0; y < out->GetHeight(); ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(out->GetRow(y));
            for (size_t i = 0; i < perRow; ++i) {
                uint16_t captured;
                std::memcpy(&captured, &bytes[(y * perRow + i) * 2], 2);
                const int d = std::abs(row[i] - captured);
                worst = std::max(worst, d);
                changed += d != 0;
            }
        }
        std::printf("%s: %zu samples changed, by at most %d\n", c.file, changed, worst);
        EXPECT_LE(worst, 1) << c.file;
    }
    SetDeviceNetworkFactory(nullptr);
}

// Gray pixels of an RGB image stay gray: the colour difference of a gray is
// 0. The fixed offsets of the way back, made for a difference of 32767.5
// where the truncated one is 32767, leave up to two levels between channels;
// a wrong Cr coefficient would leave up to 24.
TEST(NeuralEnlarge, GrayStaysGray)
{
    ImagePtr gray = GrayPattern(24, 16);
    ImagePtr source = NewImage(24, 16, basalt::PixelFormatRgb48);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 3; ++c)
                reinterpret_cast<uint16_t*>(source->GetRow(y))[x * 3 + c] = Sample(*gray, x, y, 0);
    ImagePtr dest = EnlargeImage(*source, 48, 32);
    ImagePtr grayDest = EnlargeImage(*gray, 48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const int g = Sample(*dest, x, y, 1);
            ASSERT_NEAR(Sample(*dest, x, y, 0), g, 2) << x << "," << y;
            ASSERT_NEAR(Sample(*dest, x, y, 2), g, 2) << x << "," << y;
            ASSERT_NEAR(g, Sample(*grayDest, x, y, 0), 1) << x << "," << y;
        }
}

// CMYK is inverted for the luminance and back on output; K rides along as
// a colour-line sample.
TEST(NeuralEnlarge, CmykRoundTrip)
{
    ImagePtr source(basalt::IxaImage::New(18, 12, basalt::PixelFormatCmyk16));
    ASSERT_TRUE(source && source->HasPixels());
    ASSERT_EQ(source->GetFormat().GetBytesPerPixel(), 8u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x) {
            auto* p = reinterpret_cast<uint16_t*>(source->GetRow(y)) + 4 * x;
            p[0] = 10000;  // C
            p[1] = 30000;  // M
            p[2] = 50000;  // Y
            p[3] = 7000;   // K
        }
    // The fixture makes table formats only: the run is set up here.
    ImagePtr dest(basalt::IxaImage::New(36, 24, basalt::PixelFormatCmyk16));
    ASSERT_TRUE(dest && dest->HasPixels());
    {
        IxaImageAccessor input(source.get(), 0);
        IxaImageAccessor output(dest.get(), 0);
        RunManager manager(NeuralEnlarge::kDescriptor, CreateGfxFilter<NeuralEnlarge>, &input);
        SetScalerGeometry(manager.Params(), 0, 0, 36, 24, 0, 0, 18, 12);
        manager.SetThreadCount(2);
        manager.Run(0, output, basalt::Rect(0, 0, 36, 24));
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 36; ++x) {
            ASSERT_NEAR(Sample(*dest, x, y, 0), 10000, 2) << x << "," << y;
            ASSERT_NEAR(Sample(*dest, x, y, 1), 30000, 2) << x << "," << y;
            ASSERT_NEAR(Sample(*dest, x, y, 2), 50000, 2) << x << "," << y;
            ASSERT_EQ(Sample(*dest, x, y, 3), 7000) << x << "," << y;
        }
}

// Extra channels ride along by cubic interpolation: a constant alpha stays.
TEST(NeuralEnlarge, AlphaIsCarried)
{
    ImagePtr source = PatternImage(20, 14, 3);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x)
            reinterpret_cast<uint16_t*>(source->GetRow(y))[x * 4 + 3] = 50000;
    ImagePtr dest = EnlargeImage(*source, 40, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Sample(*dest, x, y, 3), 50000) << x << "," << y;
}

// A batch evaluator on another device: when it works its answers are used,
// when a batch fails the processor computes the line.
// A device whose answers are a little off the processor's, so that the
// output shows whose answers it holds.
class FakeDeviceNetwork : public NeuralNetwork {
public:
    static constexpr double kDeviceOffset = 0.0003;
    static bool s_fail;
    int32_t GetBatchSize() const override { return m_size; }
    void SetBatchSize(int32_t count) override
    {
        m_size = std::min(count, 40);  // a small device: several batches per line
        m_in.assign(static_cast<size_t>(m_size) * 64, 0.0f);
        m_out.assign(static_cast<size_t>(m_size), 0.0f);
    }
    float* GetBatchInput() override { return m_in.data(); }
    int32_t GetBatchStride() const override { return 64; }
    const float* GetBatchOutput() override { return m_out.data(); }
    bool EvaluateBatch() override
    {
        if (s_fail)
            return false;
        double v[kWindowValues];
        for (int32_t i = 0; i < m_size; ++i) {
            for (int e = 0; e < kWindowValues; ++e)
                v[e] = m_in[static_cast<size_t>(i) * 64 + static_cast<size_t>(e)];
            m_out[static_cast<size_t>(i)] = static_cast<float>(Evaluate(v)[0] + kDeviceOffset);
        }
        return true;
    }

private:
    int32_t m_size = 2;
    std::vector<float> m_in;
    std::vector<float> m_out;
};
bool FakeDeviceNetwork::s_fail = false;

NeuralNetwork* MakeFakeDevice(int32_t, int32_t, int32_t)
{
    auto* n = new FakeDeviceNetwork;
    NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize(), n);
    return n;
}

TEST(NeuralEnlarge, DeviceEvaluatorSeam)
{
    ImagePtr source = GrayPattern(30, 18);
    ImagePtr cpu = EnlargeImage(*source, 60, 36);
    SetDeviceNetworkFactory(MakeFakeDevice);
    FakeDeviceNetwork::s_fail = true;
    ImagePtr fallback = EnlargeImage(*source, 60, 36, 1, 1);
    EXPECT_TRUE(SameBytes(*cpu, *fallback));
    FakeDeviceNetwork::s_fail = false;
    ImagePtr device = EnlargeImage(*source, 60, 36, 1, 1);
    ImagePtr typeZero = EnlargeImage(*source, 60, 36, 1, 0);
    SetDeviceNetworkFactory(nullptr);
    EXPECT_TRUE(SameBytes(*cpu, *typeZero));
    int differing = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 60; ++x) {
            ASSERT_NEAR(Sample(*device, x, y, 0), Sample(*cpu, x, y, 0), 64) << x << "," << y;
            differing += Sample(*device, x, y, 0) != Sample(*cpu, x, y, 0);
        }
    EXPECT_GT(differing, 0);  // the device answers were used
}

}  // namespace
}  // namespace gfx::test

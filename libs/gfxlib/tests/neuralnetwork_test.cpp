// The perceptron: initialisation, evaluation, training and its blob.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "basalt/prng.h"
#include "gfxlib/neuralnetwork.h"

namespace gfx::test {
namespace {

// Shape of the built-in network: 49 inputs, five hidden layers of 24 units and one output.
// BlobLayout and BuiltinNetwork derive the 58056-byte size from it.
const std::vector<int32_t> kBuiltinShape = {49, 24, 24, 24, 24, 24, 1};

// Builds a network with the given layer sizes, where the first size is the input count and the
// last is the output count. The default rates are the ones the built-in blob carries, 0.3 and 0.1.
std::unique_ptr<NeuralNetwork> Make(const std::vector<int32_t>& sizes, uint32_t seed, double eta = 0.3,
                                    double mu = 0.1)
{
    auto n = std::make_unique<NeuralNetwork>();
    n->Init(static_cast<int32_t>(sizes.size()), sizes.data(), seed, eta, mu);
    return n;
}

std::vector<uint8_t> Blob(NeuralNetwork& n)
{
    // The first call, with nullptr, only reports the byte count. The second call writes into a
    // buffer of that size and must report the same count, so the two paths cannot disagree.
    std::vector<uint8_t> blob(n.Serialise(nullptr));
    EXPECT_EQ(n.Serialise(blob.data()), blob.size());
    return blob;
}

// Compares two networks field by field with exact equality, so a round trip through a blob must
// reproduce every double bit for bit.
void ExpectSame(NeuralNetwork& a, NeuralNetwork& b)
{
    ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
    EXPECT_EQ(a.GetLearningRate(), b.GetLearningRate());
    EXPECT_EQ(a.GetMomentum(), b.GetMomentum());
    for (int32_t i = 0; i < a.GetLayerCount(); ++i)
        EXPECT_EQ(a.GetLayerSize(i), b.GetLayerSize(i));
    // Starts at 1 because layer 0 is the input and has no weights or biases.
    for (int32_t i = 1; i < a.GetLayerCount(); ++i) {
        EXPECT_EQ(a.Weights(i), b.Weights(i)) << i;
        EXPECT_EQ(a.Biases(i), b.Biases(i)) << i;
        EXPECT_EQ(a.WeightChanges(i), b.WeightChanges(i)) << i;
        EXPECT_EQ(a.BiasChanges(i), b.BiasChanges(i)) << i;
    }
}

// Deterministic inputs in [0, 1) from a seeded generator, so each test sees the same vectors on
// every run.
std::vector<double> RandomInput(size_t n, uint32_t seed)
{
    basalt::Prng prng(seed);
    std::vector<double> v(n);
    for (double& x : v)
        x = prng.NextDouble(0.0, 1.0);
    return v;
}

TEST(NeuralNetwork, InitIsSeededAndReproducible)
{
    auto a = Make(kBuiltinShape, 77);
    auto b = Make(kBuiltinShape, 77);
    auto c = Make(kBuiltinShape, 78);
    ExpectSame(*a, *b);
    // A different seed must give different first-layer weights.
    EXPECT_NE(a->Weights(1), c->Weights(1));
    // Weights then the bias of each unit, all drawn in [-1, 1); changes 0.
    basalt::Prng prng(77);
    // Replays the generator: unit 0's 49 weights come first, then its bias, then unit 1's weights
    // starting at Weights(1)[49]. So the draws go unit by unit, weights before bias.
    for (int32_t k = 0; k < 49; ++k)
        EXPECT_EQ(a->Weights(1)[static_cast<size_t>(k)], prng.NextDouble(-1.0, 1.0));
    EXPECT_EQ(a->Biases(1)[0], prng.NextDouble(-1.0, 1.0));
    EXPECT_EQ(a->Weights(1)[49], prng.NextDouble(-1.0, 1.0));
    // Momentum history starts at zero in all six weighted layers.
    for (int32_t i = 1; i < 7; ++i)
        for (double w : a->WeightChanges(i))
            ASSERT_EQ(w, 0.0);
    EXPECT_EQ(a->GetInputCount(), 49);
    EXPECT_EQ(a->GetOutputCount(), 1);
}

TEST(NeuralNetwork, SerialiseAndLoadReproduceTheNetwork)
{
    const std::vector<std::vector<int32_t>> shapes = {kBuiltinShape, {3, 2}, {5, 4, 3, 2}, {1, 1}};
    for (const auto& shape : shapes) {
        // Rates other than the defaults check that both rates are stored and read back.
        auto n = Make(shape, 5, 0.25, 0.75);
        // Non-zero changes too.
        std::vector<double> in = RandomInput(static_cast<size_t>(shape.front()), 9);
        std::vector<double> target(static_cast<size_t>(shape.back()), 0.7);
        // One training step makes the weight and bias changes non-zero, so the blob's second set
        // of doubles is checked with real data.
        n->Train(in.data(), target.data());
        const std::vector<uint8_t> blob = Blob(*n);
        std::unique_ptr<NeuralNetwork> loaded(NeuralNetwork::LoadFromMemory(blob.data(), blob.size()));
        ASSERT_TRUE(loaded);
        ExpectSame(*n, *loaded);
        // Saving the loaded copy must give the same bytes again.
        EXPECT_EQ(Blob(*loaded), blob);
    }
}

TEST(NeuralNetwork, BlobLayout)
{
    auto n = Make(kBuiltinShape, 1);
    const std::vector<uint8_t> blob = Blob(*n);
    // 4 prefix + 4 version + 4 count + 28 sizes + 16 rates + 2 x 3625 doubles.
    ASSERT_EQ(blob.size(), 58056u);
    // Worked size: weights plus biases are 49*24+24 = 1200, then four layers of 24*24+24 = 600,
    // then 24+1 = 25, so 3625 doubles. Values and changes give 2*3625*8 = 58000 bytes, plus the
    // 56-byte header.
    int32_t ints[10];
    std::memcpy(ints, blob.data(), sizeof ints);
    // The leading int counts the bytes after itself: 58056 - 4 = 58052. ints[1] is the version,
    // ints[2] the layer count, and ints[3] to ints[9] the seven sizes.
    EXPECT_EQ(ints[0], 58052);
    EXPECT_EQ(ints[1], 1);
    EXPECT_EQ(ints[2], 7);
    EXPECT_EQ(ints[3], 49);
    EXPECT_EQ(ints[9], 1);
    double rates[2];
    // The two rates follow the 40 bytes of ints: learning rate first, then momentum.
    std::memcpy(rates, blob.data() + 40, sizeof rates);
    EXPECT_EQ(rates[0], 0.3);
    EXPECT_EQ(rates[1], 0.1);
    double first[2];
    std::memcpy(first, blob.data() + 56, sizeof first);
    EXPECT_EQ(first[0], n->Weights(1)[0]);
    double bias;
    // The first unit's 49 weights take 392 bytes and its bias sits right after them, the same
    // unit-by-unit order as Init's draws.
    std::memcpy(&bias, blob.data() + 56 + 49 * 8, sizeof bias);
    EXPECT_EQ(bias, n->Biases(1)[0]);
}

// Version 2 carries one more int after the momentum; other versions read as 1.
TEST(NeuralNetwork, VersionsLoad)
{
    // For this shape the header is the prefix, version, count, three sizes and two rates: 12 + 12
    // + 16 = 40 bytes. Each case splices at that offset.
    auto n = Make({4, 3, 1}, 3);
    const std::vector<uint8_t> v1 = Blob(*n);
    const struct {
        int32_t version;
        bool extraInt;
    } cases[] = {{2, true}, {7, false}, {0, false}};
    for (const auto& c : cases) {
        // Copies the 40-byte header up to and including the momentum.
        std::vector<uint8_t> blob(v1.begin(), v1.begin() + 12 + 4 * 3 + 16);
        // The inserted four bytes are filler, and the load must still equal the original network,
        // so the loader skips them.
        if (c.extraInt)
            blob.insert(blob.end(), {0xEF, 0xBE, 0xAD, 0xDE});
        blob.insert(blob.end(), v1.begin() + 12 + 4 * 3 + 16, v1.end());
        // The size prefix is rewritten to cover the spliced length, so only the version and the
        // extra int differ from a well-formed blob.
        const uint32_t following = static_cast<uint32_t>(blob.size() - 4);
        std::memcpy(blob.data(), &following, 4);
        // Versions 7 and 0 get no extra int and still load, read the same as version 1.
        std::memcpy(blob.data() + 4, &c.version, 4);
        std::unique_ptr<NeuralNetwork> loaded(NeuralNetwork::LoadFromMemory(blob.data(), blob.size()));
        ASSERT_TRUE(loaded) << c.version;
        ExpectSame(*n, *loaded);
    }
}

TEST(NeuralNetwork, DamagedBlobsAreRefused)
{
    auto n = Make({4, 3, 1}, 3);
    const std::vector<uint8_t> good = Blob(*n);
    // Returns a copy of the good blob with one 32-bit field overwritten at a byte offset. Offset 0
    // is the size prefix, 8 the layer count, and 12 and 16 the first two sizes.
    auto patched = [&](size_t offset, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // Every entry must be refused: empty input, two bytes, a truncated body, and header fields
    // that disagree with the data or lie outside sane ranges.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {1, 0},
        std::vector<uint8_t>(good.begin(), good.end() - 8),          // cut short
        patched(0, static_cast<int32_t>(good.size())),               // count beyond the data
        patched(0, 40),                                              // count too small for the weights
        patched(8, 0),                                               // no layers
        patched(8, 1000000),                                         // absurd layer count
        patched(12, -4),                                             // negative size
        patched(16, 1 << 30),                                        // huge size
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(NeuralNetwork::LoadFromMemory(cases[i].data(), cases[i].size()), nullptr) << i;
    }
    // A given network is left as it was.
    auto other = Make({2, 2}, 4);
    // cases[5] is the blob with zero layers. Loading it into an existing network fails and leaves
    // the target's two layers untouched.
    EXPECT_EQ(NeuralNetwork::LoadFromMemory(cases[5].data(), cases[5].size(), other.get()), nullptr);
    EXPECT_EQ(other->GetLayerCount(), 2);
}

TEST(NeuralNetwork, LoadsIntoAGivenNetwork)
{
    auto n = Make({3, 2, 1}, 11);
    const std::vector<uint8_t> blob = Blob(*n);
    // The target starts with a different shape. Loading replaces its sizes, weights and rates and
    // returns the same pointer.
    auto target = Make(kBuiltinShape, 1);
    EXPECT_EQ(NeuralNetwork::LoadFromMemory(blob.data(), blob.size(), target.get()), target.get());
    ExpectSame(*n, *target);
}

TEST(NeuralNetwork, EvaluateComputesSigmoidLayers)
{
    auto n = Make({2, 2, 1}, 21);
    const double in[2] = {0.25, 0.75};
    // Each unit takes the sigmoid of its bias plus the weighted sum, with unit j's weight for
    // input k at Weights(l)[j*inputs + k]. With 2 inputs here, unit 1 uses indices 2 and 3.
    const double h0 = Sigmoid(n->Biases(1)[0] + in[0] * n->Weights(1)[0] + in[1] * n->Weights(1)[1]);
    const double h1 = Sigmoid(n->Biases(1)[1] + in[0] * n->Weights(1)[2] + in[1] * n->Weights(1)[3]);
    const double out = Sigmoid(n->Biases(2)[0] + h0 * n->Weights(2)[0] + h1 * n->Weights(2)[1]);
    EXPECT_DOUBLE_EQ(n->Evaluate(in)[0], out);
    EXPECT_DOUBLE_EQ(Sigmoid(0.0), 0.5);
}

TEST(NeuralNetwork, ExponentialIsAccurate)
{
    double worst = 0.0;
    // Relative error over about 102000 points spanning ±700, a range where exp stays finite in
    // double precision.
    for (double x = -700.0; x <= 700.0; x += 0.0137) {
        const double want = std::exp(x);
        worst = std::max(worst, std::fabs(NetworkExp(x) - want) / want);
    }
    EXPECT_LT(worst, 1e-15);
    EXPECT_EQ(NetworkExp(0.0), 1.0);
    EXPECT_EQ(Sigmoid(0.0), 0.5);
    // Saturation: a huge positive argument rounds to exactly 1. A huge negative one stays
    // non-negative and tiny rather than turning into NaN.
    EXPECT_EQ(Sigmoid(1000.0), 1.0);
    EXPECT_GE(Sigmoid(-1000.0), 0.0);
    EXPECT_LT(Sigmoid(-1000.0), 1e-300);
}

// The batched evaluation agrees with Evaluate, also for a count that does
// not fill the last group of lanes. Where it fuses multiply-adds it rounds
// differently in the last bits: far below one 16-bit level (1.5e-5). Layers
// of a size that is no multiple of the kernel's block of units, too.
TEST(NeuralNetwork, EvaluateManyMatchesEvaluate)
{
    // kLanes vectors are evaluated side by side. Inputs are laid out group by group, then feature
    // by feature, with each feature holding one value per lane.
    constexpr size_t L = NeuralNetwork::kLanes;
    for (const auto& shape : {kBuiltinShape, std::vector<int32_t>{49, 7, 5, 1}}) {
        auto n = Make(shape, 31);
        for (const size_t count : {size_t(1), size_t(8), size_t(13), size_t(40)}) {
            // Rounds up: a count that leaves a group part-full still needs that group, and its
            // unused lanes stay zero.
            const size_t groups = (count + L - 1) / L;
            std::vector<double> interleaved(groups * 49 * L, 0.0);
            std::vector<std::vector<double>> inputs;
            for (size_t v = 0; v < count; ++v) {
                inputs.push_back(RandomInput(49, static_cast<uint32_t>(100 + v)));
                for (size_t k = 0; k < 49; ++k)
                    interleaved[(v / L) * 49 * L + k * L + v % L] = inputs.back()[k];
            }
            // Filled with -1 so that an output the batch path never writes shows up as a mismatch.
            std::vector<double> out(count, -1.0);
            n->EvaluateMany(interleaved.data(), count, out.data());
            for (size_t v = 0; v < count; ++v)
                EXPECT_NEAR(out[v], n->Evaluate(inputs[v].data())[0], 1e-12) << shape[1] << " " << count << " " << v;
        }
    }
}

// One unit, one input: the training rule written out by hand, including
// that the stored change is the gradient step alone.
TEST(NeuralNetwork, TrainFollowsBackPropagationWithMomentum)
{
    // One input and one output unit, with learning rate 0.5 and momentum 0.25, trained three times
    // on the same pair.
    auto n = Make({1, 1}, 2, 0.5, 0.25);
    double w = n->Weights(1)[0];
    double b = n->Biases(1)[0];
    double dw = 0.0, db = 0.0;
    const double x = 0.8, t = 0.9;
    for (int step = 0; step < 3; ++step) {
        const double o = Sigmoid(b + x * w);
        // The output error times the sigmoid's derivative o(1 - o).
        const double delta = (1 - o) * o * (t - o);
        // The previous change, scaled by the momentum, is applied first, before the new gradient
        // step.
        w += 0.25 * dw;
        b += 0.25 * db;
        // The stored change is only the learning rate times delta (times the input, for the
        // weight), without the momentum term. The next step's momentum therefore uses just this.
        dw = 0.5 * delta * x;
        db = 0.5 * delta;
        w += dw;
        b += db;
        n->Train(&x, &t);
        EXPECT_DOUBLE_EQ(n->Weights(1)[0], w) << step;
        EXPECT_DOUBLE_EQ(n->Biases(1)[0], b) << step;
        EXPECT_DOUBLE_EQ(n->WeightChanges(1)[0], dw) << step;
        EXPECT_DOUBLE_EQ(n->BiasChanges(1)[0], db) << step;
    }
}

TEST(NeuralNetwork, TrainingLearnsASimpleMapping)
{
    // The targets form an exclusive-or pattern scaled to 0.2 and 0.8, which no single unit can
    // fit, so the four hidden units must learn it.
    auto n = Make({2, 4, 1}, 8, 0.5, 0.1);
    const double inputs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const double targets[4] = {0.2, 0.8, 0.8, 0.2};
    auto error = [&] {
        double e = 0.0;
        for (int i = 0; i < 4; ++i)
            e += std::fabs(n->Evaluate(inputs[i])[0] - targets[i]);
        return e;
    };
    const double before = error();
    // 20000 passes over the four pairs, with one Train call per pair.
    for (int epoch = 0; epoch < 20000; ++epoch)
        for (int i = 0; i < 4; ++i)
            n->Train(inputs[i], &targets[i]);
    EXPECT_LT(error(), before);
    // A total absolute error below 0.1 means each output is, on average, within 0.025 of its
    // target.
    EXPECT_LT(error(), 0.1);
}

TEST(NeuralNetwork, BuiltinNetwork)
{
    // The same size BlobLayout derives for kBuiltinShape.
    ASSERT_EQ(BuiltinNetworkBlobSize(), 58056u);
    std::unique_ptr<NeuralNetwork> n(NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize()));
    ASSERT_TRUE(n);
    EXPECT_EQ(n->GetLayerCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(n->GetLayerSize(i), kBuiltinShape[static_cast<size_t>(i)]);
    EXPECT_EQ(n->GetLearningRate(), 0.3);
    EXPECT_EQ(n->GetMomentum(), 0.1);
    std::vector<uint8_t> again(n->Serialise(nullptr));
    n->Serialise(again.data());
    // Re-serialising must give the embedded blob back byte for byte.
    EXPECT_EQ(0, std::memcmp(again.data(), BuiltinNetworkBlob(), again.size()));
    // A base network has no batch evaluator.
    EXPECT_EQ(n->GetBatchSize(), 1);
    EXPECT_FALSE(n->EvaluateBatch());
    EXPECT_EQ(n->GetBatchInput(), nullptr);
}

}  // namespace
}  // namespace gfx::test

#pragma once
// A small fully connected perceptron with sigmoid units, trained by
// back-propagation with a learning rate and momentum, and kept as a
// length-prefixed little-endian blob. NeuralNetworkBase is the interface a
// device-side evaluator implements too; NeuralNetwork evaluates in double
// precision on the processor.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx {

class NeuralNetworkBase {
public:
    NeuralNetworkBase() = default;
    virtual ~NeuralNetworkBase();
    NeuralNetworkBase(const NeuralNetworkBase&) = delete;
    NeuralNetworkBase& operator=(const NeuralNetworkBase&) = delete;

    virtual void Train(const double* input, const double* target) = 0;
    // The last layer's activations, valid until the next call.
    virtual const double* Evaluate(const double* input) = 0;
    // Batch evaluation: a device evaluator takes single-precision vectors at
    // GetBatchStride apart and answers one output vector per input vector.
    virtual int32_t GetBatchSize() const;
    virtual float* GetBatchInput();
    virtual int32_t GetBatchStride() const;
    virtual const float* GetBatchOutput();
    // false: evaluate vector by vector instead.
    virtual bool EvaluateBatch();
    virtual void Init(int32_t layerCount, const int32_t* sizes, uint32_t seed, double learningRate,
                      double momentum) = 0;
    // Writes the blob (prefix included) into buffer when given; returns its
    // byte count.
    virtual uint32_t Serialise(uint8_t* buffer) = 0;
    // Called after the weights changed.
    virtual void CommitWeights();
    virtual int32_t GetInputCount() const = 0;
    virtual int32_t GetOutputCount() const = 0;
    virtual void SetBatchSize(int32_t count);
};

class NeuralNetwork : public NeuralNetworkBase {
public:
    // Windows evaluated together by EvaluateMany; fixed so that the inner
    // loops have a known trip count and vectorise.
    static constexpr size_t kLanes = 8;
    static constexpr uint32_t kLoadSeed = 0x12345678u;

    NeuralNetwork() = default;
    ~NeuralNetwork() override;

    void Train(const double* input, const double* target) override;
    const double* Evaluate(const double* input) override;
    void Init(int32_t layerCount, const int32_t* sizes, uint32_t seed, double learningRate,
              double momentum) override;
    uint32_t Serialise(uint8_t* buffer) override;
    int32_t GetInputCount() const override;
    int32_t GetOutputCount() const override;

    // Reads a blob of size bytes into network (a NeuralNetwork or a class
    // derived from it), or into a new NeuralNetwork when network is null.
    // Returns null, leaving a given network untouched, when the blob is
    // short, inconsistent or describes an implausible network.
    static NeuralNetwork* LoadFromMemory(const void* blob, size_t size, NeuralNetwork* network = nullptr);

    // Evaluates count input vectors of a network with a single output. The
    // inputs are laid out by lanes: for every group of kLanes vectors, input
    // k of lane s at group * n0 * kLanes + k * kLanes + s; count is rounded
    // up to whole groups, whose extra lanes are computed and ignored.
    // output[v] receives vector v's result (count values).
    void EvaluateMany(const double* input, size_t count, double* output);

    int32_t GetLayerCount() const { return static_cast<int32_t>(m_sizes.size()); }
    int32_t GetLayerSize(int32_t layer) const { return m_sizes[static_cast<size_t>(layer)]; }
    double GetLearningRate() const { return m_learningRate; }
    double GetMomentum() const { return m_momentum; }
    // Layer i >= 1: unit j's weights at j * n[i-1], then the biases.
    std::vector<double>& Weights(int32_t layer) { return m_layers[static_cast<size_t>(layer)].weights; }
    std::vector<double>& Biases(int32_t layer) { return m_layers[static_cast<size_t>(layer)].biases; }
    std::vector<double>& WeightChanges(int32_t layer) { return m_layers[static_cast<size_t>(layer)].weightChanges; }
    std::vector<double>& BiasChanges(int32_t layer) { return m_layers[static_cast<size_t>(layer)].biasChanges; }
    const std::vector<double>& Activations(int32_t layer) const
    {
        return m_layers[static_cast<size_t>(layer)].activations;
    }

private:
    struct Layer {
        std::vector<double> activations;
        std::vector<double> weights;  // units x inputs, row-major
        std::vector<double> biases;
        std::vector<double> errors;
        std::vector<double> weightChanges;
        std::vector<double> biasChanges;
    };

    void Clear();

    std::vector<int32_t> m_sizes;
    std::vector<Layer> m_layers;
    double m_learningRate = 0.0;
    double m_momentum = 0.0;
    // Lane-major activations of EvaluateMany, two ping-pong buffers, and
    // every layer's weights and biases (null for the input layer).
    std::vector<double> m_laneA;
    std::vector<double> m_laneB;
    std::vector<const double*> m_layerWeights;
    std::vector<const double*> m_layerBiases;
};

// The pieces of NetworkExp, shared with its vectorised twin in the batch
// evaluation, which must give the same bits.
namespace networkexp {
constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52: rounds to an integer in the low bits
constexpr double kLog2e = 1.4426950408889634;
constexpr double kLn2Hi = 0.6931471803691238;
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kLimit = 700.0;

// The Taylor coefficients of e^r from r^13 down to r^0.
constexpr double kTaylor[14] = {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,
                                1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,        0.5,
                                1.0,                1.0};

// e^r for |r| <= ln 2 / 2: its Taylor polynomial in Horner form. T is a
// double or a vector of doubles.
template <class T>
inline T Polynomial(T r)
{
    T p = r * kTaylor[0] + kTaylor[1];
#pragma GCC unroll 12
    for (int k = 2; k < 14; ++k)
        p = p * r + kTaylor[k];
    return p;
}

// NetworkExp on every element of the N vectors x[0 ... N - 1], in place. V
// is a GCC vector of doubles; Bits is the vector of 64-bit integers of the
// same size. Each step is taken for all N before the next, so that their
// chains of dependent steps run side by side; every value gets the same
// operations as alone.
template <class V, class Bits, int N>
__attribute__((always_inline)) inline void ExpMany(V* x)
{
    const V lo = V{} - kLimit;
    const V hi = V{} + kLimit;
    V t[N], r[N], p[N];
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        const V v = x[i] < lo ? lo : (x[i] > hi ? hi : x[i]);
        t[i] = v * kLog2e + kMagic;
        const V n = t[i] - kMagic;
        r[i] = (v - n * kLn2Hi) - n * kLn2Lo;
        p[i] = r[i] * kTaylor[0] + kTaylor[1];
    }
#pragma GCC unroll 12
    for (int k = 2; k < 14; ++k) {
#pragma GCC unroll 16
        for (int i = 0; i < N; ++i)
            p[i] = p[i] * r[i] + kTaylor[k];
    }
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        const Bits exponent = (std::bit_cast<Bits>(t[i]) - std::bit_cast<uint64_t>(kMagic) + 1023) << 52;
        x[i] = p[i] * std::bit_cast<V>(exponent);
    }
}

// NetworkExp on every element of V.
template <class V, class Bits>
__attribute__((always_inline)) inline V ExpVector(V x)
{
    ExpMany<V, Bits, 1>(&x);
    return x;
}
}  // namespace networkexp

// e^x for |x| <= 700 (clamped beyond) to within a few units in the last
// place, written without branches or calls so that loops over it vectorise.
inline double NetworkExp(double x)
{
    using namespace networkexp;
    x = x < -kLimit ? -kLimit : (x > kLimit ? kLimit : x);
    const double t = x * kLog2e + kMagic;
    const double n = t - kMagic;
    const double r = (x - n * kLn2Hi) - n * kLn2Lo;
    const double p = Polynomial(r);
    const uint64_t exponent = (std::bit_cast<uint64_t>(t) - std::bit_cast<uint64_t>(kMagic) + 1023) << 52;
    return p * std::bit_cast<double>(exponent);
}

// The logistic function 1 / (e^-x + 1).
inline double Sigmoid(double x)
{
    return 1.0 / (NetworkExp(-x) + 1.0);
}

// The weights delivered with the system (49 inputs, five hidden layers of
// 24 units, one output) as a version-1 blob.
const uint8_t* BuiltinNetworkBlob();
size_t BuiltinNetworkBlobSize();

}  // namespace gfx

// The processor network: set-up, evaluation, training and the blob.

#include "gfxlib/neuralnetwork.h"

#include <cmath>
#include <cstring>

#include "basalt/file.h"
#include "basalt/prng.h"

namespace gfx {

namespace {

// Networks larger than this are not something this system builds; a blob
// claiming more is treated as damaged.
constexpr int32_t kMaxLayers = 64;
// These limits bound what LoadFromMemory will accept, before it allocates anything.
constexpr int32_t kMaxLayerSize = 65536;
constexpr uint64_t kMaxParameters = uint64_t(1) << 26;

// Weights and biases of layers 1 ... L-1; 0 when the sizes are unusable.
uint64_t ParameterCount(const int32_t* sizes, int32_t layerCount)
{
    uint64_t total = 0;
    for (int32_t i = 1; i < layerCount; ++i)
        total += uint64_t(sizes[i]) * (uint64_t(sizes[i - 1]) + 1);
    return total;
}

}  // namespace

NeuralNetworkBase::~NeuralNetworkBase() = default;

// These base defaults describe a network with no batch evaluator, so PredictRowOnDevice declines
// it.
int32_t NeuralNetworkBase::GetBatchSize() const { return 1; }
float* NeuralNetworkBase::GetBatchInput() { return nullptr; }
int32_t NeuralNetworkBase::GetBatchStride() const { return 0; }
const float* NeuralNetworkBase::GetBatchOutput() { return nullptr; }
bool NeuralNetworkBase::EvaluateBatch() { return false; }
void NeuralNetworkBase::CommitWeights() {}
void NeuralNetworkBase::SetBatchSize(int32_t) {}

NeuralNetwork::~NeuralNetwork() = default;

void NeuralNetwork::Clear()
{
    m_sizes.clear();
    m_layers.clear();
    m_laneA.clear();
    m_laneB.clear();
    m_layerWeights.clear();
    m_layerBiases.clear();
}

// Builds the layers from the given sizes and draws every weight and bias from a Prng seeded with
// seed, so the same seed gives the same start. Unit j's weights are the contiguous run from j *
// inputs. The input layer has activations only.
void NeuralNetwork::Init(int32_t layerCount, const int32_t* sizes, uint32_t seed, double learningRate,
                         double momentum)
{
    Clear();
    m_learningRate = learningRate;
    m_momentum = momentum;
    // With no layers or no sizes, the network stays empty, though the rates are still set.
    if (layerCount <= 0 || !sizes)
        return;
    m_sizes.assign(sizes, sizes + layerCount);
    m_layers.resize(static_cast<size_t>(layerCount));
    basalt::Prng prng(seed);
    size_t widest = 0;
    for (int32_t i = 0; i < layerCount; ++i) {
        Layer& layer = m_layers[static_cast<size_t>(i)];
        const size_t units = static_cast<size_t>(m_sizes[static_cast<size_t>(i)]);
        widest = std::max(widest, units);
        layer.activations.assign(units, 0.0);
        if (i == 0)
            continue;
        const size_t inputs = static_cast<size_t>(m_sizes[static_cast<size_t>(i - 1)]);
        layer.weights.resize(units * inputs);
        layer.biases.resize(units);
        for (size_t j = 0; j < units; ++j) {
            for (size_t k = 0; k < inputs; ++k)
                layer.weights[j * inputs + k] = prng.NextDouble(-1.0, 1.0);
            layer.biases[j] = prng.NextDouble(-1.0, 1.0);
        }
        layer.errors.assign(units, 0.0);
        layer.weightChanges.assign(units * inputs, 0.0);
        layer.biasChanges.assign(units, 0.0);
    }
    // The two lane buffers hold the widest layer for kLanes vectors, and EvaluateMany alternates
    // between them.
    m_laneA.assign(widest * kLanes, 0.0);
    m_laneB.assign(widest * kLanes, 0.0);
    // The vectors keep their storage from here on.
    m_layerWeights.assign(m_layers.size(), nullptr);
    // Entry 0 of each pointer table stays null because the input layer has no weights.
    m_layerBiases.assign(m_layers.size(), nullptr);
    for (size_t i = 1; i < m_layers.size(); ++i) {
        m_layerWeights[i] = m_layers[i].weights.data();
        m_layerBiases[i] = m_layers[i].biases.data();
    }
}

int32_t NeuralNetwork::GetInputCount() const { return m_sizes.empty() ? 0 : m_sizes.front(); }

int32_t NeuralNetwork::GetOutputCount() const { return m_sizes.empty() ? 0 : m_sizes.back(); }

// Reads as many values from input as the input layer has units. The returned pointer is into the
// last layer's activations, so the next Evaluate or Train overwrites what it points at.
const double* NeuralNetwork::Evaluate(const double* input)
{
    if (m_layers.empty())
        return nullptr;
    std::vector<double>& first = m_layers[0].activations;
    std::copy(input, input + first.size(), first.begin());
    for (size_t i = 1; i < m_layers.size(); ++i) {
        const std::vector<double>& in = m_layers[i - 1].activations;
        Layer& layer = m_layers[i];
        const size_t inputs = in.size();
        for (size_t j = 0; j < layer.activations.size(); ++j) {
            const double* w = &layer.weights[j * inputs];
            double x = layer.biases[j];
            for (size_t k = 0; k < inputs; ++k)
                x += in[k] * w[k];
            layer.activations[j] = Sigmoid(x);
        }
    }
    return m_layers.back().activations.data();
}

// Backpropagation with momentum on one sample. It evaluates the input, computes the errors from
// the top layer down, then updates the weights.
void NeuralNetwork::Train(const double* input, const double* target)
{
    if (m_layers.size() < 2)
        return;
    const double* out = Evaluate(input);
    const size_t last = m_layers.size() - 1;
    Layer& top = m_layers[last];
    for (size_t j = 0; j < top.errors.size(); ++j)
        top.errors[j] = (1.0 - out[j]) * out[j] * (target[j] - out[j]);
    // Errors of the hidden layers use the weights before this step changes them.
    for (size_t i = last - 1; i >= 1; --i) {
        Layer& layer = m_layers[i];
        const Layer& above = m_layers[i + 1];
        const size_t units = layer.activations.size();
        for (size_t j = 0; j < units; ++j) {
            double sum = 0.0;
            for (size_t k = 0; k < above.errors.size(); ++k)
                sum += above.weights[k * units + j] * above.errors[k];
            const double a = layer.activations[j];
            layer.errors[j] = sum * a * (1.0 - a);
        }
    }
    // The previous step's changes, times momentum, are applied first. The new changes stored below
    // exclude that momentum part. For example, a previous change of 0.1 with momentum 0.9 and a
    // new change of 0.02 moves the weight by 0.11 and stores 0.02.
    for (size_t i = 1; i <= last; ++i) {
        Layer& layer = m_layers[i];
        for (size_t n = 0; n < layer.weights.size(); ++n)
            layer.weights[n] += m_momentum * layer.weightChanges[n];
        for (size_t j = 0; j < layer.biases.size(); ++j)
            layer.biases[j] += m_momentum * layer.biasChanges[j];
    }
    for (size_t i = 1; i <= last; ++i) {
        Layer& layer = m_layers[i];
        const std::vector<double>& in = m_layers[i - 1].activations;
        const size_t inputs = in.size();
        for (size_t j = 0; j < layer.errors.size(); ++j) {
            const double step = m_learningRate * layer.errors[j];
            for (size_t k = 0; k < inputs; ++k) {
                const double change = step * in[k];
                layer.weightChanges[j * inputs + k] = change;
                layer.weights[j * inputs + k] += change;
            }
            layer.biasChanges[j] = step;
            layer.biases[j] += step;
        }
    }
    CommitWeights();
}

// Writes the byte count, version 1, the layer count, the sizes and both rates. Then, for each
// unit, it writes the weights followed by the bias, and the changes in the same order. A null
// buffer still builds the blob and returns its size. For example, sizes {2, 1} take 84 bytes in
// all.
uint32_t NeuralNetwork::Serialise(uint8_t* buffer)
{
    basalt::MemFile* file = basalt::MemFile::CreateEmpty();
    file->WriteInt32(0);  // the byte count, filled in below
    file->WriteInt32(1);
    file->WriteInt32(static_cast<int32_t>(m_sizes.size()));
    for (const int32_t size : m_sizes)
        file->WriteInt32(size);
    file->WriteDouble(m_learningRate);
    file->WriteDouble(m_momentum);
    for (size_t i = 1; i < m_layers.size(); ++i) {
        const Layer& layer = m_layers[i];
        const size_t inputs = m_layers[i - 1].activations.size();
        for (size_t j = 0; j < layer.biases.size(); ++j) {
            file->Write(&layer.weights[j * inputs], static_cast<uint32_t>(inputs * sizeof(double)));
            file->WriteDouble(layer.biases[j]);
        }
    }
    for (size_t i = 1; i < m_layers.size(); ++i) {
        const Layer& layer = m_layers[i];
        const size_t inputs = m_layers[i - 1].activations.size();
        for (size_t j = 0; j < layer.biases.size(); ++j) {
            file->Write(&layer.weightChanges[j * inputs], static_cast<uint32_t>(inputs * sizeof(double)));
            file->WriteDouble(layer.biasChanges[j]);
        }
    }
    const auto total = static_cast<uint32_t>(file->Size());
    // The stored count excludes its own 4 bytes, so the example above stores 80.
    const uint32_t following = total - 4;
    std::memcpy(file->Data(), &following, 4);
    if (buffer)
        std::memcpy(buffer, file->Data(), total);
    file->Close();
    return total;
}

// Validates the header against the size limits and the byte count, then loads into the given
// network or a new one, which the caller then owns. On rejection it returns nullptr without
// touching network.
NeuralNetwork* NeuralNetwork::LoadFromMemory(const void* blob, size_t size, NeuralNetwork* network)
{
    if (!blob || size < 4)
        return nullptr;
    uint32_t following = 0;
    std::memcpy(&following, blob, 4);
    if (following > size - 4)
        return nullptr;
    // The byte count bounds every read: a short read gives zeros, which
    // the checks below turn down.
    basalt::MemFile* file = basalt::MemFile::CreateOver(const_cast<uint8_t*>(static_cast<const uint8_t*>(blob) + 4),
                                                        following);
    const int32_t version = file->ReadInt32();
    const int32_t layerCount = file->ReadInt32();
    std::vector<int32_t> sizes;
    bool ok = layerCount >= 2 && layerCount <= kMaxLayers;
    for (int32_t i = 0; ok && i < layerCount; ++i) {
        sizes.push_back(file->ReadInt32());
        ok = sizes.back() >= 1 && sizes.back() <= kMaxLayerSize;
    }
    const uint64_t parameters = ok ? ParameterCount(sizes.data(), layerCount) : 0;
    ok = ok && parameters <= kMaxParameters;
    // The header is version and layer count (8 bytes), the sizes, and two doubles (16), plus 4
    // bytes for version 2. Each parameter appears twice, as a value and a change, at 8 bytes each.
    // For sizes {2, 1}: 32 + 3 * 16 = 80.
    const int64_t header = 8 + 4 * int64_t(layerCount) + 16 + (version == 2 ? 4 : 0);
    ok = ok && int64_t(following) >= header + int64_t(parameters) * 16;
    if (!ok) {
        file->Close();
        return nullptr;
    }
    const double learningRate = file->ReadDouble();
    const double momentum = file->ReadDouble();
    if (version == 2)
        file->ReadInt32();
    NeuralNetwork* target = network ? network : new NeuralNetwork;
    target->Init(layerCount, sizes.data(), kLoadSeed, learningRate, momentum);
    // Pass 0 reads weights and biases, and pass 1 reads their changes, in Serialise's order.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i < layerCount; ++i) {
            Layer& layer = target->m_layers[static_cast<size_t>(i)];
            const size_t inputs = static_cast<size_t>(sizes[static_cast<size_t>(i - 1)]);
            std::vector<double>& weights = pass == 0 ? layer.weights : layer.weightChanges;
            std::vector<double>& biases = pass == 0 ? layer.biases : layer.biasChanges;
            for (size_t j = 0; j < biases.size(); ++j) {
                file->Read(&weights[j * inputs], static_cast<uint32_t>(inputs * sizeof(double)));
                biases[j] = file->ReadDouble();
            }
        }
    }
    file->Close();
    // The blocked kernel reads the weights through the pointer tables that Init set up.
    target->CommitWeights();
    return target;
}

}  // namespace gfx

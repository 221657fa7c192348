/*
 * Trains the enlargement network on 8-bit photos. Candidate windows are collected once from the
 * reduced luminance planes and weighted by how much their normalised errors count in luminance.
 * Each step draws windows in proportion to that weight, renders each again under a random exposure
 * and turns it into eight examples, one per variant and transposition. Worker threads each run one
 * slice of the batch with their own activations and gradients. The summed gradients are then
 * applied with Adam under a cosine-decayed rate. Params holds the working weights: they are read
 * from the network at the start and written back only by Export.
 */
#include "trainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "basalt/prng.h"
#include "gfxlib/neuralenlarge.h"

namespace nettrain {

namespace {

// A window centre in one reduced photo; cumulative lets a binary search draw candidates in
// proportion to their importance.
struct Candidate {
    // Index into both photos and reduced, which must be in the same order.
    uint32_t photo;
    int32_t x;
    int32_t y;
    double cumulative;  // sum of the importance of this and all earlier candidates
};

// One training vector: normalised inputs, target, weight.
struct Example {
    // The window after NormaliseWindow and WindowVariant.
    double input[gfx::kWindowValues];
    // Built by MakeExample, always within 0 ... 1.
    double target;
    // Scales both this example's share of the loss and its output delta in Backward.
    double weight;
};

// The network's parameters as flat per-layer arrays.
struct Params {
    // Units per layer, where sizes[0] is the input count; w[0] and b[0] stay empty because the
    // input layer has no weights.
    std::vector<int32_t> sizes;
    std::vector<std::vector<double>> w;  // [layer] units x inputs
    // Indexed [layer][unit].
    std::vector<std::vector<double>> b;
};

// Per-thread forward and backward state over a slice of the batch,
// feature-major ([unit][example]).
struct Worker {
    // act[i] holds layer i's outputs, and act[0] holds the inputs. Each is laid out unit * m +
    // example for the slice's m examples.
    std::vector<std::vector<double>> act;
    // delta[i] holds the loss gradient with respect to layer i's pre-sigmoid sums, in the same
    // layout.
    std::vector<std::vector<double>> delta;
    // gw and gb sum the slice's weight and bias gradients; RunSlice clears them first.
    std::vector<std::vector<double>> gw;
    std::vector<std::vector<double>> gb;
    // The weighted squared error and the weight total of the slice, used for the update's mean and
    // the printed rms.
    double loss = 0.0;
    double weight = 0.0;
};

// A sampled window as the network sees it after an exposure change: the
// 8-bit photo's values scaled by exposure, rounded and clamped, then reduced
// 2 x 2 exactly as a small 8-bit photo holds it. The truth is the exposed
// photo's luminance at the four quarters of the centre pixel.
struct ExposedWindow {
    double window[gfx::kWindowValues];
    double quarters[4];
};

// Takes 8-bit R, G, B values and widens each by 257 onto the 16-bit scale.
double Luma8(const uint32_t* rgb)
{
    // The same sum as Luminance() so that exposure 1 gives its values exactly.
    return (0.114 * (rgb[2] * 257) + 0.587 * (rgb[1] * 257) + 0.299 * (rgb[0] * 257)) / 65535.0;
}

ExposedWindow MakeWindow(const RgbImage& photo, const Candidate& c, double exposure)
{
    // The 14 x 14 block of the photo under the 7 x 7 window; candidates lie
    // at least 3 pixels inside the reduced photo, so no edge is reached.
    constexpr int32_t kSide = 14;
    uint32_t block[kSide * kSide * 3];
    // Window pixel (3, 3) is the candidate, so the block starts 6 full-size pixels up and left of
    // twice its position: candidate (10, 5) starts at (14, 4).
    const int32_t x0 = 2 * (c.x - 3), y0 = 2 * (c.y - 3);
    for (int32_t r = 0; r < kSide; ++r) {
        const uint16_t* row = &photo.samples[(static_cast<size_t>(y0 + r) * photo.width + x0) * 3];
        for (int32_t k = 0; k < kSide * 3; ++k) {
            // Each channel sample goes to 8 bits, is scaled by exposure, rounded to nearest and
            // clamped. For example, 200 at exposure 1.4 gives 280, which is clamped to 255.
            const double v = std::nearbyint(Sample8(row[k]) * exposure);
            block[r * kSide * 3 + k] = static_cast<uint32_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    ExposedWindow w;
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t q = 0; q < 7; ++q) {
            uint32_t rgb[3];
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](int32_t yy, int32_t xx) { return block[(yy * kSide + xx) * 3 + ch]; };
                // Each window pixel averages its 2 x 2 block per channel, rounded as in Reduce2x2,
                // so exposure 1 reproduces the reduced plane's values.
                const uint32_t sum =
                    at(2 * r, 2 * q) + at(2 * r, 2 * q + 1) + at(2 * r + 1, 2 * q) + at(2 * r + 1, 2 * q + 1);
                rgb[ch] = (sum + 2) / 4;
            }
            w.window[r * 7 + q] = Luma8(rgb);
        }
    for (int v = 0; v < 4; ++v)
        w.quarters[v] = Luma8(&block[((6 + (v >> 1)) * kSide + 6 + (v & 1)) * 3]);
    return w;
}

// What the filter computes from the network for quarter v: the block value
// sigma(variant) + sigma(transposed) + nc - 1 in normalised units. Each of
// the two outputs learns half of target - nc + 1.
Example MakeExample(const ExposedWindow& w, const gfx::WindowNormalisation& n, const double* normalised, int variant,
                    bool transposed)
{
    Example e;
    gfx::WindowVariant(normalised, variant, transposed, e.input);
    const double truth = w.quarters[variant];
    // tn puts the truth into the same normalised units as the inputs and the centre nc.
    const double tn = (truth - n.min) * n.scale / n.range + n.offset;
    const double nc = normalised[gfx::kWindowValues / 2];
    // For example, tn 0.7 and nc 0.4 give a target of 0.65. Two outputs of 0.65 plus 0.4 minus 1
    // give back 0.7, as NeuralDouble sums them. The clamp keeps the target reachable by a sigmoid
    // when tn - nc lies outside -1 ... 1.
    e.target = std::clamp((tn - nc + 1.0) / 2.0, 0.0, 1.0);
    // Candidates are drawn in proportion to how much their errors count in
    // luminance, so every example weighs the same.
    e.weight = 1.0;
    return e;
}

// Runs the slice's m examples through every layer after act[0] has been filled. The feature-major
// layout makes each inner loop run over examples at unit stride.
void Forward(const Params& p, Worker& wk, size_t m)
{
    for (size_t i = 1; i < p.sizes.size(); ++i) {
        const size_t in = static_cast<size_t>(p.sizes[i - 1]);
        const size_t out = static_cast<size_t>(p.sizes[i]);
        const std::vector<double>& a = wk.act[i - 1];
        std::vector<double>& z = wk.act[i];
        for (size_t j = 0; j < out; ++j) {
            double* zj = &z[j * m];
            // Each sum starts at the bias and gets the weighted inputs added. The sigmoid is then
            // applied in place, so act[i] ends as outputs.
            std::fill(zj, zj + m, p.b[i][j]);
            for (size_t k = 0; k < in; ++k) {
                const double w = p.w[i][j * in + k];
                const double* ak = &a[k * m];
                for (size_t s = 0; s < m; ++s)
                    zj[s] += ak[s] * w;
            }
            for (size_t s = 0; s < m; ++s)
                zj[s] = 1.0 / (std::exp(-zj[s]) + 1.0);
        }
    }
}

// Needs Forward's activations for the same m examples. It adds to gw, gb, loss and weight, which
// RunSlice clears beforehand.
void Backward(const Params& p, Worker& wk, const Example* ex, size_t m)
{
    const size_t last = p.sizes.size() - 1;
    for (size_t s = 0; s < m; ++s) {
        const double o = wk.act[last][s];
        const double err = o - ex[s].target;
        wk.loss += ex[s].weight * err * err;
        wk.weight += ex[s].weight;
        // weight * (o - target) * o (1 - o) is the gradient of half the weighted squared error,
        // taken through the output sigmoid.
        wk.delta[last][s] = ex[s].weight * err * o * (1.0 - o);
    }
    // From the top layer down, each layer's deltas give its bias and weight gradients and are then
    // pushed through its weights to the layer below.
    for (size_t i = last; i >= 1; --i) {
        const size_t in = static_cast<size_t>(p.sizes[i - 1]);
        const size_t out = static_cast<size_t>(p.sizes[i]);
        for (size_t j = 0; j < out; ++j) {
            const double* dj = &wk.delta[i][j * m];
            double sb = 0.0;
            for (size_t s = 0; s < m; ++s)
                sb += dj[s];
            wk.gb[i][j] += sb;
            for (size_t k = 0; k < in; ++k) {
                const double* ak = &wk.act[i - 1][k * m];
                double g = 0.0;
                for (size_t s = 0; s < m; ++s)
                    g += dj[s] * ak[s];
                wk.gw[i][j * in + k] += g;
            }
        }
        // Layer 0 holds the inputs and needs no delta, so the pass ends after the first weight
        // layer's gradients.
        if (i == 1)
            break;
        std::vector<double>& below = wk.delta[i - 1];
        // Only in * m entries are used; the buffer is sized for the full slice, which may be
        // longer than m.
        std::fill(below.begin(), below.begin() + static_cast<std::ptrdiff_t>(in * m), 0.0);
        for (size_t j = 0; j < out; ++j) {
            const double* dj = &wk.delta[i][j * m];
            for (size_t k = 0; k < in; ++k) {
                const double w = p.w[i][j * in + k];
                double* bk = &below[k * m];
                for (size_t s = 0; s < m; ++s)
                    bk[s] += w * dj[s];
            }
        }
        // Multiplying by a (1 - a), the sigmoid's slope at the lower layer's output, turns the
        // summed deltas into that layer's pre-sigmoid deltas.
        for (size_t k = 0; k < in; ++k) {
            double* bk = &below[k * m];
            const double* ak = &wk.act[i - 1][k * m];
            for (size_t s = 0; s < m; ++s)
                bk[s] *= ak[s] * (1.0 - ak[s]);
        }
    }
}

// Computes into wk the gradients of batch[first] to batch[first + count - 1], clearing wk first.
// An empty slice leaves zeros, so summing over all workers stays correct.
void RunSlice(const Params& p, Worker& wk, const std::vector<Example>& batch, size_t first, size_t count)
{
    const size_t n0 = static_cast<size_t>(p.sizes[0]);
    for (size_t i = 1; i < p.sizes.size(); ++i) {
        std::fill(wk.gw[i].begin(), wk.gw[i].end(), 0.0);
        std::fill(wk.gb[i].begin(), wk.gb[i].end(), 0.0);
    }
    wk.loss = wk.weight = 0.0;
    if (count == 0)
        return;
    // Transposes the examples into act[0]'s unit * count + example layout.
    for (size_t s = 0; s < count; ++s)
        for (size_t k = 0; k < n0; ++k)
            wk.act[0][k * count + s] = batch[first + s].input[k];
    Forward(p, wk, count);
    Backward(p, wk, &batch[first], count);
}

// Writes the parameters into the network as an all-sigmoid network with
// zero changes.
void Export(const Params& p, gfx::NeuralNetwork& network)
{
    // Layer 0 has no weights, so copying starts at layer 1.
    for (int32_t i = 1; i < network.GetLayerCount(); ++i) {
        network.Weights(i) = p.w[static_cast<size_t>(i)];
        network.Biases(i) = p.b[static_cast<size_t>(i)];
        std::fill(network.WeightChanges(i).begin(), network.WeightChanges(i).end(), 0.0);
        std::fill(network.BiasChanges(i).begin(), network.BiasChanges(i).end(), 0.0);
    }
    network.CommitWeights();
}

// Lists every centre at least 3 pixels inside its reduced plane whose 7 x 7 window spans at least
// minRange. The inset keeps MakeWindow's 14 x 14 block inside a photo twice the plane's size.
std::vector<Candidate> CollectCandidates(const std::vector<Plane>& reduced, double minRange)
{
    std::vector<Candidate> out;
    double window[gfx::kWindowValues];
    double total = 0.0;
    for (uint32_t i = 0; i < reduced.size(); ++i) {
        const Plane& r = reduced[i];
        for (int32_t y = 3; y + 3 < r.height; ++y)
            for (int32_t x = 3; x + 3 < r.width; ++x) {
                r.Window(x, y, window);
                const auto [lo, hi] = std::minmax_element(window, window + gfx::kWindowValues);
                if (*hi - *lo < minRange)
                    continue;
                // A normalised error is range / scale larger in luminance.
                const gfx::WindowNormalisation n = gfx::NormaliseWindow(window, nullptr);
                // Importance is (range / scale) squared, the squared factor by which a normalised
                // error grows in luminance. Drawing candidates in proportion to it has the effect
                // of weighting each example by it.
                const double k = n.range / n.scale;
                total += k * k;
                out.push_back({i, x, y, total});
            }
    }
    return out;
}

}  // namespace

void Train(gfx::NeuralNetwork& network, const std::vector<RgbImage>& photos, const std::vector<Plane>& reduced,
           const TrainOptions& options)
{
    // Copies the network's layer sizes, weights and biases into p.
    Params p;
    const int32_t layers = network.GetLayerCount();
    for (int32_t i = 0; i < layers; ++i)
        p.sizes.push_back(network.GetLayerSize(i));
    p.w.resize(static_cast<size_t>(layers));
    p.b.resize(static_cast<size_t>(layers));
    for (int32_t i = 1; i < layers; ++i) {
        p.w[static_cast<size_t>(i)] = network.Weights(i);
        p.b[static_cast<size_t>(i)] = network.Biases(i);
    }
    const std::vector<Candidate> candidates = CollectCandidates(reduced, options.minRange);
    std::printf("%zu training windows (each with 8 variants)\n", candidates.size());
    if (candidates.empty())
        return;

    // Each window gives 8 examples, so 64 windows make a batch of 512, and 3 threads give slices
    // of up to 171.
    const size_t batchSize = static_cast<size_t>(options.windowsPerBatch) * 8;
    const size_t threads = static_cast<size_t>(std::max(1, options.threads));
    const size_t slice = (batchSize + threads - 1) / threads;
    std::vector<Worker> workers(threads);
    for (Worker& wk : workers) {
        wk.act.resize(p.sizes.size());
        wk.delta.resize(p.sizes.size());
        wk.gw.resize(p.sizes.size());
        wk.gb.resize(p.sizes.size());
        for (size_t i = 0; i < p.sizes.size(); ++i) {
            // Buffers are sized for a full slice; a shorter last slice uses the front part at its
            // own stride.
            wk.act[i].assign(static_cast<size_t>(p.sizes[i]) * slice, 0.0);
            wk.delta[i].assign(static_cast<size_t>(p.sizes[i]) * slice, 0.0);
            wk.gw[i].assign(p.w[i].size(), 0.0);
            wk.gb[i].assign(p.b[i].size(), 0.0);
        }
    }
    // Adam moments.
    std::vector<std::vector<double>> mw(p.w.size()), vw(p.w.size()), mb(p.b.size()), vb(p.b.size());
    for (size_t i = 0; i < p.w.size(); ++i) {
        mw[i].assign(p.w[i].size(), 0.0);
        vw[i].assign(p.w[i].size(), 0.0);
        mb[i].assign(p.b[i].size(), 0.0);
        vb[i].assign(p.b[i].size(), 0.0);
    }
    // b1t and b2t carry beta1 and beta2 raised to the step count, for Adam's bias correction.
    const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
    double b1t = 1.0, b2t = 1.0;
    basalt::Prng prng(options.seed);
    std::vector<Example> batch(batchSize);
    double lossSum = 0.0, weightSum = 0.0;
    for (int64_t step = 0; step < options.steps; ++step) {
        for (int32_t n = 0; n < options.windowsPerBatch; ++n) {
            // Draws a point on 0 ... total importance, and upper_bound finds the first candidate
            // whose cumulative exceeds it. Each candidate is therefore hit in proportion to its
            // own importance, and the end case falls back to the last candidate.
            const double pick = prng.NextDouble(0.0, candidates.back().cumulative);
            const auto it = std::upper_bound(candidates.begin(), candidates.end(), pick,
                                             [](double v, const Candidate& c) { return v < c.cumulative; });
            const Candidate& c = it == candidates.end() ? candidates.back() : *it;
            const double exposure = prng.NextDouble(options.minExposure, options.maxExposure);
            ExposedWindow w = MakeWindow(photos[c.photo], c, exposure);
            double normalised[gfx::kWindowValues];
            gfx::WindowNormalisation norm = gfx::NormaliseWindow(w.window, normalised);
            // An exposure that flattens the window (all clipped, say) would
            // teach the filter's flat path; the window is taken as it is.
            if (norm.range < options.minRange) {
                // Falls back to the window at exposure 1, unchanged.
                w = MakeWindow(photos[c.photo], c, 1.0);
                norm = gfx::NormaliseWindow(w.window, normalised);
            }
            // Example n * 8 + v is variant v >> 1, transposed when v is odd, which is the lane
            // order NeuralDouble uses.
            for (int v = 0; v < 8; ++v)
                batch[static_cast<size_t>(n) * 8 + static_cast<size_t>(v)] =
                    MakeExample(w, norm, normalised, v >> 1, (v & 1) != 0);
        }
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t) {
            const size_t first = t * slice;
            // Threads past the end of the batch get count 0 and only clear their worker; a batch
            // of 8 with 5 threads gives slices 2, 2, 2, 2, 0.
            const size_t count = first < batchSize ? std::min(slice, batchSize - first) : 0;
            // Each thread writes only workers[t], while p and batch stay unchanged until every
            // thread is joined.
            pool.emplace_back([&, t, first, count] { RunSlice(p, workers[t], batch, first, count); });
        }
        for (std::thread& th : pool)
            th.join();
        double bw = 0.0;
        for (Worker& wk : workers) {
            lossSum += wk.loss;
            weightSum += wk.weight;
            bw += wk.weight;
        }
        // A batch with zero total weight makes no update.
        if (bw <= 0.0)
            continue;
        // Cosine decay from the first to the final rate.
        const double progress = static_cast<double>(step) / static_cast<double>(options.steps);
        const double lr = options.finalLearningRate +
                          0.5 * (options.learningRate - options.finalLearningRate) * (1.0 + std::cos(M_PI * progress));
        b1t *= beta1;
        b2t *= beta2;
        // Sums every worker's gradient and divides by the batch's total weight to get the mean. It
        // then takes an Adam step with bias-corrected moments.
        auto update = [&](std::vector<double>& param, std::vector<double>& m, std::vector<double>& v, size_t layer,
                          bool bias) {
            for (size_t n = 0; n < param.size(); ++n) {
                double g = 0.0;
                for (Worker& wk : workers)
                    g += bias ? wk.gb[layer][n] : wk.gw[layer][n];
                g /= bw;
                m[n] = beta1 * m[n] + (1.0 - beta1) * g;
                v[n] = beta2 * v[n] + (1.0 - beta2) * g * g;
                param[n] -= lr * (m[n] / (1.0 - b1t)) / (std::sqrt(v[n] / (1.0 - b2t)) + eps);
            }
        };
        for (size_t i = 1; i < p.sizes.size(); ++i) {
            update(p.w[i], mw[i], vw[i], i, false);
            update(p.b[i], mb[i], vb[i], i, true);
        }
        // Every 2000 steps, prints the rms of the weighted error since the last report and
        // restarts the sums.
        if ((step + 1) % 2000 == 0) {
            std::printf("step %lld  lr %.2e  weighted rms %.6f\n", static_cast<long long>(step + 1), lr,
                        std::sqrt(lossSum / weightSum));
            std::fflush(stdout);
            lossSum = weightSum = 0.0;
        }
        // Checkpoints go through Export so the callback sees the current weights; the last step is
        // left to the final Export.
        if (options.checkpoint && options.checkpointEvery > 0 && (step + 1) % options.checkpointEvery == 0 &&
            step + 1 < options.steps) {
            Export(p, network);
            options.checkpoint(step + 1, network);
        }
    }
    // Writes the trained weights back after the last step.
    Export(p, network);
}

}  // namespace nettrain

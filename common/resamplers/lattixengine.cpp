#include "common/lattixengine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/rowworkers.h"

namespace lattix {

namespace {

constexpr int32_t kOne = 16384;

int32_t Fixed(double v)
{
    return static_cast<int32_t>(std::lround(v * kOne));
}

double BSpline(double t)
{
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 0.6666666666666666;
    if (t < 2.0) {
        const double u = 2.0 - t;
        return u * u * u / 6.0;
    }
    return 0.0;
}

float Lagrange(float t)
{
    if (t < 1.0f)
        return 0.5f * t * t * t - t * t - 0.5f * t + 1.0f;
    if (t < 2.0f) {
        const float u = 2.0f - t;
        return (u * u * u - u) / 6.0f;
    }
    return 0.0f;
}

double Sinc(double u)
{
    if (u < 0.0001)
        return 1.0;
    const double pu = M_PI * u;
    return std::sin(pu) / pu;
}

int Clamp255(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, 0, 255));
}

} // namespace

LattixEngine::LattixEngine(LattixParams* params)
    : m_params(params), m_channels(std::clamp(params->channels, 1, 4))
{
    const double sw = params->sw, sh = params->sh;
    const int dw = params->dw, dh = params->dh;

    m_W = (static_cast<int>(sw) + 64 + 7) & ~7;
    int R = static_cast<int>(std::floor(sh)) + 64;
    R = static_cast<int>(std::min<unsigned>(static_cast<unsigned>(R), 0x40000u / (4u * static_cast<unsigned>(m_W))));
    R = std::clamp(R, 76, 240);
    m_R = (R + 7) & ~7;

    m_src.Allocate(m_W, m_R);
    m_min.Allocate(m_W, m_R);
    m_max.Allocate(m_W, m_R);
    m_edge.Allocate(m_W, m_R);
    if (params->antiAlias)
        m_aa.Allocate(m_W, m_R);
    m_interp = params->antiAlias ? &m_aa : &m_src;
    if (params->detail != 0) {
        m_pyr[0].Allocate(m_W / 2, m_R / 2);
        m_pyr[1].Allocate(m_W / 4, m_R / 4);
        m_pyr[2].Allocate(m_W / 8, m_R / 8);
    }

    m_P0 = dw > sw ? static_cast<int>(dw * 64.0 / sw) : 64;
    if (static_cast<int>(dh * 16.0 / sh) > m_P0)
        m_P0 = static_cast<int>(dh * 64.0 / sh);
    m_P0 = std::max(1, m_P0);
    m_s = static_cast<int>(std::floor(std::log2(static_cast<double>(m_P0)))) + 1;
    if (m_s > 14)
        m_s = 14;
    m_P = 1 << m_s;

    const int P = m_P;
    m_bspline.resize(static_cast<size_t>(P) * 4);
    m_lagrange4.resize(static_cast<size_t>(P) * 4);
    m_lanczos.resize(static_cast<size_t>(P) * 6);
    for (int k = 0; k < P; ++k) {
        const double phi = static_cast<double>(k) / P;
        for (int j = 0; j < 4; ++j) {
            m_bspline[static_cast<size_t>(k) * 4 + j] = Fixed(BSpline(std::fabs(j - 1 - phi)));
            const float t = std::fabs(static_cast<float>(j - 1) - static_cast<float>(phi));
            m_lagrange4[static_cast<size_t>(k) * 4 + j] =
                static_cast<int32_t>(std::lround(static_cast<double>(Lagrange(t)) * kOne));
        }
        int64_t sum = 0;
        int32_t* lz = &m_lanczos[static_cast<size_t>(k) * 6];
        for (int j = 0; j < 6; ++j) {
            const double t = std::fabs(j - 2 - phi);
            lz[j] = t < 3.0 ? Fixed(Sinc(t) * Sinc(t / 3.0)) : 0;
            sum += lz[j];
        }
        const int64_t scale = sum != 0 ? (int64_t(1) << 30) / sum : 0;
        for (int j = 0; j < 6; ++j)
            lz[j] = static_cast<int32_t>((lz[j] * scale) >> 16);
    }
    m_raisedSine.resize(static_cast<size_t>(P) + 1);
    for (int k = 0; k <= P; ++k)
        m_raisedSine[static_cast<size_t>(k)] =
            Fixed((std::sin((k - P / 2) * M_PI / P) + 1.0) / 2.0);
    const int64_t S = std::lround(static_cast<double>(params->sensitivity) * kOne);
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            m_envelopeWeights[(i + 2) * 5 + (j + 2)] = static_cast<int32_t>(std::max<int64_t>(
                0, kOne - static_cast<int64_t>(std::sqrt(static_cast<double>(i * i + j * j)) *
                                               static_cast<double>(S))));
    m_A = std::lround(static_cast<double>(params->strengthA) * kOne);
    m_B = std::lround(static_cast<double>(params->strengthB) * kOne);

    m_x0 = static_cast<int64_t>(std::floor(params->sx)) - 32;
    m_y0 = static_cast<int64_t>(std::floor(params->sy)) - 32;
    params->SetSourceWindow(static_cast<int>(m_x0), static_cast<int>(m_y0), m_W,
                            static_cast<int>(std::floor(64.0 + sh)));
    m_firstRow = -m_R - 64;

    m_lagrange = sw > dw;
    m_envelope = !m_lagrange;
    if (params->detail != 0)
        m_gradients = BuildGradientTable();
    if (params->antiAlias)
        m_bank = BuildTemplateBank();
}

void LattixEngine::ComputeEdges(int first, int last)
{
    const int64_t A = m_A, B = m_B;
    const int64_t A7 = static_cast<int64_t>(0.7 * static_cast<double>(A));
    const int32_t B7 = static_cast<int32_t>(0.7 * static_cast<double>(B));
    for (int y = first; y <= last; ++y) {
        const uint8_t* up = m_src.Row(y - 1);
        const uint8_t* mid = m_src.Row(y);
        const uint8_t* down = m_src.Row(y + 1);
        uint8_t* out = m_edge.Row(y);
        for (int x = 1; x < m_W - 1; ++x) {
            for (int c = 0; c < m_channels; ++c) {
                const int l = (x - 1) * 4 + c, m = x * 4 + c, r = (x + 1) * 4 + c;
                const int N = up[m], S = down[m], W = mid[l], E = mid[r], C = mid[m];
                const int NW = up[l], NE = up[r], SW = down[l], SE = down[r];
                const int64_t d1 = A * (std::abs(N - S) + std::abs(W - E)) +
                                   A7 * (std::abs(NW - SE) + std::abs(NE - SW));
                const int32_t d2 = std::abs(static_cast<int32_t>(B) * (N + S + W + E - 4 * C) +
                                            B7 * (NW + NE + SW + SE - 4 * C));
                out[m] = static_cast<uint8_t>(std::min<int64_t>(std::max<int64_t>(d1, d2), 0x3FC000) >> 14);
            }
        }
    }
}

int LattixEngine::AntiAliasPixel(int x, int y, int c, bool& found) const
{
    found = false;
    for (int level = 5; level >= 0; --level) {
        const int target = 1275 + 510 * level;
        const StairTemplate* best = nullptr;
        int64_t bestResponse = -1;
        for (const StairTemplate& t : m_bank.levels[level]) {
            const int left = x - t.originX, top = y - t.originY;
            if (left < 0 || top < 0 || left + t.width > m_W || top + t.height > m_R)
                continue;
            int lo = 255, hi = 0, sum = 0;
            for (int ty = 0; ty < t.height; ++ty) {
                const uint8_t* row = m_src.Row(top + ty);
                for (int tx = 0; tx < t.width; ++tx) {
                    const int v = row[(left + tx) * 4 + c];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    sum += v;
                }
            }
            const int mean = sum / (t.width * t.height);
            const int low = (lo + mean) / 2, high = (hi + mean) / 2;
            int64_t mapped = 0, response = 0;
            for (int ty = 0; ty < t.height; ++ty) {
                const uint8_t* row = m_src.Row(top + ty);
                for (int tx = 0; tx < t.width; ++tx) {
                    const int v = row[(left + tx) * 4 + c];
                    const int w = t.cells[static_cast<size_t>(ty) * t.width + tx];
                    mapped += w * (v < low ? 0 : v > high ? 255 : 128);
                    response += w * v;
                }
            }
            if (std::llabs(mapped) != target)
                continue;
            response = std::llabs(response);
            if (response > bestResponse) {
                bestResponse = response;
                best = &t;
            }
        }
        if (!best)
            continue;
        if (bestResponse > (target >> 4)) {
            int64_t smooth = 0;
            for (int ky = 0; ky < 3; ++ky)
                for (int kx = 0; kx < 3; ++kx)
                    smooth += best->kernel[ky * 3 + kx] * m_src.Row(y - 1 + ky)[(x - 1 + kx) * 4 + c];
            found = true;
            return Clamp255(smooth / 512);
        }
        break;
    }
    return m_src.Row(y)[x * 4 + c];
}

void LattixEngine::ComputeAntiAlias(int first, int last)
{
    for (int y = first; y <= last; ++y) {
        if (m_params->IsAborted()) {
            m_stop = true;
            return;
        }
        const uint8_t* src = m_src.Row(y);
        uint8_t* out = m_aa.Row(y);
        uint8_t* edge = m_edge.Row(y);
        for (int x = 0; x < m_W; ++x) {
            for (int c = 0; c < 4; ++c) {
                const int i = x * 4 + c;
                if (c >= m_channels || edge[i] <= 16 || x < 1 || x >= m_W - 1) {
                    out[i] = src[i];
                    continue;
                }
                bool found = false;
                out[i] = static_cast<uint8_t>(AntiAliasPixel(x, y, c, found));
                if (found)
                    edge[i] = 255;
            }
        }
    }
}

void LattixEngine::ComputeEnvelope(int first, int last)
{
    const Image& img = *m_interp;
    for (int y = first; y <= last; ++y) {
        uint8_t* mn = m_min.Row(y);
        uint8_t* mx = m_max.Row(y);
        for (int x = 2; x < m_W - 2; ++x) {
            for (int c = 0; c < m_channels; ++c) {
                const int64_t centre = img.Row(y)[x * 4 + c];
                int64_t lo = centre * kOne, hi = lo;
                for (int i = -2; i <= 2; ++i) {
                    const uint8_t* row = img.Row(y + i);
                    for (int j = -2; j <= 2; ++j) {
                        const int32_t w = m_envelopeWeights[(i + 2) * 5 + (j + 2)];
                        if (w == 0)
                            continue;
                        const int64_t v = centre * kOne + w * (row[(x + j) * 4 + c] - centre);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                }
                mn[x * 4 + c] = static_cast<uint8_t>(lo >> 14);
                mx[x * 4 + c] = static_cast<uint8_t>(hi >> 14);
            }
        }
    }
}

void LattixEngine::ComputePyramid()
{
    const Image* finer = m_interp;
    for (Image& level : m_pyr) {
        for (int y = 0; y < level.h; ++y) {
            const uint8_t* a = finer->Row(2 * y);
            const uint8_t* b = finer->Row(2 * y + 1);
            uint8_t* out = level.Row(y);
            for (int x = 0; x < level.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int l = 2 * x * 4 + c, r = (2 * x + 1) * 4 + c;
                    out[x * 4 + c] = static_cast<uint8_t>((a[l] + a[r] + b[l] + b[r]) >> 2);
                }
        }
        finer = &level;
    }
    // Texture amounts, coarsest first, so each level still reads the
    // averages of the finer one.
    for (int k = 2; k >= 0; --k) {
        Image& level = m_pyr[k];
        const Image& fine = k == 0 ? *m_interp : m_pyr[k - 1];
        for (int y = 0; y < level.h; ++y) {
            const uint8_t* a = fine.Row(2 * y);
            const uint8_t* b = fine.Row(2 * y + 1);
            uint8_t* out = level.Row(y);
            for (int x = 0; x < level.w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const int avg = out[x * 4 + c];
                    const int l = 2 * x * 4 + c, r = (2 * x + 1) * 4 + c;
                    int t = std::abs(a[l] - avg) + std::abs(a[r] - avg) + std::abs(b[l] - avg) +
                            std::abs(b[r] - avg);
                    t = t < 64 ? 4 * t : 0;
                    out[x * 4 + c] = static_cast<uint8_t>(t);
                }
        }
    }
}

bool LattixEngine::MoveWindow(int64_t h)
{
    const int64_t a = h - 32, b = h + 32;
    if (b < m_firstRow + m_R)
        return true;
    const int64_t d = a - m_firstRow;
    if (d > 0 && d < m_R) {
        const int shift = static_cast<int>(d);
        m_src.MoveUp(shift);
        m_min.MoveUp(shift);
        m_max.MoveUp(shift);
        m_edge.MoveUp(shift);
        if (!m_aa.px.empty())
            m_aa.MoveUp(shift);
    }
    m_firstRow = a;
    const int f = d > 0 && d < m_R ? m_R - static_cast<int>(d) : 0;
    m_rowBuffer.resize(static_cast<size_t>(m_W));
    for (int j = f; j < m_R; ++j) {
        if (!m_params->ReadSourceRow(static_cast<int>(a + j - m_y0), m_rowBuffer.data()))
            return false;
        std::copy_n(reinterpret_cast<const uint8_t*>(m_rowBuffer.data()), static_cast<size_t>(m_W) * 4,
                    m_src.Row(j));
    }
    const int e0 = std::max(2, f - 2);
    ComputeEdges(e0, m_R - 3);
    if (!m_aa.px.empty()) {
        ComputeAntiAlias(e0, m_R - 3);
        if (m_stop)
            return false;
    }
    if (m_envelope)
        ComputeEnvelope(std::max(2, e0 - 2), m_R - 5);
    if (m_params->detail != 0)
        ComputePyramid();
    return true;
}

void LattixEngine::SampleWeights(const int32_t* table, int taps, int64_t X, int64_t Y,
                                 int32_t* w2d) const
{
    const int32_t* wx = table + static_cast<size_t>(X & (m_P - 1)) * taps;
    const int32_t* wy = table + static_cast<size_t>(Y & (m_P - 1)) * taps;
    for (int i = 0; i < taps; ++i)
        for (int k = 0; k < taps; ++k)
            w2d[i * taps + k] = (wy[i] * wx[k]) >> 14;
}

int LattixEngine::SampleAt(const Image& img, int taps, int col, int row, const int32_t* w2d,
                           int c) const
{
    col = std::clamp(col, 0, img.w - taps);
    row = std::clamp(row, 0, img.h - taps);
    int64_t sum = 0;
    for (int i = 0; i < taps; ++i) {
        const uint8_t* r = img.Row(row + i) + static_cast<size_t>(col) * 4 + c;
        for (int k = 0; k < taps; ++k)
            sum += static_cast<int64_t>(w2d[i * taps + k]) * r[k * 4];
    }
    return Clamp255((sum + 8192) >> 14);
}

int LattixEngine::GradientNoise(int64_t x, int64_t y) const
{
    const uint32_t cell = static_cast<uint32_t>(x >> 14) * 14629u + static_cast<uint32_t>(y >> 14) * 14633u;
    auto corner = [&](uint32_t offset) {
        int32_t idx = static_cast<int32_t>(cell + offset) % kGradientCount;
        if (idx < 0)
            idx += kGradientCount;
        return &m_gradients[static_cast<size_t>(idx) * 2];
    };
    const int64_t fx = x & 0x3FFF, fy = y & 0x3FFF;
    const int64_t Fx = m_raisedSine[static_cast<size_t>(fx >> (14 - m_s))];
    const int64_t Fy = m_raisedSine[static_cast<size_t>(fy >> (14 - m_s))];
    auto dot = [](const int32_t* g, int64_t ax, int64_t ay) {
        return ((g[0] * ax) >> 14) + ((g[1] * ay) >> 14);
    };
    const int64_t n00 = dot(corner(0), fx, fy);
    const int64_t n10 = dot(corner(14629), fx - kOne, fy);
    const int64_t n01 = dot(corner(14633), fx, fy - kOne);
    const int64_t n11 = dot(corner(29262), fx - kOne, fy - kOne);
    const int64_t w00 = ((kOne - fx) * (kOne - fy)) >> 14;
    const int64_t w10 = (Fx * (kOne - fy)) >> 14;
    const int64_t w01 = ((kOne - fx) * Fy) >> 14;
    const int64_t w11 = (Fx * Fy) >> 14;
    return static_cast<int>(((n00 * w00) >> 14) + ((n10 * w10) >> 14) + ((n01 * w01) >> 14) +
                            ((n11 * w11) >> 14));
}

// Built for AVX2 as well as for the baseline; the processor picks at load
// time. Both give the same integers.
__attribute__((target_clones("avx2", "default"), optimize("O3")))
void LattixEngine::ComputeRow(int i, uint32_t* out) const
{
    const LattixParams& p = *m_params;
    const int q = m_s - 4;
    const int64_t Y0 = std::llround((static_cast<double>(p.sy) +
                                     (static_cast<double>(p.sh) / p.dh - 1.0) / 2.0) * m_P);
    const int64_t FH = std::llround(static_cast<double>(p.sh) * m_P);
    const int64_t Y = Y0 + ((i * ((FH << q) / p.dh)) >> q);
    const int rowBase = static_cast<int>((Y >> m_s) - m_firstRow);
    const int mulX = static_cast<int>(static_cast<double>(p.dw) / p.sw);
    const int mulY = static_cast<int>(static_cast<double>(p.dh) / p.sh);
    int32_t wb[16], wl[36], wt[16];
    for (int j = 0; j < p.dw; ++j) {
        const int64_t X = m_columnX[static_cast<size_t>(j)];
        const int colBase = static_cast<int>((X >> m_s) - m_x0);
        int v[4] = {0, 0, 0, 0};
        if (m_lagrange) {
            SampleWeights(m_lagrange4.data(), 4, X, Y, wb);
            for (int c = 0; c < m_channels; ++c)
                v[c] = SampleAt(*m_interp, 4, colBase - 1, rowBase - 1, wb, c);
        } else {
            SampleWeights(m_bspline.data(), 4, X, Y, wb);
            SampleWeights(m_lanczos.data(), 6, X, Y, wl);
            for (int c = 0; c < m_channels; ++c) {
                const int M = SampleAt(m_max, 4, colBase - 1, rowBase - 1, wb, c);
                const int m = SampleAt(m_min, 4, colBase - 1, rowBase - 1, wb, c);
                const int e = SampleAt(m_edge, 4, colBase - 1, rowBase - 1, wb, c);
                const int L = SampleAt(*m_interp, 6, colBase - 2, rowBase - 2, wl, c);
                const int Bs = SampleAt(*m_interp, 4, colBase - 1, rowBase - 1, wb, c);
                int64_t value = (L * 256 + (Bs - L) * e) >> 8;
                int lo = m, hi = M;
                if (lo > hi)
                    lo = hi = (lo + hi) >> 1;
                if (lo < hi && lo <= value && value <= hi) {
                    int64_t u = ((value - lo) << 14) / (hi - lo);
                    int64_t n = ((64 * e + 32768) * (64 * e + 1638)) >> 14;
                    while (n > kOne) {
                        u = m_raisedSine[static_cast<size_t>(u >> (14 - m_s))];
                        n -= kOne;
                    }
                    u = u + (((m_raisedSine[static_cast<size_t>(u >> (14 - m_s))] - u) * n) >> 14);
                    value = Clamp255(lo + (static_cast<int32_t>((hi - lo) * u) >> 14));
                }
                v[c] = static_cast<int>(value);
            }
        }
        if (p.detail != 0) {
            const int64_t Xw = X - m_x0 * m_P, Yw = Y - m_firstRow * m_P;
            int64_t acc = 0;
            for (int k = 0; k < 3; ++k) {
                const Image& level = m_pyr[k];
                const int64_t Xk = Xw * level.w / m_W, Yk = Yw * level.h / m_R;
                SampleWeights(m_bspline.data(), 4, Xk, Yk, wt);
                int64_t w = 0;
                for (int c = 0; c < m_channels; ++c)
                    w += SampleAt(level, 4, static_cast<int>((Xk >> m_s) - 1),
                                  static_cast<int>((Yk >> m_s) - 1), wt, c) * 64;
                w /= 4;
                const int64_t n = GradientNoise((mulX * X << (14 - m_s)) >> k,
                                                (mulY * Y << (14 - m_s)) >> k);
                acc += (2 * n * w) >> 14;
            }
            for (int c = 0; c < m_channels; ++c)
                v[c] = Clamp255((static_cast<int64_t>(v[c]) * kOne + p.detail * acc) >> 14);
        }
        out[j] = static_cast<uint32_t>(v[0]) | (static_cast<uint32_t>(v[1]) << 8) |
                 (static_cast<uint32_t>(v[2]) << 16) | (static_cast<uint32_t>(v[3]) << 24);
    }
}

void LattixEngine::Run(int threads)
{
    LattixParams& p = *m_params;
    if (p.dw <= 0 || p.dh <= 0)
        return;
    const int q = m_s - 4;
    const int64_t X0 = std::llround((static_cast<double>(p.sx) +
                                     (static_cast<double>(p.sw) / p.dw - 1.0) / 2.0) * m_P);
    const int64_t FW = std::llround(static_cast<double>(p.sw) * m_P);
    const int64_t stepX = (FW << q) / p.dw;
    m_columnX.resize(static_cast<size_t>(p.dw));
    for (int j = 0; j < p.dw; ++j)
        m_columnX[static_cast<size_t>(j)] = X0 + ((j * stepX) >> q);
    const int64_t Y0 = std::llround((static_cast<double>(p.sy) +
                                     (static_cast<double>(p.sh) / p.dh - 1.0) / 2.0) * m_P);
    const int64_t FH = std::llround(static_cast<double>(p.sh) * m_P);
    const int64_t stepY = (FH << q) / p.dh;
    auto sourceRow = [&](int i) { return (Y0 + ((i * stepY) >> q)) >> m_s; };

    if (p.progress) {
        p.progress->done = static_cast<int64_t>(p.dw) * p.rowsDone;
        p.progress->total = static_cast<int64_t>(p.dw) * p.dh;
    }
    RowWorkers workers(RowWorkers::Resolve(threads));
    const int blockLimit = 8 * workers.GetCount();
    std::vector<uint32_t> block(static_cast<size_t>(blockLimit) * p.dw);
    int i = std::max(0, p.rowsDone);
    while (i < p.dh) {
        if (p.IsAborted() || !MoveWindow(sourceRow(i)))
            break;
        // Rows that need no further window move are computed together.
        int end = i + 1;
        while (end < p.dh && end - i < blockLimit && sourceRow(end) + 32 < m_firstRow + m_R)
            ++end;
        const int count = end - i;
        const int first = i;
        workers.Run([&](int worker) {
            for (int r = worker; r < count; r += workers.GetCount())
                ComputeRow(first + r, block.data() + static_cast<size_t>(r) * p.dw);
        });
        bool stop = false;
        for (int r = 0; r < count; ++r) {
            if (r > 0 && p.IsAborted()) {
                stop = true;
                break;
            }
            if (p.progress)
                p.progress->done += p.dw;
            if (!p.WriteDestRow(i, block.data() + static_cast<size_t>(r) * p.dw)) {
                stop = true;
                break;
            }
            ++i;
        }
        if (stop)
            break;
    }
    p.rowsDone = i;
}

} // namespace lattix

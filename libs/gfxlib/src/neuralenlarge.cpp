// The neural enlargement filter: set-up, geometry and the row loop.

#include "gfxlib/neuralenlarge.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "filterformat.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"
#include "gfxlib/neuralnetwork.h"

namespace gfx {

namespace {

// Atomic, so SetDeviceNetworkFactory may be called while filters on other threads run Prepare.
std::atomic<DeviceNetworkFactory> g_deviceFactory{nullptr};

int32_t FloorToInt(double v)
{
    // Floors rather than truncating: -0.5 becomes -1, not 0.
    return static_cast<int32_t>(std::floor(v));
}

// Steps per axis from the rounded enlargement factor.
int32_t Steps(int32_t dest, double source)
{
    if (source <= 0.0)
        return 0;
    // Rounds the enlargement factor. For example, 400 over 100 gives 4 and two steps, 200 over 100
    // gives 2 and one step, and 120 over 100 gives 1 and none.
    const double ex = std::floor(dest / source + 0.5);
    return ex > 3 ? 2 : (ex > 1 ? 1 : 0);
}

int32_t StepMode(int32_t gx, int32_t gy)
{
    static const int32_t kModes[3][3] = {{0, 3, 8}, {2, 1, 6}, {7, 5, 4}};  // [gx][gy]
    // Each index is 0, 1 or 2, coming from Steps, so the lookup stays in range.
    return kModes[gx][gy];
}

// Grows a window to even left, top, right and bottom edges.
basalt::Rect EvenBounds(basalt::Rect r)
{
    // With positive values, x 3 and width 4 become x 2 and width 5. The right edge at 7 then
    // widens to 8, giving width 6.
    const int32_t left = FloorMod(r.x, 2);
    const int32_t top = FloorMod(r.y, 2);
    r.x -= left;
    r.width += left;
    r.y -= top;
    r.height += top;
    r.width += FloorMod(r.x + r.width, 2);
    r.height += FloorMod(r.y + r.height, 2);
    return r;
}

basalt::Rect Union(const basalt::Rect& a, const basalt::Rect& b)
{
    const int32_t x0 = std::min(a.x, b.x);
    const int32_t y0 = std::min(a.y, b.y);
    const int32_t x1 = std::max(a.x + a.width, b.x + b.width);
    const int32_t y1 = std::max(a.y + a.height, b.y + b.height);
    // The bounding box of both rectangles, which need not touch.
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SetDeviceNetworkFactory(DeviceNetworkFactory factory)
{
    g_deviceFactory.store(factory);
}

const char* const NeuralEnlarge::kDescriptor =
    "\x01id\x02"
    "0xA007\x01name\x02"
    "Adaptive Scaling\x01params\x02"
    "opt Type; items=CPU Only|CPU+GPU; def=0;int OptimalParallelism; def=1024; min=0; max=1073741824;"
    "int MinimalParallelism; def=16; min=0; max=1073741824;int ChunkSize; def=512; min=0; max=1073741824;"
    "double sourceX; min=0; max=-1; double sourceY; min=0; max=-1; double sourceWidth; min=0; max=-1; "
    "double sourceHeight; min=0; max=-1; int destX; min=0; max=-1; int destY; min=0; max=-1; "
    "int destWidth; min=0; max=-1; int destHeight; min=0; max=-1;";

NeuralEnlarge::NeuralEnlarge(GfxFilterHost* host, int32_t threadIndex) : GfxScalerFilter(host, threadIndex) {}

NeuralEnlarge::~NeuralEnlarge() = default;

const NeuralNetworkBase* NeuralEnlarge::GetNetwork() const
{
    return m_network.get();
}

void NeuralEnlarge::Init()
{
    // The caches start empty with zero-byte pixels. Prepare sets their real sizes.
    m_sourceCache = std::make_unique<CustomScanLineCache>(0, 0);
    m_firstCache = std::make_unique<CustomScanLineCache>(0, 0);
    m_lastCache = std::make_unique<CustomScanLineCache>(0, 0);
    m_colourCache = std::make_unique<CustomScanLineCache>(0, 0);
    m_network.reset();
    m_columns.clear();
    // A width of -1 matches no real row, so the first WriteOutput rebuilds the column table.
    m_columnWidth = -1;
}

void NeuralEnlarge::GetInputRect(basalt::Rect& rect, int32_t)
{
    m_sourceMargin = {-1, -1, 4, 4};
    m_doubledMargin = {-1, -1, 4, 4};
    const basalt::RectD s = ReadGeometry().MapToSource(rect);
    const int32_t fx = FloorToInt(s.x);
    const int32_t fy = FloorToInt(s.y);
    // Pads the mapped source area by 9 pixels before and 12 after. For example, s.x 10.3 with
    // width 5 gives fx 10 and ceil 16, so x becomes 1 with width 27, ending at 28.
    rect = basalt::Rect(fx - 9, fy - 9, 21 + static_cast<int32_t>(std::ceil(s.x + s.width)) - fx,
                        21 + static_cast<int32_t>(std::ceil(s.y + s.height)) - fy);
}

void NeuralEnlarge::Prepare()
{
    const FilterParams& params = GetParams();
    const int32_t type = params.GetIntByName("Type");
    const int32_t optimal = params.GetIntByName("OptimalParallelism");
    const int32_t minimal = params.GetIntByName("MinimalParallelism");
    const int32_t chunk = params.GetIntByName("ChunkSize");

    m_network.reset();
    const DeviceNetworkFactory device = g_deviceFactory.load();
    // The device network is only tried when the thread index is at most 0 (no worker or the first
    // one), Type is 1 and a factory is set. Otherwise, or when the factory returns null, the
    // built-in network is loaded.
    if (GetThreadIndex() <= 0 && type == 1 && device)
        m_network.reset(device(optimal, minimal, chunk));
    if (!m_network)
        m_network.reset(NeuralNetwork::LoadFromMemory(BuiltinNetworkBlob(), BuiltinNetworkBlobSize()));
    m_evaluations = 0;

    // ProcessLine and WriteOutput read the step and offset fields computed here, so this must
    // precede any row.
    ComputeGeometry();

    ImageAccessor* input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    if (input) {
        // Without an input, m_format keeps its earlier value.
        m_format = Format16(input->GetPixelFormat());
        UseFormat(*input, m_format);
    }
    m_channels = m_format.GetChannelCount();
    m_samples = NeuralSamples::For(m_format);
    // One channel is carried by the network as luma. The rest go through the colour cache.
    m_colourSamples = m_channels > 1 ? m_channels - 1 : 0;
    // Cleared explicitly because SetPixelSize only clears when the size changes.
    for (CustomScanLineCache* cache : {m_sourceCache.get(), m_firstCache.get(), m_lastCache.get(),
                                       m_colourCache.get()})
        cache->Clear();
    // Eight bytes per pixel: WriteOutput reads these lines as doubles. Colour lines hold two-byte
    // samples.
    m_sourceCache->SetPixelSize(8);
    m_firstCache->SetPixelSize(8);
    m_lastCache->SetPixelSize(8);
    if (m_channels != 1)
        m_colourCache->SetPixelSize(2 * m_colourSamples);
    m_sourceCache->SetLineCount(24);
    m_colourCache->SetLineCount(24);
    m_firstCache->SetLineCount(12);
    m_lastCache->SetLineCount(4);
    // The geometry may have changed, so the column table must be rebuilt.
    m_columns.clear();
    m_columnWidth = -1;
}

void NeuralEnlarge::Finish()
{
    for (CustomScanLineCache* cache : {m_sourceCache.get(), m_firstCache.get(), m_lastCache.get(),
                                       m_colourCache.get()})
        if (cache)
            cache->Clear();
}

void NeuralEnlarge::ComputeGeometry()
{
    const ScalerGeometry& g = ReadGeometry();
    m_stepX = g.ScaleX();
    m_stepY = g.ScaleY();
    // Maps destination pixel centres to source coordinates. For a 4x enlargement (step 0.25) with
    // zero origins, the offset is -0.375, so destination 0 maps to -0.375 and destination 3 maps
    // to 0.375.
    m_offX = (m_stepX - 1.0) * 0.5 + g.sourceX - m_stepX * g.destX;
    m_offY = (m_stepY - 1.0) * 0.5 + g.sourceY - m_stepY * g.destY;
    m_gx = Steps(g.destWidth, g.sourceWidth);
    m_gy = Steps(g.destHeight, g.sourceHeight);
    m_stepCount = std::max(m_gx, m_gy);
    m_stepMode = StepMode(m_gx, m_gy);
    // The doubled image is 2^gx times wider than the source, so kX and oX map destination pixels
    // into it the same way.
    const double px = std::ldexp(1.0, m_gx);
    const double py = std::ldexp(1.0, m_gy);
    m_kX = px * m_stepX;
    m_kY = py * m_stepY;
    m_oX = (m_kX - 1.0) * 0.5 + px * g.sourceX - m_kX * g.destX;
    m_oY = (m_kY - 1.0) * 0.5 + py * g.sourceY - m_kY * g.destY;
}

bool NeuralEnlarge::StepDoublesX(int32_t step) const
{
    // The first step doubles the axis whenever any doubling is needed. The second step does so
    // only when two are needed. For example, with gx 1 and gy 2, step 1 doubles Y alone.
    return step == 0 ? m_gx >= 1 : m_gx == 2;
}

bool NeuralEnlarge::StepDoublesY(int32_t step) const
{
    return step == 0 ? m_gy >= 1 : m_gy == 2;
}

basalt::Rect NeuralEnlarge::StepInputWindow(const basalt::Rect& w, int32_t step) const
{
    const int32_t cx = StepDoublesX(step) ? 2 : 1;
    const int32_t cy = StepDoublesY(step) ? 2 : 1;
    // Halves the window on each doubled axis and keeps a 3-pixel margin on every side for the
    // network's reach.
    return {FloorDiv(w.x, cx) - 3, FloorDiv(w.y, cy) - 3, w.width / cx + 6, w.height / cy + 6};
}

void NeuralEnlarge::ProcessLine(int32_t x, int32_t y, int32_t width, ImageAccessor& output)
{
    if (width <= 0)
        return;
    ImageAccessor* input = GetHost()->GetInputAccessor(0, GetThreadIndex());
    UseFormat(output, m_format);
    // Without an input, a network or a positive step, the row is written blank rather than
    // computed.
    if (!input || !m_network || m_stepX <= 0.0 || m_stepY <= 0.0) {
        WriteBlankRow(output, this, x, y, width);
        return;
    }
    const double xs = x * m_stepX + m_offX;
    const double ys = y * m_stepY + m_offY;
    const double xsLast = (x + width - 1) * m_stepX + m_offX;
    const double xd = x * m_kX + m_oX;
    const double yd = y * m_kY + m_oY;
    const double xdLast = (x + width - 1) * m_kX + m_oX;
    // Four source rows, starting one above the floor of ys, whose columns cover taps from -1 to
    // +2. For example, xs 10.4 and xsLast 20.6 give x 9 and width 14.
    const basalt::Rect source0(FloorToInt(xs) - 1, FloorToInt(ys) - 1, 4 + FloorToInt(xsLast) - FloorToInt(xs), 4);
    basalt::Rect source = source0;
    basalt::Rect doubled(FloorToInt(xd) - 1, FloorToInt(yd) - 1, 4 + FloorToInt(xdLast) - FloorToInt(xd), 4);
    // Even edges make the halving in StepInputWindow exact.
    doubled = EvenBounds(doubled);

    bool work = false;
    if (m_stepCount > 0) {
        // GetLines queues fill jobs only for rows not already cached. An empty job list means the
        // doubled rows exist and no network pass is needed.
        m_lastCache->ClearFillJobs();
        m_lastCache->GetLines(doubled.x, doubled.y, doubled.height, doubled.width);
        if (!m_lastCache->GetFillJobs().empty()) {
            work = true;
            // With two steps, the intermediate rows are checked the same way. Only when some are
            // missing must the source window grow to feed them.
            if (m_stepCount == 2) {
                const basalt::Rect first = EvenBounds(StepInputWindow(doubled, 1));
                m_firstCache->ClearFillJobs();
                m_firstCache->GetLines(first.x, first.y, first.height, first.width);
                if (!m_firstCache->GetFillJobs().empty())
                    source = Union(source, StepInputWindow(first, 0));
            } else {
                source = Union(source, StepInputWindow(doubled, 0));
            }
        }
    }
    FillSource(source, input);
    // Checked after the costly fill, so an abort skips the network passes.
    if (GetHost()->IsAborted())
        return;
    if (work) {
        for (int32_t step = 0; step < m_stepCount; ++step) {
            const bool intoFirst = step == 0 && m_stepCount == 2;
            // With two steps, step 0 goes from the source into the first cache and step 1 from the
            // first into the last. With one step, the source feeds the last cache directly.
            DoublingStep(step, step == 0 ? *m_sourceCache : *m_firstCache, intoFirst ? *m_firstCache : *m_lastCache);
            if (GetHost()->IsAborted())
                return;
        }
    }
    // Luma comes from the doubled rows when any step ran, otherwise straight from the source rows.
    WriteOutput(x, y, width, output, m_stepCount > 0 ? doubled : source0, source0);
}

}  // namespace gfx

/*
 * Runs the Lattix enlargement engine on 16-bit images. Resample fills a MyParams with the source
 * and destination rectangles, the output region relative to the destination, strengths derived
 * from the settings and a seed fixed by the job. It then lets a LattixEngine pull source rows
 * through ReadSourceRow and push finished rows through WriteDestRow. The engine works on packed
 * 8-bit samples, so MyParams narrows them on the way in and widens them on the way out, and every
 * row passes through the unsharp mask object. Progress lives in m_progress, which the run shares
 * with the engine through params.
 */
#include "common/filterlattix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "basalt/hash.h"
#include "basalt/pixelconvert.h"
#include "common/methodtables.h"
#include "common/previewcache.h"
#include "common/resizeabort.h"
#include "common/resizethreads.h"
#include "common/unsharpmask.h"
#include "gfxlib/imageaccessor.h"

namespace {

// Binds one run: reads the source window as 8-bit samples and hands finished
// rows, widened back to 16 bits, to the unsharp-mask post-process.
class MyParams : public lattix::LattixParams {
public:
    MyParams(gfx::ImageAccessor* source, gfx::ImageAccessor* destination,
             UnsharpMaskPostProcess* unsharp, ResizeBase* run, int samples)
        : m_source(source), m_destination(destination), m_unsharp(unsharp), m_run(run),
          m_samples(samples)
    {
    }

    // Both buffers are sized once per window: the input to the window width, the output to the
    // region width rw. Samples that are never written stay zero.
    void SetSourceWindow(int x, int y, int width, int height) override
    {
        m_x = x;
        m_y = y;
        m_width = width;
        m_height = height;
        m_in.assign(static_cast<size_t>(std::max(0, width)) * m_samples, 0);
        m_out.assign(static_cast<size_t>(std::max(0, rw)) * m_samples, 0);
    }

    bool ReadSourceRow(int row, uint32_t* pixels) override
    {
        // Rows above the source, or below floor(sy + sh), repeat the edge row; with sy 0 and sh
        // 99.5, rows clamp to 0..99.
        const int last = static_cast<int>(std::floor(sy + sh));
        const int y = std::clamp(row + m_y, 0, std::max(0, last));
        m_source->ReadPixels(m_x, y, m_width, m_in.data(), nullptr);
        // Packs up to four samples per pixel, with sample c in bits 8c to 8c+7; any further
        // samples are dropped.
        const int keep = std::min(m_samples, 4);
        for (int x = 0; x < m_width; ++x) {
            const uint16_t* s = m_in.data() + static_cast<size_t>(x) * m_samples;
            uint32_t word = 0;
            for (int c = 0; c < keep; ++c)
                word |= static_cast<uint32_t>(basalt::NarrowSample(s[c])) << (8 * c);
            pixels[x] = word;
        }
        // Returning false stops the engine once the run is aborted.
        return !IsAborted();
    }

    bool WriteDestRow(int row, const uint32_t* pixels) override
    {
        // The fraction of the region written so far, measured from ry.
        if (progress)
            progress->completedPart = static_cast<float>(row - ry) / static_cast<float>(rh);
        const int keep = std::min(m_samples, 4);
        for (int x = 0; x < rw; ++x) {
            uint16_t* d = m_out.data() + static_cast<size_t>(x) * m_samples;
            for (int c = 0; c < keep; ++c)
                d[c] = static_cast<uint16_t>(((pixels[x] >> (8 * c)) & 0xFF) * 257);
        }
        // Row numbers are relative to the destination, so dy is added to reach the image row.
        m_unsharp->ProcessLine(dy + row, rw, m_out.data());
        return !IsAborted();
    }

    bool IsAborted() override { return IsResizeAborted(m_run); }

private:
    gfx::ImageAccessor* m_source;
    gfx::ImageAccessor* m_destination;
    UnsharpMaskPostProcess* m_unsharp;
    ResizeBase* m_run;
    int m_samples;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::vector<uint16_t> m_in;
    std::vector<uint16_t> m_out;
};

// The artificial detail's seed: one job - the same picture with the same
// settings - always gets the same detail, in the preview and in the saved
// file alike.
uint32_t JobSeed(const gfx::ImageAccessor& source, const FilterLattix& method)
{
    const uint32_t job[3] = {static_cast<uint32_t>(source.GetWidth()), static_cast<uint32_t>(source.GetHeight()),
                             method.ComputeChecksum()};
    return basalt::HashBytes(job, sizeof job);
}

} // namespace

void FilterLattix::InitSettingsAndPresets()
{
    InitLattixSettingsAndPresets(this);
}

uint32_t FilterLattix::GetCode() const
{
    return MethodCode("latx");
}

float FilterLattix::GetProgress() const
{
    // Reports 0 outside a run.
    if (!m_progress.running)
        return 0.0f;
    const int64_t total = m_progress.total;
    const float part = total > 0 ? static_cast<float>(static_cast<double>(m_progress.done) /
                                                      static_cast<double>(total))
                                 : 0.0f;
    // With anti-aliasing the row part fills the range 0.08 to 1.0, so half the rows done shows
    // 0.54.
    return m_progress.antiAlias ? 0.08f + 0.92f * part : part;
}

float FilterLattix::GetCompletedPart() const
{
    return m_progress.running ? m_progress.completedPart.load() : 0.0f;
}

void FilterLattix::Resample(gfx::ImageAccessor* source, const basalt::RectF& sourceRect,
                            gfx::ImageAccessor* destination, const basalt::Rect& destRect,
                            ResizeBase* run, bool useCache, int32_t cacheKey)
{
    // Written as !(> 0), the test also rejects NaN source sizes.
    if (!source || !destination || destRect.width <= 0 || destRect.height <= 0 ||
        !(sourceRect.width > 0) || !(sourceRect.height > 0))
        return;
    const basalt::PixelFormat& format = source->GetPixelFormat();
    if (format.GetBitsPerChannel() != 16 || format.GetBytesPerPixel() < 2)
        return;
    const int samples = static_cast<int>(format.GetBytesPerPixel() / 2);
    const basalt::Rect region = GetOutputRegion(destRect);
    if (region.width <= 0 || region.height <= 0)
        return;

    const bool unsharpOn = IsOnByKey(L"nousm");
    const int threads = GetResizeThreadCount(run);
    // Built even when unsharp masking is off, with zero intensity and radius, because WriteDestRow
    // passes every row through it.
    UnsharpMaskPostProcess unsharp(destination);
    unsharp.SetThreadCount(threads);
    unsharp.SetIntensity(unsharpOn ? GetValueByKey(L"in") : 0.0);
    unsharp.SetRadius(unsharpOn ? GetValueByKey(L"ra") : 0.0);
    unsharp.Prepare(region, destination->GetPixelFormat());

    auto params = std::make_unique<MyParams>(source, destination, &unsharp, run, samples);
    params->channels = std::min(4, samples);
    params->sx = sourceRect.x;
    params->sy = sourceRect.y;
    params->sw = sourceRect.width;
    params->sh = sourceRect.height;
    params->dx = destRect.x;
    params->dy = destRect.y;
    params->dw = destRect.width;
    params->dh = destRect.height;
    // The region is given relative to destRect; the absolute destination offset goes in dx and dy.
    params->rx = region.x - destRect.x;
    params->ry = region.y - destRect.y;
    params->rw = region.width;
    params->rh = region.height;
    const lattix::Strengths strengths =
        lattix::DeriveStrengths(GetValueByKey(L"de"), GetValueByKey(L"st"), GetValueByKey(L"se"));
    params->detail = strengths.detail;
    params->strengthA = strengths.strengthA;
    params->strengthB = strengths.strengthB;
    params->sensitivity = strengths.sensitivity;
    params->antiAlias = IsOnByKey(L"aa");
    params->seed = JobSeed(*source, *this);
    params->progress = &m_progress;

    PreviewCache* cache = useCache ? Filter::GetPreviewCache() : nullptr;
    int cached = 0;
    if (cache)
        cached = std::clamp(cache->Lookup(destination, {region.x, region.y}, cacheKey), 0, region.height);
    // The engine starts after the cached rows, and rowsDone is read back after the run.
    params->rowsDone = cached;

    m_progress.done = static_cast<int64_t>(region.width) * cached;
    m_progress.total = static_cast<int64_t>(region.width) * region.height;
    m_progress.completedPart = 0.0f;
    m_progress.antiAlias = params->antiAlias;
    m_progress.running = true;
    // When the cache holds the whole region, the engine doesn't run at all.
    if (cached < region.height) {
        lattix::LattixEngine engine(params.get());
        engine.Run(threads);
    }
    const int rowsDone = params->rowsDone;
    m_progress.running = false;

    // Stores only new rows, and with unsharp masking on, only a complete region.
    if (cache && rowsDone > cached && (rowsDone == region.height || !unsharpOn))
        cache->Store(destination, {region.x, region.y, region.width, rowsDone}, cacheKey);
    if (unsharpOn)
        unsharp.Finish();
}

wxString FilterLattix::GetDisplayName() const
{
    return "Lattix";
}

wxString FilterLattix::GetKey() const
{
    return "lattix";
}

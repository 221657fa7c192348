#pragma once
// A resize run that renders part of a job's output into an in-memory image
// of that part's size, inline on the calling thread. The method computes the
// region as a piece of the whole output (with a margin for the steps that
// look at neighbouring output pixels), so the image holds exactly the pixels
// a saved file has at that place.

#include <atomic>
#include <cstdint>

#include "common/resizebase.h"

class RegionResizer : public ResizeBase {
public:
    // Output pixels computed beyond each side of the target, where the
    // output has them: sharpening looks that far.
    static constexpr int kMargin = 24;

    explicit RegionResizer(bool withTimer = false);

    // Renders the output pixels from origin on, of the target's size, for
    // the job; false when the run failed or was stopped.
    bool RenderRegion(FilterDoc* job, basalt::IxaImage& target, basalt::Point origin);
    // The target of the next run, without running it.
    void SetTarget(basalt::IxaImage* target, basalt::Point origin);

    codec::ScanLine* GetOutputScanLine(int32_t row) override;
    bool UsesPreviewCache() const override { return true; }
    // The target's own format.
    basalt::PixelFormat GetOutputPixelFormat() override;

    // Rows of the target that are completely written.
    uint32_t GetFinishedRows() const { return m_finishedRows.load(); }
    uint32_t GetRegionRows() const { return m_rows; }

protected:
    bool Prepare() override;
    void DoProcessCleanUp() override;
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }

private:
    uint32_t m_rows = 0;
    // Rows arrive in order: once row r is handed out, every row above it
    // is final.
    std::atomic<uint32_t> m_finishedRows{0};
};

#pragma once
// The resize run behind the live preview: resamples one region of the
// current job into the navigator's region image, in memory, on the render
// thread; its progress reports (main thread) present the rows that are
// finished and move the progress gauge.

#include <atomic>
#include <cstdint>

#include "common/resizebase.h"

class IxaImageNavigator;
class PreviewProgress;

class PreviewResizer : public ResizeBase {
public:
    // Starts the run's clock and progress timer at once.
    PreviewResizer(IxaImageNavigator* navigator, PreviewProgress* progress);

    // The output rectangle (0, 0, destination width, rows) of destination
    // is resampled from source (source pixels).
    void SetRegion(basalt::IxaImage* destination, const basalt::RectF& source, uint32_t rows);
    // Renders the output pixels at origin of the target's size for the
    // job, inline; render thread.
    void RenderRegion(FilterDoc* job, basalt::IxaImage& target, basalt::Point origin);

    codec::ScanLine* GetOutputScanLine(int32_t row) override;
    bool TestDestroy() override;
    bool UsesPreviewCache() const override { return true; }
    basalt::PixelFormat GetOutputPixelFormat() override;
    void OnStart() override;
    bool OnProgress(float progress, float completedPart) override;
    void OnStop() override;

    // True while nothing was reported yet, else when the step exceeds 24
    // rows of the region.
    virtual bool IsUpdateDue(float delta) const;

    // Rows of the destination that are completely written.
    uint32_t GetFinishedRows() const { return m_finishedRows.load(); }

protected:
    void DoProcessCleanUp() override;
    basalt::IxaFile* CreateOutputFile(uint32_t) override { return nullptr; }

private:
    IxaImageNavigator* m_navigator;
    PreviewProgress* m_progress;
    uint32_t m_rows = 0;
    float m_lastProgress = 0.0f;
    float m_lastPresented = 0.0f;
    uint64_t m_skippedReports = 0;
    // Rows arrive in order: once row r is handed out, every row above it
    // is final.
    std::atomic<uint32_t> m_finishedRows{0};
};

#pragma once
// The resize run behind the live preview: renders one region of the
// current job's output into the navigator's region image, in memory, on the
// render thread; its progress reports (main thread) present the rows that
// are finished and move the progress gauge.

#include <cstdint>

#include "common/regionresizer.h"

class IxaImageNavigator;
class PreviewProgress;

class PreviewResizer : public RegionResizer {
public:
    // Starts the run's clock and progress timer at once.
    PreviewResizer(IxaImageNavigator* navigator, PreviewProgress* progress);

    bool TestDestroy() override;
    basalt::PixelFormat GetOutputPixelFormat() override;
    void OnStart() override;
    bool OnProgress(float progress, float completedPart) override;
    void OnStop() override;

    // True while nothing was reported yet, else when the step exceeds 24
    // rows of the region.
    virtual bool IsUpdateDue(float delta) const;

private:
    IxaImageNavigator* m_navigator;
    PreviewProgress* m_progress;
    float m_lastProgress = 0.0f;
    float m_lastPresented = 0.0f;
    uint64_t m_skippedReports = 0;
};

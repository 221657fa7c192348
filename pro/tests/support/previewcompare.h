#pragma once
// A screenshot of the settled preview against a saved file: every preview
// pixel that shows the output is compared with the file's pixel at that
// place. Header only (see realframe.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/image.h>

#include "guicontrols/imgnav.h"
#include "guitest/guitest.h"

namespace protest {

// Waits until the render the view asked for has started and its end was
// presented (the frame's timer starts renders after a delay); false when
// that did not happen in time.
inline bool WaitForSettledPreview(const IxaImageNavigator& nav, int timeoutMs)
{
    bool started = false;
    const bool settled = guitest::WaitFor(
        [&] {
            started = started || nav.GetRenderThread() != nullptr;
            return started && nav.GetRenderThread() == nullptr && !nav.IsRendering();
        },
        timeoutMs);
    // The presented rows reach the screen.
    guitest::Pump(300);
    return settled;
}

// Where the view shows the output: preview pixel p shows output point
// origin + p * step. Taken when a screenshot is, so the view can move on.
struct PreviewPlacement {
    double originX = 0, originY = 0, stepX = 1, stepY = 1;

    static PreviewPlacement Of(const IxaImageNavigator& nav)
    {
        const basalt::PointD o = nav.ConvertPoint(basalt::PointD(0, 0), kNavPreview, kNavOutput);
        const basalt::PointD d = nav.ConvertPoint(basalt::PointD(1, 1), kNavPreview, kNavOutput);
        return {o.x, o.y, d.x - o.x, d.y - o.y};
    }
};

struct PreviewDifference {
    long compared = 0;   // preview pixels that show the output
    int largest = 0;     // in levels, over the three channels
    long samplesOff = 0; // samples more than one level off
    double ShareOff() const { return compared ? double(samplesOff) / (3.0 * double(compared)) : 0.0; }
};

inline PreviewDifference ComparePreviewWithFile(const wxImage& shot, const PreviewPlacement& at,
                                                const wxImage& file)
{
    // The theme rounds the window's corners.
    constexpr int kCorner = 4;
    const int w = shot.GetWidth(), h = shot.GetHeight();
    PreviewDifference d;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            if ((px < kCorner || px >= w - kCorner) && (py < kCorner || py >= h - kCorner))
                continue;
            const int ox = int(std::floor(at.originX + (px + 0.5) * at.stepX));
            const int oy = int(std::floor(at.originY + (py + 0.5) * at.stepY));
            if (ox < 0 || oy < 0 || ox >= file.GetWidth() || oy >= file.GetHeight())
                continue;
            const int want[3] = {file.GetRed(ox, oy), file.GetGreen(ox, oy), file.GetBlue(ox, oy)};
            const int got[3] = {shot.GetRed(px, py), shot.GetGreen(px, py), shot.GetBlue(px, py)};
            for (int c = 0; c < 3; ++c) {
                const int off = std::abs(got[c] - want[c]);
                d.largest = std::max(d.largest, off);
                d.samplesOff += off > 1;
            }
            ++d.compared;
        }
    return d;
}

} // namespace protest

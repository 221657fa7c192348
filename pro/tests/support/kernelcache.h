#pragma once
// The program with the test's OpenCL stand-in (its devices say they are
// graphics devices, see gpustandin/) and one kernel cache for all its
// starts. The OpenCL runtime keeps the kernels it built in the folder
// POCL_CACHE_DIR names; built there once, by one run of the optimisation
// that may take its time, they come from the cache in every later start,
// so that a bound on the program's end times the program's own work and
// not the runtime's compiler on a loaded machine. Header only (see
// realframe.h).
#include <cstdlib>
#include <string>
#include <vector>

#include "support/outsidedriver.h"
#include "support/programsteps.h"
#include "testhome/tempfolder.h"

namespace outside {

// The wizard's gauge shows at least the share of the run done: on the
// gauge's middle line the point at that share has the colour of its start,
// which its unfilled end does not have.
inline bool ProgressShown(double share)
{
    const WindowFound wizard = FindWindow({kWizard});
    if (!wizard.found)
        return false;
    const wxRect gauge = Places().gauge;
    const wxImage line =
        guitest::ScreenshotRect(wxRect(wizard.rect.GetTopLeft() + gauge.GetTopLeft(), gauge.GetSize()));
    if (!line.IsOk())
        return false;
    const int y = gauge.height / 2;
    const auto colour = [&](int x) {
        return wxColour(line.GetRed(x, y), line.GetGreen(x, y), line.GetBlue(x, y));
    };
    const wxColour start = colour(3);
    return colour(int(share * gauge.width)) == start && colour(gauge.width - 4) != start;
}

class KernelCache {
public:
    // What the program is started with besides the test's own: the
    // stand-in, the cache, and the path to the machine's linker the
    // runtime's compiler calls.
    std::vector<std::string> Environment()
    {
        return {"LD_LIBRARY_PATH=" TARVEX_GPU_STANDIN_DIR, "PATH=" + std::string(getenv("PATH")),
                "POCL_CACHE_DIR=" + m_folder.Path()};
    }

    // The kernels built once, by a start-up's optimisation run until its
    // measurements have gone past the point where a test ends a run; false
    // when that run did not come so far.
    bool Warm()
    {
        if (!m_warmed) {
            m_warmed = true;
            m_ok = RunOnce();
        }
        return m_ok;
    }

private:
    bool RunOnce()
    {
        // A time of its own, not one case's.
        StartCaseClock(std::chrono::seconds(300));
        const testhome::TempDir folder("tarvexwarm");
        const std::string& home = folder.Path();
        WriteSettings(home, kReminderOff);
        bool reached = false;
        {
            Program run(home, {}, home + "/errors.txt", Environment());
            // A test ends a run within seconds of its start, before its
            // measurements are a third done: by then the search has tried
            // a third of its batch sizes, a step of at least two seconds
            // each.
            reached = run.Started() && RunTheOptimisation() &&
                      RepeatUntil("the optimisation a third done", [] {}, [] { return ProgressShown(1.0 / 3); },
                                  240000);
            guitest::SaveShot(WindowPicture(kWizard), "optimisation_third_done");
            reached = run.Terminate(std::chrono::seconds(120)) == 0 && reached;
        }
        return reached;
    }

    const testhome::TempDir m_folder{"tarvexkernels"};
    bool m_warmed = false;
    bool m_ok = false;
};

inline KernelCache& Kernels()
{
    static KernelCache cache;
    return cache;
}

} // namespace outside

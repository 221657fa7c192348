#include "common/filterlattix.h"

#include "common/methodtables.h"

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
    return 0.0f;
}

void FilterLattix::Resample(gfx::ImageAccessor*, const basalt::RectF&, gfx::ImageAccessor*,
                            const basalt::Rect&, ResizeBase*, bool, int32_t)
{
    // The resampler is not written yet: the destination stays as it is.
}

wxString FilterLattix::GetDisplayName() const
{
    return "Lattix";
}

wxString FilterLattix::GetKey() const
{
    return "lattix";
}

#include "common/filterlattixmax.h"

#include "common/methodtables.h"

void FilterLattixMax::InitSettingsAndPresets()
{
    InitLattixMaxSettingsAndPresets(this);
}

uint32_t FilterLattixMax::GetCode() const
{
    return MethodCode("ltmx");
}

float FilterLattixMax::GetProgress() const
{
    return 0.0f;
}

void FilterLattixMax::Resample(gfx::ImageAccessor*, const basalt::RectF&, gfx::ImageAccessor*,
                               const basalt::Rect&, ResizeBase*, bool, int32_t)
{
    // The resampler is not written yet: the destination stays as it is.
}

wxString FilterLattixMax::GetDisplayName() const
{
    return "Lattix Max";
}

wxString FilterLattixMax::GetKey() const
{
    return "lattixmax";
}

#include "common/filterlattixxl.h"

#include "common/methodtables.h"

void FilterLattixXLMT::InitSettingsAndPresets()
{
    InitLattixXLSettingsAndPresets(this);
}

uint32_t FilterLattixXLMT::GetCode() const
{
    return MethodCode("ltxl");
}

float FilterLattixXLMT::GetProgress() const
{
    return 0.0f;
}

void FilterLattixXLMT::Resample(gfx::ImageAccessor*, const basalt::RectF&, gfx::ImageAccessor*,
                                const basalt::Rect&, ResizeBase*, bool, int32_t)
{
    // The resampler is not written yet: the destination stays as it is.
}

wxString FilterLattixXLMT::GetDisplayName() const
{
    return "Lattix XL";
}

wxString FilterLattixXLMT::GetKey() const
{
    return "lattixxl";
}

#pragma once
// What the size fields show for the selected jobs: the values and units
// they have in common, whether pixel or print sizes are shown, the common
// mode, and what percentages and ranges refer to.
#include <cstdint>
#include <vector>

#include "basalt/sizeunits.h"

class FilterDoc;

struct SizeFields {
    // -1 where the jobs differ or give nothing to show.
    double values[SF_COUNT];
    SizeUnit units[SF_COUNT];
    // Pixel sizes are shown, else print sizes (as the first job has them).
    bool usePixels = true;
    // All jobs are in the same mode; any constrained mode counts as 1.
    bool sameMode = true;
    int mode = -1;
    // The largest source size and resolution among the jobs.
    double maxWidth = 0, maxHeight = 0, maxResolutionX = 0, maxResolutionY = 0;
};

// defaults: the unit each field is shown in when the jobs give none
// (SU_NONE for the resolution where print sizes are not shown);
// sizeUnitMode: the application's size-unit mode.
SizeFields ReadSizeFields(const std::vector<FilterDoc*>& jobs, const SizeUnit (&defaults)[SF_COUNT],
                          int sizeUnitMode);

// The uncompressed size of a job's output in bytes, at least 24 bits a pixel.
int64_t GetOutputByteSize(FilterDoc* job);

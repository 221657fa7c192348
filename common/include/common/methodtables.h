#pragma once
// The settings rows of the four method families and their built-in presets.
// Each method's InitSettingsAndPresets calls the function of its family.

#include "common/filter.h"

// The nine classic kernels: unsharp masking, intensity, radius.
extern const FilterSettingInfo kKernelSettingRows[3];
// Lattix: the kernel rows, fine-tuning, detail, strength, sensitivity, anti-aliasing.
extern const FilterSettingInfo kLattixSettingRows[8];
// Lattix XL: the kernel rows, fine-tuning, sharpness, detail, edge and detail boost.
extern const FilterSettingInfo kLattixXLSettingRows[8];
// Lattix Max: the kernel rows, fine-tuning, sharpness, film grain, artifact reduction.
extern const FilterSettingInfo kLattixMaxSettingRows[7];

void InitKernelSettingsAndPresets(Filter* method);
void InitLattixSettingsAndPresets(Filter* method);
void InitLattixXLSettingsAndPresets(Filter* method);
void InitLattixMaxSettingsAndPresets(Filter* method);

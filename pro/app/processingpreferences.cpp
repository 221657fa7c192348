/*
 * Loads the image formats' save options, then reloads the methods' disabled presets.
 */
#include "app/processingpreferences.h"

#include "common/filter.h"
#include "imagecodec/savesettings.h"

void LoadPreferences()
{
    codec::LoadImageFormatPrefs();
    ReloadDisabledPresetsForAllMethods();
}

#pragma once
// The preferences read at start-up: the image formats' save options and the
// resize methods' hidden presets before the main frame exists, the
// processing values once it does.
#include "panels/processingsettings.h"

void LoadPreferences();

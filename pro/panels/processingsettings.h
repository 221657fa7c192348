#pragma once
// The processing values ("/Processing/" of the product settings): worker
// threads and thread priority for previewing and for saving. The resize
// runs read them through GetProcessingPreferences.
#include <wx/string.h>

// Reads the four stored values into the program-wide ones. Thread counts are
// kept within 0 (one per processor) and the number of processors; a missing
// count leaves the value as it was; a priority word other than "Low",
// "Normal" or "High" (compared exactly) reads as level 1.
void LoadProcessingPreferences();
// Writes the four program-wide values.
void StoreProcessingPreferences();

// The stored word of a level; a level not in the table gives "Low".
wxString PriorityWord(int level);
// A stored thread count as the program uses it.
int ClampThreadCount(int count);

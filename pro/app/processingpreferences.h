#pragma once
// The processing preferences ("/Processing/": thread counts and priorities
// of previews and saves), read at start-up for the resize runs.
void LoadProcessingPreferences();

#pragma once
// How many threads a resampler uses for its run: the run's own preference
// (preview or save), answered by the resize runs, which install the answer
// once. Before that, for a null run and for a preference of 0, the row
// workers' default count (one per core unless set).

class ResizeBase;

// The run's preference; 0 = automatic.
using ResizeThreadQuery = int (*)(ResizeBase* run);

void SetResizeThreadQuery(ResizeThreadQuery query);
// At least 1.
int GetResizeThreadCount(ResizeBase* run);

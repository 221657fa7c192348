#pragma once
// The user's edits of the output size of a set of jobs: a typed width,
// height or resolution, a new unit, the aspect choice and a standard size.
// An edit that would give any job an output larger than the largest output
// image is refused, and every job goes back to the size it had when the
// edit began, however many steps (keystrokes) it took.
#include <vector>

#include "common/sizesettings.h"

class Dimension;
class FilterDoc;

enum class SizeEditResult { Accepted, Refused };

// A job's size as it was: the six fields, the mode, the leading side and
// the crop proportions.
class SizeSnapshot {
public:
    explicit SizeSnapshot(FilterDoc* job);
    FilterDoc* GetJob() const { return m_job; }
    void Restore() const;

private:
    FilterDoc* m_job;
    txSizeSettings m_sizes;
    int m_leadingSide = 0;
    double m_cropAspect = -1;
};

// One edit of the user on the jobs selected when it began. Each step
// changes every job; the edit remembers their sizes from before its first
// step.
class SizeEdit {
public:
    explicit SizeEdit(const std::vector<FilterDoc*>& jobs);

    // Whether the edit was begun on exactly these jobs.
    bool IsOn(const std::vector<FilterDoc*>& jobs) const;

    // A typed value or a new unit: the given fields of change are the typed
    // value (at most one is used), units given for fields without a value
    // are the new unit of those fields.
    SizeEditResult ChangeFields(const txSizeSettings& change);
    // The aspect choice: mode 1 (any of 1 to 3) keeps proportions, others
    // are set as they are. Leaving a constrained mode makes the side that
    // followed the proportions explicit: the value shown for it when shown
    // has it, else the leading side's value scaled by the image's
    // proportions.
    SizeEditResult ChooseAspect(int mode, const txSizeSettings& shown);
    // A standard size; sizeUnitMode is the application's size-unit mode.
    SizeEditResult ChooseStandardSize(const Dimension& size, int sizeUnitMode);

    // Whether the last step involved cropping (a job in or out of the crop
    // mode), so that a shown crop must be drawn again.
    bool IsCropInvolved() const { return m_cropInvolved; }

private:
    template <class Step>
    SizeEditResult Apply(Step step);

    std::vector<SizeSnapshot> m_before;
    bool m_cropInvolved = false;
};

// Whether a mode keeps the image's proportions (one side leads).
bool IsConstrainedSizeMode(int mode);

// The user's size edits on jobs, each refused as a whole when an output
// would grow beyond the largest output image.
#include "common/sizeedits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/filterdoc.h"
#include "common/standardsizes.h"

namespace {

// The old resolution that a newly typed one scales the pixel sizes from, in
// the new one's unit; 0 when the job has none to scale from.
double ResolutionBefore(FilterDoc* job, SizeUnit newUnit)
{
    if (job->IsGivenAt(SF_RES_X) && job->GetUnitAt(SF_RES_X) == SU_RES_PERCENT)
        return job->GetValueAt(SF_RES_X);
    if (newUnit == SU_RES_PERCENT)
        return 100;
    if (job->IsGivenAt(SF_RES_X))
        return ConvertResolutionUnit(job->GetUnitAt(SF_RES_X), newUnit, job->GetValueAt(SF_RES_X));
    return ConvertResolutionUnit(SU_DPI, newUnit, job->GetJobImageInfo().GetXResolution());
}

// A typed size: it leads from now on; in a constrained mode the other side
// and the other kind of size go, else only the other kind of this side.
void TakeTypedSize(FilterDoc* job, int field, bool constrained)
{
    if (constrained)
        job->KeepLeadingDimension();
    const int other = SwapPixelPrintField(field);
    if (constrained) {
        const int otherWidth = other - other % 2;
        job->ClearSizeValue(otherWidth);
        job->ClearSizeValue(otherWidth + 1);
    } else {
        job->ClearSizeValue(other);
    }
}

// A typed resolution keeps the print size: given pixel sizes scale with it.
void TakeTypedResolution(FilterDoc* job, SizeUnit unit, double value)
{
    const double old = ResolutionBefore(job, unit);
    // A resolution of 0 (unknown, or none in the file) gives no scale.
    if (!(old > 0 && std::isfinite(old)))
        return;
    const double factor = value / old;
    for (int p : {SF_WIDTH, SF_HEIGHT}) {
        if (job->IsGivenAt(p))
            job->SetValueAt(p, SU_NONE, job->GetValueAt(p) * factor);
    }
}

void ChangeJobFields(FilterDoc* job, const txSizeSettings& change)
{
    const bool constrained = IsConstrainedSizeMode(job->GetSizeMode());
    bool requested[SF_COUNT] = {};
    SizeUnit requestedUnit[SF_COUNT];
    std::fill(requestedUnit, requestedUnit + SF_COUNT, SU_NONE);
    bool sizeUnitChanged = false;
    bool typed = false;
    for (int i = 0; i < SF_COUNT; ++i) {
        const SizeUnit unit = change.GetUnitAt(i);
        if (change.IsGivenAt(i) && !typed) {
            typed = true;
            job->SetLeadingSide(i);
            if (GetFieldCategory(i) == UC_RESOLUTION)
                TakeTypedResolution(job, unit, change.GetValueAt(i));
            else
                TakeTypedSize(job, i, constrained);
            job->SetValueAt(i, unit, change.GetValueAt(i));
        } else if (unit != SU_NONE && !change.IsGivenAt(i)) {
            // A new unit: the field is shown in it from now on, converted.
            if (GetFieldCategory(i) != UC_RESOLUTION)
                sizeUnitChanged = true;
            const bool swappedGiven = !IsResolutionUnit(unit) && i < SF_RES_X && job->IsGivenAt(SwapPixelPrintField(i));
            if (job->IsGivenAt(i) || swappedGiven) {
                requested[i] = true;
                requestedUnit[i] = unit;
            }
        }
    }
    job->UpdateCropAspect();
    double v[SF_COUNT] = {-1, -1, -1, -1, -1, -1};
    const bool resRequested = requested[SF_RES_X] || requested[SF_RES_Y];
    const SizeUnit resUnit = requested[SF_RES_X] ? requestedUnit[SF_RES_X] : requestedUnit[SF_RES_Y];
    job->ComputeOutputSize(requested[0] ? &v[0] : nullptr, requestedUnit[0], requested[1] ? &v[1] : nullptr,
                           requestedUnit[1], requested[2] ? &v[2] : nullptr, requestedUnit[2],
                           requested[3] ? &v[3] : nullptr, requestedUnit[3], resRequested ? &v[4] : nullptr, resUnit);
    v[SF_RES_Y] = v[SF_RES_X];
    for (int i = 0; i < SF_COUNT; ++i) {
        if (requested[i])
            job->SetValueAt(i, requestedUnit[i], v[i]);
    }
    if (sizeUnitChanged) {
        for (int i = 0; i < SF_RES_X; ++i) {
            if (!requested[i])
                job->ClearSizeValue(i);
        }
    }
    job->UpdateCropAspect();
}

// Leaving a constrained mode: each side that followed the leading one gets
// a value of its own.
void MakeFollowingSidesExplicit(FilterDoc* job, const txSizeSettings& shown)
{
    bool given[4];
    for (int i = 0; i < 4; ++i)
        given[i] = job->IsGivenAt(i);
    for (int i = 0; i < 4; ++i) {
        const int paired = GetPairedField(i);
        if (!given[i] || given[paired])
            continue;
        if (shown.IsGivenAt(paired)) {
            job->SetValueAt(paired, shown.GetUnitAt(paired), shown.GetValueAt(paired));
            continue;
        }
        double value = job->GetValueAt(i);
        const SizeUnit unit = job->GetUnitAt(i);
        int cw = 0, ch = 0;
        job->GetImage().GetCroppedSize(cw, ch);
        if (IsAbsoluteUnit(unit) && cw > 0 && ch > 0)
            value = IsWidthField(i) ? value * ch / cw : value * cw / ch;
        job->SetValueAt(paired, unit, value);
    }
}

void ChooseJobAspect(FilterDoc* job, int mode, const txSizeSettings& shown)
{
    if (IsConstrainedSizeMode(mode)) {
        job->KeepLeadingDimension();
        return;
    }
    const int oldMode = job->GetSizeMode();
    job->SetSizeMode(mode);
    if (IsConstrainedSizeMode(oldMode))
        MakeFollowingSidesExplicit(job, shown);
    job->UpdateCropAspect();
}

void ChooseJobStandardSize(FilterDoc* job, const Dimension& size, int sizeUnitMode)
{
    SizeUnit unit = size.GetUnit();
    if (size.IsUniformPercent()) {
        // A percentage suits any image and keeps the mode; where print
        // sizes are shown it is a percentage of the print size.
        if (sizeUnitMode != UC_PIXEL)
            unit = SU_PRINT_PERCENT;
        job->ClearSizeValue(SF_RES_X);
        job->ClearSizeValue(SF_RES_Y);
    } else {
        job->SetSizeMode(SM_CROP_TO_ASPECT);
    }
    double w = size.GetWidth(), h = size.GetHeight();
    if (GetUnitCategory(unit) == UC_PRINT) {
        // Paper turns with the image.
        int cw = 0, ch = 0;
        job->GetImage().GetCroppedSize(cw, ch);
        if ((w > h && cw < ch) || (w < h && cw > ch))
            std::swap(w, h);
        job->ClearSizeValue(SF_WIDTH);
        job->ClearSizeValue(SF_HEIGHT);
        job->SetPrintWidth(unit, w);
        job->SetPrintHeight(unit, h);
    } else {
        job->ClearSizeValue(SF_PRINT_WIDTH);
        job->ClearSizeValue(SF_PRINT_HEIGHT);
        job->SetWidth(unit, w);
        job->SetHeight(unit, h);
    }
    job->UpdateCropAspect();
}

} // namespace

bool IsConstrainedSizeMode(int mode)
{
    return mode >= 1 && mode <= 3;
}

SizeSnapshot::SizeSnapshot(FilterDoc* job) : m_job(job), m_leadingSide(job->GetLeadingSide())
{
    job->CopyTo(&m_sizes);
    m_cropAspect = job->GetImage().GetTransform().m_cropAspect;
}

void SizeSnapshot::Restore() const
{
    m_sizes.CopyTo(m_job);
    m_job->SetLeadingSide(m_leadingSide);
    m_job->GetImage().GetTransform().m_cropAspect = m_cropAspect;
    m_job->UpdateCropAspect();
}

SizeEdit::SizeEdit(const std::vector<FilterDoc*>& jobs)
{
    m_before.reserve(jobs.size());
    for (FilterDoc* job : jobs)
        m_before.emplace_back(job);
}

bool SizeEdit::IsOn(const std::vector<FilterDoc*>& jobs) const
{
    if (jobs.size() != m_before.size())
        return false;
    for (size_t n = 0; n < jobs.size(); ++n) {
        if (jobs[n] != m_before[n].GetJob())
            return false;
    }
    return true;
}

template <class Step>
SizeEditResult SizeEdit::Apply(Step step)
{
    m_cropInvolved = false;
    bool refused = false;
    for (const SizeSnapshot& before : m_before) {
        FilterDoc* job = before.GetJob();
        m_cropInvolved = m_cropInvolved || job->GetSizeMode() == SM_CROP_TO_ASPECT;
        step(job);
        m_cropInvolved = m_cropInvolved || job->GetSizeMode() == SM_CROP_TO_ASPECT;
        refused = refused || job->ExceedsMaxOutputSize();
    }
    if (!refused)
        return SizeEditResult::Accepted;
    // Not one job keeps a step of a refused edit: all are as they were
    // before the edit's first step.
    for (const SizeSnapshot& before : m_before)
        before.Restore();
    return SizeEditResult::Refused;
}

SizeEditResult SizeEdit::ChangeFields(const txSizeSettings& change)
{
    return Apply([&](FilterDoc* job) { ChangeJobFields(job, change); });
}

SizeEditResult SizeEdit::ChooseAspect(int mode, const txSizeSettings& shown)
{
    return Apply([&](FilterDoc* job) { ChooseJobAspect(job, mode, shown); });
}

SizeEditResult SizeEdit::ChooseStandardSize(const Dimension& size, int sizeUnitMode)
{
    return Apply([&](FilterDoc* job) { ChooseJobStandardSize(job, size, sizeUnitMode); });
}

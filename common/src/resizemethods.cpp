/*
 * Creates one instance of each of twelve filter classes and passes each, in the listed order, with
 * the configuration store to Filter::Register.
 */
#include "common/resizemethods.h"

void CreateResizeMethods(wxConfigBase* store)
{
    Filter* const methods[] = {
        new FilterLattixMax, new FilterLattixXLMT, new FilterLattix,  new FilterLanczos,
        new FilterBicubic,   new FilterBSpline,    new FilterCatmullRom, new FilterMitchell,
        new FilterBell,      new FilterHermite,    new FilterBilinear, new FilterNearest,
    };
    for (Filter* method : methods)
        Filter::Register(method, store);
}

#pragma once
// The image-processing library. Everything it declares lives in namespace
// `gfx`; class names carry the library's `Gfx` prefix where they always had
// it (GfxFilter, GfxFilterHost) and the plain names elsewhere
// (ImageAccessor, FilterParams). The library builds on the base library
// (namespace basalt).
//
// Framework headers:
//   filterdescriptor.h  parsed filter descriptor text (FilterDefinition)
//   filterparams.h      parameter declarations and their value block
//   imageaccessor.h     row-oriented image views with scan-line caches
//   filter.h            the filter base class and its row loop
//   filterhost.h        the environment of one filter instance
//   combinedfilter.h    a filter made of a graph of sub-filters

#include "gfxlib/combinedfilter.h"
#include "gfxlib/filter.h"
#include "gfxlib/filterdescriptor.h"
#include "gfxlib/filterhost.h"
#include "gfxlib/filterparams.h"
#include "gfxlib/imageaccessor.h"

#pragma once
// All resize methods, for code that creates them by class.

#include "common/filter.h"
#include "common/filtergeneralinterpolation.h"
#include "common/filterlattix.h"
#include "common/filterlattixmax.h"
#include "common/filterlattixxl.h"

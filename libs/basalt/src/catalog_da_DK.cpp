// Translation catalogue: Danish (da_DK). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_da_DK[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

// Translation catalogue: Serbian (sr_YU). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_sr_YU[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

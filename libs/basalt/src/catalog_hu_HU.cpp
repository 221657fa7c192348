// Translation catalogue: Hungarian (hu_HU). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_hu_HU[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

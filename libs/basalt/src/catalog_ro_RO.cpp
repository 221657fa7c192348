// Translation catalogue: Romanian (ro_RO). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_ro_RO[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

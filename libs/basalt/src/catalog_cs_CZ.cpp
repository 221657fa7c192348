// Translation catalogue: Czech (cs_CZ). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_cs_CZ[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

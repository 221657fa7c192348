// Translation catalogue: Polish (pl_PL). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_pl_PL[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

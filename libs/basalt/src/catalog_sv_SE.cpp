// Translation catalogue: Swedish (sv_SE). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_sv_SE[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

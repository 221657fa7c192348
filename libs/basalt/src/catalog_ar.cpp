// Translation catalogue: Arabic (ar). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_ar[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

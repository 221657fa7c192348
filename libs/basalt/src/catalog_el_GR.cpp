// Translation catalogue: Greek (el_GR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_el_GR[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

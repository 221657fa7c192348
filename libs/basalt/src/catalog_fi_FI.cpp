// Translation catalogue: Finnish (fi_FI). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_fi_FI[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

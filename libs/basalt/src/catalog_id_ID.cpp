// Translation catalogue: Indonesian (id_ID). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_id_ID[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

// Translation catalogue: Korean (ko_KR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_ko_KR[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

// Translation catalogue: Chinese (Simplified) (zh_CN). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_zh_CN[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

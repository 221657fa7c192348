// Translation catalogue: Chinese (Traditional) (zh_TW). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_zh_TW[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

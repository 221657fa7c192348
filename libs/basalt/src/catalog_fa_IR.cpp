// Translation catalogue: Farsi (fa_IR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_fa_IR[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

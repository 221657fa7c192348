// Translation catalogue: Portuguese (Brazilian) (pt_BR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_pt_BR[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

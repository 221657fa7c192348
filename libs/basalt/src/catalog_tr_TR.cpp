// Translation catalogue: Turkish (tr_TR). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_tr_TR[] = {
    {nullptr, nullptr},
};

} // namespace basalt::catalog

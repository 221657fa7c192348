// Translation catalogue: Italian (it_IT). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_it_IT[] = {
    {"Cancel", "Annulla"},
    {"Error", "Errore"},
    {"Warning", "Avviso"},
    {nullptr, nullptr},
};

} // namespace basalt::catalog

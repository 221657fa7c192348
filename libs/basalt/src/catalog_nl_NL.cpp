// Translation catalogue: Dutch (nl_NL). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_nl_NL[] = {
    {"Cancel", "Annuleren"},
    {"Error", "Fout"},
    {"Warning", "Waarschuwing"},
    {nullptr, nullptr},
};

} // namespace basalt::catalog

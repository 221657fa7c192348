// Translation catalogue: Spanish (es_ES). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

// Spanish pairs, reached through TextsOfLanguage at index 8; five of the twelve keys are
// translated, and the other seven fall back to English.
const Entry kTexts_es_ES[] = {
    {"Cancel", "Cancelar"},
    {"Could not open file '%s'.", "No se pudo abrir el archivo '%s'."},
    {"Error", "Error"},
    {"This setting will be effective the next time the program is run.",
     "Este ajuste tendrá efecto la próxima vez que se ejecute el programa."},
    {"Warning", "Advertencia"},
    {nullptr, nullptr},
};

} // namespace basalt::catalog

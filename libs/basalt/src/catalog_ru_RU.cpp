// Translation catalogue: Russian (ru_RU). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_ru_RU[] = {
    {"Cancel", "Отмена"},
    {"Error", "Ошибка"},
    {"OK", "ОК"},
    {"Warning", "Предупреждение"},
    {nullptr, nullptr},
};

} // namespace basalt::catalog

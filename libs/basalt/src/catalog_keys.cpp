// The translation catalogue: its English keys.
//
// How the catalogue is laid out (for translators and for whoever adds texts):
//
// - This file lists every English interface text that passes through
//   Translate, exactly as the code writes it (letter case, punctuation,
//   "%s" and "%d" placeholders and "\n" included). Keys are plain ASCII.
// - The list is sorted ascending by case-insensitive comparison: characters
//   are compared by code point after mapping A-Z to a-z, and a text sorts
//   after every text it begins with. Two keys may differ in letter case only;
//   they then stand next to each other. The lookup bisects this list, so a
//   key out of order is not found (the catalogue test checks the order).
// - Each other language has its own file catalog_<locale code>.cpp holding a
//   table of {English key, translation} pairs in any order, ended by
//   {nullptr, nullptr}. The English key must be copied exactly from this
//   list; a pair whose key is not here is a mistake (the test finds it). A
//   key without a pair in a language is shown in English in that language.
// - Translations are UTF-8 and must keep the key's placeholders ("%s", "%d",
//   ...) in the same order (checked by the test), since the code fills them.
//
// Adding a text: insert its key here at its sorted place, then add pairs to
// the languages that translate it.

#include "catalog.h"

#include <iterator>

namespace basalt::catalog {

const char* const kKeys[] = {
    "bytes",
    "Cancel",
    "Could not open file '%s'.",
    "Error",
    "GB",
    "KB",
    "MB",
    "OK",
    "TB",
    "This setting will be effective the next time the program is run.",
    "Warning",
    "Your current regional setting does not seem capable of displaying text in this "
    "language.\nAre you sure you want to select %s?\n\nIf you choose Yes, it will be "
    "effective the next time the program is run.",
};

const std::size_t kKeyCount = std::size(kKeys);

const Entry* TextsOfLanguage(int index)
{
    static const Entry* const kTables[] = {
        nullptr,      kTexts_ar,    kTexts_id_ID, kTexts_zh_CN, kTexts_zh_TW,
        kTexts_cs_CZ, kTexts_da_DK, kTexts_de_DE, kTexts_es_ES, kTexts_el_GR,
        kTexts_fa_IR, kTexts_fr_FR, kTexts_it_IT, kTexts_ja_JP, kTexts_ko_KR,
        kTexts_hu_HU, kTexts_nl_NL, kTexts_ru_RU, kTexts_pl_PL, kTexts_pt_BR,
        kTexts_ro_RO, kTexts_sr_YU, kTexts_fi_FI, kTexts_sv_SE, kTexts_tr_TR,
    };
    if (index < 0 || index >= static_cast<int>(std::size(kTables)))
        return nullptr;
    return kTables[index];
}

} // namespace basalt::catalog

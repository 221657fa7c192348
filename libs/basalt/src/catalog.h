#pragma once
// The built-in translation catalogue's data (see catalog_keys.cpp for the
// format). Private to the base library: everything else goes through
// Translate and the language functions.

#include <cstddef>

namespace basalt::catalog {

// One translated text of a language: the English key exactly as it stands
// in kKeys, and its translation as UTF-8.
struct Entry {
    const char* key;
    const char* text;
};

// The English keys, sorted ascending case-insensitively.
extern const char* const kKeys[];
extern const std::size_t kKeyCount;

// Each language's translations, ended by an entry {nullptr, nullptr}.
// Index 0 (English) has none: its texts are the keys.
extern const Entry kTexts_ar[];
extern const Entry kTexts_id_ID[];
extern const Entry kTexts_zh_CN[];
extern const Entry kTexts_zh_TW[];
extern const Entry kTexts_cs_CZ[];
extern const Entry kTexts_da_DK[];
extern const Entry kTexts_de_DE[];
extern const Entry kTexts_es_ES[];
extern const Entry kTexts_el_GR[];
extern const Entry kTexts_fa_IR[];
extern const Entry kTexts_fr_FR[];
extern const Entry kTexts_it_IT[];
extern const Entry kTexts_ja_JP[];
extern const Entry kTexts_ko_KR[];
extern const Entry kTexts_hu_HU[];
extern const Entry kTexts_nl_NL[];
extern const Entry kTexts_ru_RU[];
extern const Entry kTexts_pl_PL[];
extern const Entry kTexts_pt_BR[];
extern const Entry kTexts_ro_RO[];
extern const Entry kTexts_sr_YU[];
extern const Entry kTexts_fi_FI[];
extern const Entry kTexts_sv_SE[];
extern const Entry kTexts_tr_TR[];

// The texts of a language index (1 ... 24); nullptr for 0 and outside.
const Entry* TextsOfLanguage(int index);

} // namespace basalt::catalog

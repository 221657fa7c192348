// Translation catalogue: Japanese (ja_JP). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

const Entry kTexts_ja_JP[] = {
    {"Cancel", "キャンセル"},
    {"Could not open file '%s'.", "ファイル '%s' を開けませんでした。"},
    {"Error", "エラー"},
    {"OK", "OK"},
    {"This setting will be effective the next time the program is run.",
     "この設定は、次回プログラムを起動したときに有効になります。"},
    {"Warning", "警告"},
    {nullptr, nullptr},
};

} // namespace basalt::catalog

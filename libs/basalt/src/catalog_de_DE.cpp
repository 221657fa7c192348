// Translation catalogue: German (de_DE). Format: see catalog_keys.cpp.

#include "catalog.h"

namespace basalt::catalog {

// German pairs, reached through TextsOfLanguage at index 7. The GB, KB, MB and TB units have no
// pair here and so are shown in English. The two texts with '%s' keep it where the caller puts a
// file name or a language name.
const Entry kTexts_de_DE[] = {
    {"bytes", "Bytes"},
    {"Cancel", "Abbrechen"},
    {"Could not open file '%s'.", "Die Datei '%s' konnte nicht geöffnet werden."},
    {"Error", "Fehler"},
    {"OK", "OK"},
    {"This setting will be effective the next time the program is run.",
     "Diese Einstellung wird beim nächsten Programmstart wirksam."},
    {"Warning", "Warnung"},
    {"Your current regional setting does not seem capable of displaying text in this language.\nAre you sure you want to select %s?\n\nIf you choose Yes, it will be effective the next time the program is run.",
     "Ihre aktuelle Regionaleinstellung scheint Text in dieser Sprache nicht darstellen zu können.\nMöchten Sie %s wirklich auswählen?\n\nWenn Sie Ja wählen, wird die Einstellung beim nächsten Programmstart wirksam."},
    {nullptr, nullptr},
};

} // namespace basalt::catalog
